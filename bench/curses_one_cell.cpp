// The floor for the terminal bytes benchmark: a minimal ncurses program on
// a 25 x 80 screen in several colours. After the first key it changes one
// coloured cell and moves the cursor; after the second it paints the whole
// screen again (clearok); the third key ends it. The benchmark counts the
// bytes each key brings out.
#include <curses.h>

int main() {
  initscr();
  raw();
  noecho();
  start_color();
  init_pair(1, COLOR_YELLOW, COLOR_BLACK);
  init_pair(2, COLOR_WHITE, COLOR_RED);
  init_pair(3, COLOR_BLACK, COLOR_WHITE);
  for (int r = 0; r < 25; ++r) {
    attrset(COLOR_PAIR(1 + r % 3));
    for (int c = 0; c < 80; ++c) mvaddch(r, c, static_cast<chtype>('A' + (r + c) % 26));
  }
  move(0, 0);
  getch();
  attrset(COLOR_PAIR(2));
  mvaddch(10, 20, 'X');
  move(10, 21);
  getch();
  clearok(curscr, TRUE);
  refresh();
  getch();
  endwin();
  return 0;
}
