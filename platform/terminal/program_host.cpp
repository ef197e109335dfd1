// Hosting a label program on the real terminal: the hand-over file, the
// screen with its library beside the executable, the terminal session, the
// label files, the printer and the exec hand-over at Exit; and every way
// out turned into the exit status, with the terminal back in its normal mode.
#include "platform/terminal/program_host.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/fatal_error.h"
#include "platform/posix/exec_menu_launcher.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/posix_label_store.h"
#include "platform/posix/posix_printer.h"
#include "platform/screen_manager.h"
#include "platform/screen_model.h"
#include "platform/terminal/terminal_session.h"

namespace quillory {
namespace {

constexpr int kHandOverFailedStatus = 1;
constexpr int kFatalStatus = 2;

int fail(const std::string& program, const std::string& what, int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
  return status;
}

// MENU HANDOVER_FILE: the file's menu line, or LABEL beside this program.
std::vector<std::string> menuCommand(const HandoverFile& file, const std::string& handoverPath) {
  std::vector<std::string> argv{file.menu ? *file.menu : (executableDir() / "label").string()};
  if (!handoverPath.empty()) argv.push_back(handoverPath);
  return argv;
}

int runHosted(const std::string& program, const HandoverFile& file, const std::string& handoverPath,
              const ProgramBody& body) {
  ScreenModel screen;
  ScreenManager manager(screen, shareDir());
  Console console(screen, manager);
  TerminalSession terminal(screen);
  PosixLabelStore store(file.mounts);
  PosixPrinter printer(file.devices);
  ExecMenuLauncher launcher(menuCommand(file, handoverPath), [&terminal] { terminal.restore(); });
  Platform platform{console, terminal, terminal, terminal, store, printer, launcher};
  try {
    int status = body(platform, file.block);
    // Without a hand-over the program has shown its refusal notice, which
    // stays on the screen after the end.
    if (file.block.menuMark().empty()) {
      terminal.restoreLeavingScreen();
    } else {
      terminal.restore();
    }
    return status;
  } catch (const HandOverFailed& e) {
    terminal.restore();
    return fail(program, e.what(), kHandOverFailedStatus);
  } catch (const FatalError& e) {
    terminal.restore();
    return fail(program, e.what(), kFatalStatus);
  } catch (const std::exception& e) {
    terminal.restore();
    return fail(program, std::string("internal error: ") + e.what(), kFatalStatus);
  } catch (...) {
    terminal.restore();
    return fail(program, "internal error", kFatalStatus);
  }
}

}  // namespace

int hostLabelProgram(int argc, char** argv, const ProgramBody& body) {
  std::setlocale(LC_ALL, "");
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "label program";
  const std::string handoverPath = argc > 1 ? argv[1] : "";
  HandoverFile file;
  try {
    if (!handoverPath.empty()) file = readHandoverFile(handoverPath);
  } catch (const HandoverError& e) {
    return fail(program, e.what(), kFatalStatus);
  }
  try {
    return runHosted(program, file, handoverPath, body);
  } catch (const FatalError& e) {
    return fail(program, e.what(), kFatalStatus);
  }
}

}  // namespace quillory
