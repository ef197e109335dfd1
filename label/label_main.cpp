// LABEL, the menu program that starts the label programs: with the hand-over
// file it is given, or its own default one, it lets the user start STRIPA,
// STRIPB or STRIPC (which replace it, and start it again at their Exit) or
// quit.
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "label/default_handover.h"
#include "label/label_menu.h"
#include "platform/console.h"
#include "platform/fatal_error.h"
#include "platform/handover_file.h"
#include "platform/posix/exec_menu_launcher.h"
#include "platform/posix/executable_path.h"
#include "platform/screen_manager.h"
#include "platform/screen_model.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"

namespace {

int fail(const std::string& program, const std::string& what, int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillory;
  std::setlocale(LC_ALL, "");
  // Making the default hand-over file under a file-size limit fails, not ends LABEL.
  terminal_signals::ignoreFileSizeLimitSignal();
  const std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "label";
  std::string handoverPath;
  HandoverFile file;
  try {
    handoverPath = argc > 1 ? argv[1] : defaultHandoverFile();
    file = readHandoverFile(handoverPath);
  } catch (const HandoverError& e) {
    return fail(program, e.what(), 2);
  } catch (const FatalError& e) {
    return fail(program, e.what(), 2);
  }

  try {
    ScreenModel screen;
    ScreenManager manager(screen, shareDir());
    Console console(screen, manager);
    TerminalSession terminal(screen);
    MenuChoice choice = MenuChoice::Quit;
    try {
      choice = runLabelMenu(console, terminal, file.block);
    } catch (const std::exception&) {
      terminal.restore();
      throw;
    }
    terminal.restore();
    if (choice == MenuChoice::Quit) return 0;
    execProgram({(executableDir() / programOf(choice)).string(), handoverPath});
  } catch (const HandOverFailed& e) {
    return fail(program, e.what(), 1);
  } catch (const FatalError& e) {
    return fail(program, e.what(), 2);
  } catch (const std::exception& e) {
    return fail(program, std::string("internal error: ") + e.what(), 2);
  }
}
