// The minimal curses program the benchmarks compare with: it draws the very
// screens a label program showed (as bench/screen_grid.h took them from its
// pty), through ncurses as any curses program draws: the text written to
// the window, then refresh(), which sends the terminal what changed.
//
//   curses_screens SCREENS
//
// Screen 1 of the file comes first. Then each key: n draws the next screen
// (so a typed character shows as the cell it changed), r repaints the
// screen in full (clearok), q ends.
//
// It stays as small as a curses program can be (one read of its file, no
// C++ library to load), so that its start-up is a fair floor.
#include <curses.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

Screen* screens = nullptr;
long screenCount = 0;

bool readScreens(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  screenCount = size / static_cast<long>(sizeof(Screen));
  screens = static_cast<Screen*>(std::malloc(static_cast<std::size_t>(size) + 1));
  const bool ok = screens && screenCount > 0 &&
                  std::fread(screens, sizeof(Screen), static_cast<std::size_t>(screenCount), f) ==
                      static_cast<std::size_t>(screenCount);
  std::fclose(f);
  return ok;
}

// Colour pairs as they are first needed.
struct Pair {
  int fg, bg;
};
Pair pairs[1024];
short pairCount = 0;

short pairOf(int fg, int bg) {
  for (short i = 0; i < pairCount; ++i)
    if (pairs[i].fg == fg && pairs[i].bg == bg) return static_cast<short>(i + 1);
  if (pairCount == 1023) return 0;
  pairs[pairCount] = {fg, bg};
  ++pairCount;
  init_pair(pairCount, static_cast<short>(fg), static_cast<short>(bg));
  return pairCount;
}

// Each row in runs of cells that share their colours and attributes, one
// string a run, as a curses program writes its text.
void draw(const Screen& s) {
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80;) {
      const Cell& x = s.cells[r * 80 + c];
      wchar_t run[81];
      int n = 0;
      for (int e = c; e < 80; ++e) {
        const Cell& y = s.cells[r * 80 + e];
        if (y.fg != x.fg || y.bg != x.bg || y.bold != x.bold || y.reverse != x.reverse ||
            y.underline != x.underline)
          break;
        run[n++] = static_cast<wchar_t>(y.ch);
      }
      run[n] = 0;
      const attr_t a =
          (x.bold ? A_BOLD : 0) | (x.reverse ? A_REVERSE : 0) | (x.underline ? A_UNDERLINE : 0);
      attr_set(a, pairOf(x.fg, x.bg), nullptr);
      mvaddnwstr(r, c, run, n);
      c += n;
    }
  }
  curs_set(s.visible);
  move(s.row, s.col);
  refresh();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !readScreens(argv[1])) return 2;
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  use_default_colors();
  long at = 0;
  draw(screens[at]);
  for (;;) {
    const int key = getch();
    if (key == 'q' || key == ERR) break;
    if (key == 'n' && at + 1 < screenCount) draw(screens[++at]);
    if (key == 'r') {
      clearok(curscr, TRUE);
      refresh();
    }
  }
  endwin();
  return 0;
}
