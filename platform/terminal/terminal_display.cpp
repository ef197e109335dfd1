// Copying the screen model into curses: glyphs, colour pairs made on first
// use, the cursor, and the notice for a window that is too small.
#include "platform/terminal/terminal_display.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <string>

#include "platform/terminal/terminal_colours.h"

namespace quillory {
namespace {

chtype lineDrawing(LineGlyph g) {
  switch (g) {
    case LineGlyph::HLine:
      return ACS_HLINE;
    case LineGlyph::VLine:
      return ACS_VLINE;
    case LineGlyph::ULCorner:
      return ACS_ULCORNER;
    case LineGlyph::URCorner:
      return ACS_URCORNER;
    case LineGlyph::LLCorner:
      return ACS_LLCORNER;
    case LineGlyph::LRCorner:
      return ACS_LRCORNER;
    case LineGlyph::LTee:
      return ACS_LTEE;
    case LineGlyph::RTee:
      return ACS_RTEE;
    case LineGlyph::BTee:
      return ACS_BTEE;
    case LineGlyph::TTee:
      return ACS_TTEE;
    case LineGlyph::Plus:
      return ACS_PLUS;
    case LineGlyph::Board:
      return ACS_BOARD;
    case LineGlyph::CheckerBoard:
      return ACS_CKBOARD;
    case LineGlyph::Block:
      return ACS_BLOCK;
    case LineGlyph::Bullet:
      return ACS_BULLET;
    case LineGlyph::Diamond:
      return ACS_DIAMOND;
    case LineGlyph::Degree:
      return ACS_DEGREE;
    case LineGlyph::PlusMinus:
      return ACS_PLMINUS;
    case LineGlyph::LessEqual:
      return ACS_LEQUAL;
    case LineGlyph::GreaterEqual:
      return ACS_GEQUAL;
    case LineGlyph::Pi:
      return ACS_PI;
    case LineGlyph::Sterling:
      return ACS_STERLING;
    case LineGlyph::UpArrow:
      return ACS_UARROW;
    case LineGlyph::DownArrow:
      return ACS_DARROW;
    case LineGlyph::LeftArrow:
      return ACS_LARROW;
    case LineGlyph::RightArrow:
      return ACS_RARROW;
    case LineGlyph::None:
      break;
  }
  return 0;
}

}  // namespace

TerminalDisplay::TerminalDisplay(ScreenModel& screen, const LocaleGlyphs& glyphs)
    : screen_(screen), glyphs_(glyphs) {
  pairs_.fill(-1);
}

bool TerminalDisplay::fits() const {
  return LINES >= ScreenModel::Rows && COLS >= ScreenModel::Cols;
}

void TerminalDisplay::resized() {
  repaintAll_ = true;
  noticeShown_ = false;
}

void TerminalDisplay::show() {
  pendingRows_ |= screen_.takeDirtyRows();
  if (!fits()) {
    if (!noticeShown_) showNotice();
    repaintAll_ = true;
    return;
  }
  if (repaintAll_) {
    erase();
    clearok(curscr, TRUE);
    pendingRows_.set();
    repaintAll_ = false;
    noticeShown_ = false;
  } else if (pendingRows_.none() && screen_.version() == shownVersion_) {
    return;
  }
  for (int r = 1; r <= ScreenModel::Rows; ++r)
    if (pendingRows_.test(r - 1)) copyRow(r);
  pendingRows_.reset();
  shownVersion_ = screen_.version();
  curs_set(screen_.cursorVisible() ? 1 : 0);
  move(screen_.cursorRow() - 1, screen_.cursorCol() - 1);
  refresh();
}

void TerminalDisplay::showNotice() {
  const std::string lines[] = {
      "This window is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "The screen needs " + std::to_string(ScreenModel::Cols) + " x " +
          std::to_string(ScreenModel::Rows) + ":",
      "please make the window larger.",
  };
  attrset(A_NORMAL);
  erase();
  for (int i = 0; i < 3 && i < LINES; ++i) mvaddnstr(i, 0, lines[i].c_str(), COLS);
  curs_set(0);
  refresh();
  noticeShown_ = true;
}

void TerminalDisplay::copyRow(int row) {
  const bool colours = has_colors();
  cchar_t line[ScreenModel::Cols + 1] = {};
  for (int col = 1; col <= ScreenModel::Cols; ++col) {
    const Cell& cell = screen_.cell(row, col);
    TerminalColours tc = terminalColours(cell.colours, colours ? COLORS : 0);
    attr_t attrs = A_NORMAL;
    if (tc.bold) attrs |= A_BOLD;
    if (tc.reverse) attrs |= A_REVERSE;
    wchar_t text[2] = {static_cast<wchar_t>(glyphs_.unicode(cell.ch)), L'\0'};
    if (!glyphs_.native(cell.ch)) {
      chtype acs = lineDrawing(lineGlyph(cell.ch));
      if (acs != 0) {
        text[0] = static_cast<wchar_t>(acs & A_CHARTEXT);
        attrs |= acs & A_ATTRIBUTES;
      } else {
        text[0] = static_cast<wchar_t>(nearestAscii(cell.ch));
      }
    }
    short pair = colours ? pairFor(tc.fg, tc.bg) : 0;
    setcchar(&line[col - 1], text, attrs, pair, nullptr);
  }
  mvadd_wchnstr(row - 1, 0, line, ScreenModel::Cols);
}

short TerminalDisplay::pairFor(short fg, short bg) {
  short& pair = pairs_[static_cast<std::size_t>((fg & 15) * 16 + (bg & 15))];
  if (pair >= 0) return pair;
  if (nextPair_ >= COLOR_PAIRS || init_pair(nextPair_, fg, bg) == ERR) return 0;
  pair = nextPair_++;
  return pair;
}

}  // namespace quillory
