// Fuzzes the screen library reader: any bytes either give a library or a
// FatalError; a library that was read, written out and read again is the
// same library (its text comes out byte for byte the same). The same bytes
// loaded from a file, where each screen is read on first use, give the same
// screens, and a fault either way is a fault the other way too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/fatal_error.h"
#include "platform/screen_library.h"

namespace {

// The screens of a library loaded from `text` in a file, or false where the
// load or the first use of a screen refused it.
bool loadedAlike(std::string_view text, const quillory::ScreenLibrary* whole) {
  // One file for the run, gone at its end.
  static const struct Scratch {
    std::string path = "/tmp/screen_library_fuzzer." + std::to_string(::getpid());
    ~Scratch() { ::unlink(path.c_str()); }
  } scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), f) == text.size());
  std::fclose(f);
  try {
    quillory::ScreenLibrary loaded = quillory::loadScreenLibrary(path);
    for (const auto& name : loaded.order) {
      const quillory::StoredScreen* s = loaded.find(name);
      FUZZ_CHECK(s != nullptr);
      if (whole) {
        const quillory::StoredScreen& w = whole->screens.at(name);
        FUZZ_CHECK(s->cells == w.cells && s->palette == w.palette && s->comment == w.comment);
      }
    }
    if (whole) FUZZ_CHECK(loaded.order == whole->order && loaded.comment == whole->comment);
  } catch (const quillory::FatalError&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quillory::ScreenLibrary library;
  try {
    library = quillory::parseScreenLibrary(text, "fuzz");
  } catch (const quillory::FatalError&) {
    FUZZ_CHECK(!loadedAlike(text, nullptr));
    return 0;
  }
  FUZZ_CHECK(loadedAlike(text, &library));
  FUZZ_CHECK(library.order.size() == library.screens.size());
  for (const auto& name : library.order) FUZZ_CHECK(library.find(name) != nullptr);
  std::string once = quillory::formatScreenLibrary(library);
  quillory::ScreenLibrary again = quillory::parseScreenLibrary(once, "written back");
  FUZZ_CHECK(quillory::formatScreenLibrary(again) == once);
  return 0;
}
