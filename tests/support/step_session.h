// One shared step run on its own: a Session of a label program on the test
// face, with the screen library loaded and the texts derived at entry set as
// the program entry sets them, so a test can call a step directly.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/screen_commands.h"
#include "core/session.h"
#include "tests/support/program_harness.h"

namespace quillory::testing {

struct StepSession {
  explicit StepSession(const ProgramProfile& program = stripaProfile(),
                       HandoverBlock b = TestPlatform::defaultBlock())
      : block(std::move(b)), s(platform, block, program) {
    t.console.command(screens::LoadLibrary);
  }

  // Types `keys` and runs `step`; nothing when the script ran dry first.
  std::optional<Next> run(std::string_view keys, const std::function<Next(Session&)>& step) {
    t.keyboard.type(keys);
    try {
      return step(s);
    } catch (const ScriptEnded&) {
      return std::nullopt;
    }
  }

  std::string text(int row, int col, int count) const { return t.screen.text(row, col, count); }
  Colours colours(int row, int col) const { return t.screen.cell(row, col).colours; }

  TestPlatform t{sourceLibraryDir()};
  Platform platform = t.platform();
  HandoverBlock block;
  Session s;
};

}  // namespace quillory::testing
