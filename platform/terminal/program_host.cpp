// Hosting a program of the suite on the real terminal: the command line,
// the hand-over file, the screen with its library beside the executable,
// the terminal session, and for a label program the label files, the
// printer and the exec hand-over at Exit; every way out turned into the
// exit status, with the terminal back in its normal mode.
#include "platform/terminal/program_host.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/key.h"
#include "platform/posix/exec_menu_launcher.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/loaded_pages.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/posix/posix_label_store.h"
#include "platform/posix/posix_printer.h"
#include "platform/screen_manager.h"
#include "platform/screen_model.h"
#include "platform/terminal/terminal_device_waits.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_tone.h"
#include "platform/version_text.h"

namespace quillory {
namespace {

int fail(const std::string& program, const std::string& what, int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
  return status;
}

void printUsageLine(std::FILE* to, const std::string& name, const CommandHelp& help) {
  std::fprintf(to, "Usage: %s %.*s\n", name.c_str(), static_cast<int>(help.synopsis.size()),
               help.synopsis.data());
}

// Status 0 once an answer is all on standard output (a full disk or a
// closed pipe is a failure, as with any GNU program).
int answered(const std::string& name) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return fail(name, "write error on standard output", StatusWrongUse);
}

// The terminal session and the roles it plays for a program.
struct Terminal {
  explicit Terminal(TerminalSession& s) : session(s), tone(s), keyboard(s, tone), waits(s) {}
  TerminalSession& session;
  TerminalTone tone;
  TerminalKeyboard keyboard;
  TerminalDeviceWaits waits;
};

// The parts every program on the terminal draws and reads with.
using TerminalBody = std::function<int(Console&, Terminal&)>;

// Runs `body` with the screen and the terminal session, which takes up the
// terminal `handedIn` holds; whatever ends it, the terminal is restored (a
// body that leaves a screen standing restores it itself) before an
// exception becomes one line and its status.
int runOnTerminal(const std::string& program, HandedInTerminal& handedIn,
                  const TerminalBody& body) {
  const auto failAfterGivingBack = [&](const std::string& what, int status) {
    handedIn.giveBack();
    return fail(program, what, status);
  };
  try {
    ScreenModel screen;
    ScreenManager manager(screen, shareDir());
    Console console(screen, manager);
    MonotonicClock hostClock;
    TerminalSession session(screen, handedIn, hostClock);
    Terminal terminal(session);
    try {
      int status = body(console, terminal);
      session.restore();
      return status;
    } catch (...) {
      session.restore();
      throw;
    }
  } catch (const HandOverFailed& e) {
    return failAfterGivingBack(e.what(), StatusHandOverFailed);
  } catch (const FatalError& e) {
    return failAfterGivingBack(e.what(), StatusFatal);
  } catch (const std::exception& e) {
    return failAfterGivingBack(std::string("internal error: ") + e.what(), StatusFatal);
  } catch (...) {
    return failAfterGivingBack("internal error", StatusFatal);
  }
}

// Reads the hand-over file into `file`; on failure the terminal handed in
// is given back, then one line and its status.
std::optional<int> readHandover(const std::string& program, const std::string& path,
                                HandoverFile& file, HandedInTerminal& handedIn) {
  std::string error;
  try {
    file = readHandoverFile(path);
    return std::nullopt;
  } catch (const HandoverError& e) {
    error = e.what();
  } catch (const FatalError& e) {
    error = e.what();
  }
  handedIn.giveBack();
  return fail(program, error, StatusFatal);
}

// MENU HANDOVER_FILE: the file's menu line, or LABEL beside this program.
std::vector<std::string> menuCommand(const HandoverFile& file, const std::string& handoverPath) {
  std::vector<std::string> argv{file.menu ? *file.menu : (executableDir() / "label").string()};
  if (!handoverPath.empty()) argv.push_back(asOperand(handoverPath));
  return argv;
}

namespace fs = std::filesystem;

// The file the exec of a name without "/" starts: the first executable
// file of that name in a directory of PATH.
fs::path foundOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// Whether `program` (a path, or a name looked up on PATH as the exec looks
// it up) is one of the suite's programs beside this one: label (also by a
// link of another name), stripa, stripb or stripc. Those take the terminal
// over as this one leaves it.
bool isProgramOfTheSuite(const std::string& program) {
  if (program.empty()) return false;
  const fs::path file =
      program.find('/') != std::string::npos ? fs::path(program) : foundOnPath(program);
  if (file.empty()) return false;
  const fs::path here = executableDir();
  std::error_code error;
  for (const char* name : {"label", "stripa", "stripb", "stripc"})
    if (fs::equivalent(file, here / name, error)) return true;
  return false;
}

}  // namespace

std::string commandName(int argc, char** argv, std::string_view fallback) {
  std::string name;
  if (argc > 0 && argv[0]) name = std::filesystem::path(argv[0]).filename().string();
  return name.empty() ? std::string(fallback) : name;
}

int answerHelp(const std::string& name, const CommandHelp& help) {
  printUsageLine(stdout, name, help);
  std::fwrite(help.text.data(), 1, help.text.size(), stdout);
  return answered(name);
}

