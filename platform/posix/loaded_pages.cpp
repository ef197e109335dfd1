#include "platform/posix/loaded_pages.h"

#include <dlfcn.h>

#include <exception>
#include <mutex>

#include "platform/posix/executable_path.h"

namespace quillory {

namespace {

struct Loaded {
  const PagesEntry* entry = nullptr;
  std::string why;
};

const Loaded& load() {
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string path;
    try {
      // The module's place beside the executable is fixed by the build
      // (the same in the build tree and in the installed prefix); no search
      // path of the environment can put another library there.
      path = (executableDir() / QUILLORY_PAGES_MODULE).lexically_normal().string();
    } catch (const std::exception& e) {
      loaded.why = std::string("the page module cannot be found: ") + e.what();
      return;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = ::dlerror();
      loaded.why = std::string("the page module cannot be loaded: ") + (e ? e : path);
      return;
    }
    using EntryFn = const PagesEntry* (*)();
    auto fn = reinterpret_cast<EntryFn>(::dlsym(handle, QUILLORY_PAGES_ENTRY));
    if (!fn || !fn()) {
      loaded.why = "the page module " + path + " has no page face";
      return;
    }
    loaded.entry = fn();
  });
  return loaded;
}

// A document that cannot be made: no bytes, and its error says why.
class UnmadeDocument : public PageWriter {
 public:
  explicit UnmadeDocument(std::string why) : why_(std::move(why)) {}
  void add(const Page&) override {}
  void finish() override {}
  std::string error() const override { return why_; }

 private:
  std::string why_;
};

}  // namespace

const PagesEntry* loadedPages(std::string& why) {
  const Loaded& l = load();
  why = l.why;
  return l.entry;
}

std::unique_ptr<PageWriter> LoadedPageMaker::pdf(ByteSink sink) {
  std::string why;
  if (const PagesEntry* e = loadedPages(why)) return e->pdf(std::move(sink));
  return std::make_unique<UnmadeDocument>(why);
}

std::string writeLoadedPicture(const Sheet& sheet, PictureFormat format, const std::string& path,
                               double dotsPerInch) {
  std::string why;
  if (const PagesEntry* e = loadedPages(why))
    return e->writePicture(sheet, format, path, dotsPerInch);
  return why;
}

}  // namespace quillory
