// qlry-view: shows stored screens of the screen library, for the people who
// draw and review them.
//
//   qlry-view [--text] [--library FILE] NAME...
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
#include "platform/screen_library.h"
#include "platform/screen_model.h"
#include "platform/terminal/terminal_session.h"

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
  for (const auto& cell : s.cells[row]) bytes += static_cast<char>(cell.ch);
  return quillory::cp437::toUtf8(bytes);
}

void printText(const StoredScreen& s) {
  for (int r = 0; r < ScreenModel::Rows; ++r) std::cout << rowText(s, r) << '\n';
}

int usage() {
  std::cerr << "usage: qlry-view [--text] [--library FILE] NAME...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // the glyphs the terminal can show depend on it
  bool text = false;
  std::filesystem::path library = defaultLibrary(argv[0]);
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--text") {
      text = true;
    } else if (a == "--library") {
      if (++i == argc) return usage();
      library = argv[i];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return usage();

  try {
    quillory::ScreenLibrary lib = quillory::loadScreenLibrary(library);
    for (const auto& name : names)
      if (!lib.find(name)) {
        std::cerr << "qlry-view: " << library.string() << " has no screen " << name << '\n';
        return 1;
      }
    if (text) {
      for (const auto& name : names) printText(*lib.find(name));
      return 0;
    }
    // Each screen stays until a key is pressed; the terminal comes back as it was.
    ScreenModel screen;
    quillory::TerminalSession session(screen);
    for (const auto& name : names) {
      screen.setGrid(lib.find(name)->cells);
      session.waitKey();
    }
    session.restore();
  } catch (const quillory::FatalError& e) {
    std::cerr << "qlry-view: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
