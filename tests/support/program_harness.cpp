// The program harness of the tests.
#include "tests/support/program_harness.h"

#include <algorithm>

#include "core/startup.h"

namespace quillory::testing {

std::filesystem::path sourceLibraryDir() {
  return std::filesystem::path(QUILLORY_SOURCE_DIR) / "share" / "quillory";
}

std::string enters(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "{Enter}";
  return keys;
}

// The keys are queued first because the program reads them while it runs. When they run out,
// ScriptEnded stops it wherever it waits: exitStatus stays -1 and the session remains for the test
// to read.
void ProgramRun::run(std::string_view keys) {
  t.keyboard.type(keys);
  session = std::make_unique<Session>(platform, block, program);
  try {
    exitStatus = runLabelProgram(*session);
  } catch (const ScriptEnded&) {
    scriptEnded = true;
  }
}

void ProgramRun::runFrom(Next start, const LabelDesign& design, std::string_view keys) {
  t.keyboard.type(keys);
  session = std::make_unique<Session>(platform, block, program);
  try {
    startSession(*session);
    // The design goes in after startSession, so nothing set at the start can replace it, and
    // before the first step reads it.
    session->design = design;
    runSteps(*session, start);
    exitStatus = 0;
  } catch (const ScriptEnded&) {
    scriptEnded = true;
  }
}

bool ProgramRun::sent(std::string_view command) const {
  return countSent(command) > 0;
}

std::size_t ProgramRun::countSent(std::string_view command) const {
  // Whole commands are compared, so a longer command that contains this text does not count.
  return static_cast<std::size_t>(std::count(t.commands.begin(), t.commands.end(), command));
}

}  // namespace quillory::testing
