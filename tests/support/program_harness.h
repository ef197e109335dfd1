// Runs a label program from its entry on the test face with a key script,
// then lets a test read the screen, the command log, the tones, the printer
// bytes and the files.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/program_profile.h"
#include "core/session.h"
#include "platform/testing/test_platform.h"
#include "stripa/stripa_program.h"
#include "stripb/stripb_program.h"
#include "stripc/stripc_program.h"

namespace quillory::testing {

std::filesystem::path sourceLibraryDir();
// A key script of `n` Enter keys.
std::string enters(int n);

class ProgramRun {
 public:
  explicit ProgramRun(const ProgramProfile& p = stripaProfile()) : program(p) {}

  // Runs the program from its entry until it ends or the script runs dry.
  void run(std::string_view keys);
  // Starts the program as its entry does, puts `design` in place and runs
  // the steps from `start` (for labels as a file would bring them).
  void runFrom(Next start, const LabelDesign& design, std::string_view keys);

  std::string text(int row, int col, int count) const { return t.screen.text(row, col, count); }
  // Text line `n` (from 1) of the design the run left.
  const std::string& line(int n) const {
    return fieldOf(session->design, DesignField::textLine(n));
  }
  Colours colours(int row, int col) const { return t.screen.cell(row, col).colours; }
  // Where the field that waits for a key has its cursor: row and column.
  std::pair<int, int> cursor() const { return {t.screen.cursorRow(), t.screen.cursorCol()}; }
  bool sent(std::string_view command) const;
  bool sent(const ScreenCommand& command) const { return sent(command.text()); }
  std::size_t countSent(std::string_view command) const;
  std::size_t countSent(const ScreenCommand& command) const { return countSent(command.text()); }

  TestPlatform t{sourceLibraryDir()};
  Platform platform = t.platform();
  HandoverBlock block = TestPlatform::defaultBlock();
  const ProgramProfile& program;
  int exitStatus = -1;
  bool scriptEnded = false;
  // The LabelDesign and texts of the run, kept after it ends.
  std::unique_ptr<Session> session;
};

}  // namespace quillory::testing
