// The test face's set-up and clean-up.
#include "platform/testing/test_platform.h"

#include <cstdlib>
#include <stdexcept>

namespace quillory {
namespace {

// mkdtemp writes the final name into `tmpl` itself, so the path is taken from it only afterwards.
std::filesystem::path makeTempRoot() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory");
  std::filesystem::path root(tmpl);
  std::filesystem::create_directories(root / "C" / "LABELS");
  return root;
}

}  // namespace

// `root_` is declared before `files`, so the directory exists when its path is mounted as drive C.
// Moving either member would break that.
TestPlatform::TestPlatform(const std::filesystem::path& libraryDir)
    : manager(screen, libraryDir),
      console(screen, manager),
      root_(makeTempRoot()),
      files(std::map<char, std::string>{{'C', (root_ / "C").string()}}) {
  console.setCommandObserver([this](std::string_view c) { commands.emplace_back(c); });
  keyboard.refuseWith(tone);
}

TestPlatform::~TestPlatform() {
  std::error_code ec;
  // Without owner rights on the root, remove_all could not empty it. Errors go to `ec`, as a
  // destructor must not throw.
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(root_, ec);
}

HandoverBlock TestPlatform::defaultBlock() {
  HandoverBlock b;
  b.slots[0] = "C";
  b.slots[1] = "1";
  b.slots[3] = "LABELS";
  b.slots[6] = "LPT1";
  b.slots[7] = "PRINTER 1";
  b.slots[15] = ":";
  return b;
}

}  // namespace quillory
