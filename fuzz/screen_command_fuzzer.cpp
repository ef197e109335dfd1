// Fuzzes the "~X:" command parser and the screen manager that carries the
// commands out on the real screen library: a command either parses into a
// part that fits the 25 x 80 screen or is refused with a reason, what
// parsed reads back as itself once written out, and carrying it out never
// touches a cell outside the screen.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/fatal_error.h"
#include "platform/screen_manager.h"
#include "platform/screen_model.h"

namespace {

using quillory::ScreenCommand;
using quillory::ScreenModel;

bool inScreen(int r, int c) {
  return r >= 1 && r <= ScreenModel::Rows && c >= 1 && c <= ScreenModel::Cols;
}

struct LoadedManager {
  ScreenModel screen;
  quillory::ScreenManager manager{
      screen, std::filesystem::path(QUILLORY_SOURCE_DIR) / "share" / "quillory"};
  LoadedManager() { manager.execute("~X:L=QLRY/"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LoadedManager loaded;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto cmd = quillory::parseScreenCommand(text, &error);
  if (!cmd) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  if (cmd->kind == ScreenCommand::Kind::Part) {
    FUZZ_CHECK(cmd->r1 <= cmd->r2 && cmd->c1 <= cmd->c2);
    FUZZ_CHECK(inScreen(cmd->r1, cmd->c1) && inScreen(cmd->r2, cmd->c2));
    FUZZ_CHECK(inScreen(cmd->r3, cmd->c3));
    FUZZ_CHECK(inScreen(cmd->r3 + cmd->r2 - cmd->r1, cmd->c3 + cmd->c2 - cmd->c1));
  }
  if (cmd->kind != ScreenCommand::Kind::SaveScreen &&
      cmd->kind != ScreenCommand::Kind::RestoreScreen)
    FUZZ_CHECK(!cmd->name.empty());
  // Written out, the command reads back as itself.
  const std::string written = cmd->text();
  FUZZ_CHECK(quillory::parseScreenCommand(written) == cmd);
  try {
    loaded.manager.execute(text);
  } catch (const quillory::FatalError&) {
    // A library or screen that does not exist.
  }
  FUZZ_CHECK(loaded.manager.library() != nullptr);
  return 0;
}