int answerVersion(const std::string& name) {
  std::fputs(versionText(name).c_str(), stdout);
  return answered(name);
}

int answerWrongUse(const std::string& name, const std::string& what, const CommandHelp& help) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), what.c_str());
  printUsageLine(stderr, name, help);
  return StatusWrongUse;
}

CommandLine readCommandLine(int argc, char** argv, const CommandHelp& help) {
  CommandLine line{commandName(argc, argv, help.name), std::nullopt, std::nullopt};
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      line.exitStatus = answerHelp(line.name, help);
      return line;
    } else if (options && arg == "--version") {
      line.exitStatus = answerVersion(line.name);
      return line;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      line.exitStatus = answerWrongUse(line.name, "unknown option '" + arg + "'", help);
      return line;
    } else if (line.operand) {
      line.exitStatus = answerWrongUse(line.name, "extra operand '" + arg + "'", help);
      return line;
    } else {
      line.operand = arg;
    }
  }
  return line;
}

std::string asOperand(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

int hostLabelProgram(int argc, char** argv, const LabelProgramHelp& programHelp,
                     const ProgramBody& body) {
  std::setlocale(LC_CTYPE, "");  // glyphs and typed characters; nothing else follows the locale
  constexpr std::string_view Shared =
      R"(The menu program label(1) starts it with its HANDOVER_FILE, which names the
data drive and directory and the printer; at Exit it starts the menu again.
Without HANDOVER_FILE it shows a notice that it must be started from the
menu, and ends.

      --help     display this help and exit
      --version  output version information and exit

Exit status: 0 after the notice; 1 wrong use, or the menu program could not
be started at Exit; 2 a bad hand-over file, a missing screen library or no
terminal.

)";
  const std::string text =
      std::string(programHelp.summary) + std::string(Shared) + std::string(programHelp.manual);
  const CommandHelp help{programHelp.name, "[HANDOVER_FILE]", text};
  const CommandLine line = readCommandLine(argc, argv, help);
  if (line.exitStatus) return *line.exitStatus;
  const std::string handoverPath = line.operand.value_or("");
  // A signal that ends the program leaves no save cut short and no printer
  // command running.
  terminal_signals::addEndingCleanup(removeSaveInProgress);
  terminal_signals::addEndingCleanup(endPrinterCommand);
  HandedInTerminal handedIn;
  HandoverFile file;
  if (!handoverPath.empty())
    if (auto status = readHandover(line.name, handoverPath, file, handedIn)) return *status;

  return runOnTerminal(line.name, handedIn, [&](Console& console, Terminal& terminal) {
    PosixLabelStore store(file.mounts);
    PosixPrinter printer(file.devices, PosixPrinter::DefaultStallLimit, &terminal.session,
                         &terminal.waits);
    printer.setPrinterKinds(file.printerKinds);
    LoadedPageMaker pages;
    // Esc still cancels a spooler job while it is followed until it has printed.
    printer.setCancelCheck([&keyboard = terminal.keyboard] {
      std::optional<Key> k = keyboard.takeReadKey();
      return k && k->is(keys::Esc);
    });
    // The leaving box stays on the screen while the menu program starts;
    // no printer command outlives the program.
    const std::vector<std::string> menu = menuCommand(file, handoverPath);
    const NextProgram next =
        isProgramOfTheSuite(menu[0]) ? NextProgram::OfTheSuite : NextProgram::Other;
    ExecMenuLauncher launcher(menu, [&session = terminal.session, next] {
      endPrinterCommand();
      session.handOver(next);
    });
    Platform platform{console, terminal.keyboard, terminal.session, terminal.tone,
                      store,   printer,           launcher,         pages};
    int status = body(platform, file.block);
    // Without a hand-over the program has shown its refusal notice, which
    // stays on the screen after the end.
    if (file.block.menuMark().empty()) terminal.session.restoreLeavingScreen();
    return status;
  });
}

int hostMenuProgram(int argc, char** argv, const CommandHelp& help,
                    const DefaultHandover& defaultHandover, const MenuBody& body) {
  std::setlocale(LC_CTYPE, "");  // glyphs and typed characters; nothing else follows the locale
  const CommandLine line = readCommandLine(argc, argv, help);
  if (line.exitStatus) return *line.exitStatus;
  HandedInTerminal handedIn;
  // Making the default hand-over file under a file-size limit fails, not ends the menu.
  terminal_signals::ignoreFileSizeLimitSignal();
  std::string handoverPath;
  try {
    handoverPath = line.operand ? *line.operand : defaultHandover();
  } catch (const FatalError& e) {
    handedIn.giveBack();
    return fail(line.name, e.what(), StatusFatal);
  }
  HandoverFile file;
  if (auto status = readHandover(line.name, handoverPath, file, handedIn)) return *status;

  return runOnTerminal(line.name, handedIn, [&](Console& console, Terminal& terminal) {
    const std::optional<std::string> program = body(console, terminal.keyboard, file.block);
    if (!program) {
      terminal.session.restore();
      return 0;
    }
    // The label programs are beside this one.
    terminal.session.handOver(NextProgram::OfTheSuite);
    execProgram({(executableDir() / *program).string(), asOperand(handoverPath)});
  });
}

}  // namespace quillory
