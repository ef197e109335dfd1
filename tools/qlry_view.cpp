// qlry-view: shows stored screens of the screen library, for the people who
// draw and review them.
//
//   qlry-view [--text] [--library FILE] NAME...   (also --help, --version)
//
// Each named screen is shown in the terminal, in its colours, until a key is
// pressed; with --text it is printed as 25 lines of plain UTF-8 text instead.
// The library is <exe dir>/../share/quillory/QLRY.screens unless --library
// names another file.
#include <clocale>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/screen_library.h"
#include "platform/screen_model.h"
#include "platform/terminal/program_host.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_tone.h"

namespace {

using quillory::ScreenModel;
using quillory::StoredScreen;

std::filesystem::path defaultLibrary(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return exe.parent_path() / ".." / "share" / "quillory" / "QLRY.screens";
}

std::string rowText(const StoredScreen& s, int row) {
  std::string bytes;
  for (const auto& cell : s.cells[static_cast<std::size_t>(row)])
    bytes += static_cast<char>(cell.ch);
  return quillory::cp437::toUtf8(bytes);
}

void printText(const StoredScreen& s) {
  for (int r = 0; r < ScreenModel::Rows; ++r) std::cout << rowText(s, r) << '\n';
}

constexpr quillory::CommandHelp Help{
    .name = "qlry-view",
    .synopsis = "[--text] [--library FILE] NAME...",
    .text = R"(Show the stored screens NAME... of the screen library, each in its colours
until a key is pressed.

      --text          print each screen as 25 lines of UTF-8 text instead
      --library FILE  read the screen library FILE instead of the installed
                      one (../share/quillory/QLRY.screens beside the program)
      --help          display this help and exit
      --version       output version information and exit

Exit status: 0 shown; 1 wrong use; 2 the library cannot be read or has no
screen of a name given.

Full documentation: man qlry-view
)",
};

constexpr int BadLibrary = 2;

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // the glyphs the terminal can show depend on it
  const std::string program = quillory::commandName(argc, argv, Help.name);
  bool text = false;
  std::filesystem::path library = defaultLibrary(argv[0]);
  std::vector<std::string> names;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options || a.size() < 2 || a[0] != '-') {
      names.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--help") {
      return quillory::answerHelp(program, Help);
    } else if (a == "--version") {
      return quillory::answerVersion(program);
    } else if (a == "--text") {
      text = true;
    } else if (a == "--library") {
      if (++i == argc) return quillory::answerWrongUse(program, "--library needs a FILE", Help);
      library = argv[i];
    } else if (a.starts_with("--library=")) {
      library = a.substr(a.find('=') + 1);
    } else {
      return quillory::answerWrongUse(program, "unknown option '" + a + "'", Help);
    }
  }
  if (names.empty()) return quillory::answerWrongUse(program, "no screen NAME given", Help);

  try {
    quillory::ScreenLibrary lib = quillory::loadScreenLibrary(library);
    for (const auto& name : names)
      if (!lib.find(name)) {
        std::cerr << program << ": " << library.string() << " has no screen " << name << '\n';
        return BadLibrary;
      }
    if (text) {
      for (const auto& name : names) printText(*lib.find(name));
      return 0;
    }
    // Each screen stays until a key is pressed; the terminal comes back as it was.
    ScreenModel screen;
    quillory::HandedInTerminal handedIn;
    quillory::MonotonicClock hostClock;
    quillory::TerminalSession session(screen, handedIn, hostClock);
    quillory::TerminalTone tone(session);
    quillory::TerminalKeyboard keyboard(session, tone);
    for (const auto& name : names) {
      screen.setGrid(lib.find(name)->cells);
      keyboard.waitKey();
    }
    session.restore();
  } catch (const quillory::FatalError& e) {
    std::cerr << program << ": " << e.what() << '\n';
    return BadLibrary;
  }
  return 0;
}
