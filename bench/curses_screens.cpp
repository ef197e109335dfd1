// The minimal curses program the benchmarks compare with: it draws the very
// screens a label program showed (as bench/screen_grid.h took them from its
// pty), through ncurses as any curses program draws: every cell written to
// the window, then refresh(), which sends the terminal what changed.
//
//   curses_screens SCREENS
//
// Screen 1 of the file comes first. Then each key: n draws the next screen
// (so a typed character shows as the cell it changed), r repaints the
// screen in full (clearok), q ends.
#include <curses.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

// The screens as bench/screen_grid.h writes them: 32-bit numbers, three
// for the cursor (row, column, visible), then six a cell (fg, bg, bold,
// reverse, underline, character).
struct Cell {
  std::int32_t fg, bg, bold, reverse, underline, ch;
};
struct Screen {
  std::int32_t row, col, visible;
  Cell cells[25 * 80];
};

std::vector<Screen> readScreens(const char* path) {
  std::vector<Screen> screens;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return screens;
  Screen s;
  while (std::fread(&s, sizeof s, 1, f) == 1) screens.push_back(s);
  std::fclose(f);
  return screens;
}

std::map<std::pair<int, int>, short> pairs;

short pairOf(int fg, int bg) {
  auto [it, fresh] = pairs.emplace(std::make_pair(fg, bg), static_cast<short>(pairs.size() + 1));
  if (fresh) init_pair(it->second, static_cast<short>(fg), static_cast<short>(bg));
  return it->second;
}

void draw(const Screen& s) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const Cell& x = s.cells[r * 80 + c];
      wchar_t text[2] = {static_cast<wchar_t>(x.ch), 0};
      attr_t a =
          (x.bold ? A_BOLD : 0) | (x.reverse ? A_REVERSE : 0) | (x.underline ? A_UNDERLINE : 0);
      cchar_t cc;
      setcchar(&cc, text, a, pairOf(x.fg, x.bg), nullptr);
      mvadd_wch(r, c, &cc);
    }
  curs_set(s.visible);
  move(s.row, s.col);
  refresh();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::setlocale(LC_ALL, "");
  const std::vector<Screen> screens = readScreens(argv[1]);
  if (screens.empty()) return 2;
  initscr();
  raw();
  noecho();
  start_color();
  use_default_colors();
  std::size_t at = 0;
  draw(screens[at]);
  for (;;) {
    const int key = getch();
    if (key == 'q' || key == ERR) break;
    if (key == 'n' && at + 1 < screens.size()) draw(screens[++at]);
    if (key == 'r') {
      clearok(curscr, TRUE);
      refresh();
    }
  }
  endwin();
  return 0;
}
