// The frame renderer: what the terminal shows (cells, pen, cursor, cursor
// visibility) and the bytes that bring it to a new frame of the screen
// model. Only cells that differ are written; the cursor takes the cheapest
// way there, and the pen (colours and attributes) carries over from one
// frame to the next. It never touches a terminal: the capabilities come in
// as plain data, the bytes go out as a string, so a test can check them
// byte for byte.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/screen_model.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_glyphs.h"

namespace quillory {

// The terminal's controls, without padding. An empty string or function is a
// control the terminal lacks. Rows and columns count from 0.
struct TerminalCapabilities {
  int colours = 0;  // the number of colours, 0 without any
  // Erasing fills with the background colour in force (bce). Only then
  // are runs of coloured blanks erased rather than written; the screen is
  // cleared in the terminal's own colours, so that the window beyond the
  // 25 x 80 cells keeps them.
  bool backColourErase = false;
  bool autoMargins = false;       // writing the last column wraps ...
  bool eatNewlineGlitch = false;  // ... only when the next character comes
  bool moveInStandout = true;     // the cursor may move with attributes on
  std::string clear;              // clears the screen, cursor top left
  std::string resetAttributes;    // sgr0
  std::string originalColours;    // op: the terminal's own colours
  std::string bold, reverse;
  std::string enterAcs, exitAcs;  // the line-drawing character set on and off
  std::string hideCursor, showCursor;
  std::string carriageReturn, home;
  std::string left1, right1, up1, down1;                   // one cell; never past an edge
  std::function<std::string(int)> foreground, background;  // colour numbers as in TerminalColours
  std::array<char, 128> acs{};  // the terminal's character for each line-drawing letter, 0: none
  std::function<std::string(int, int)> moveTo;  // row, column
  std::function<std::string(int)> column, row, left, right, up, down;
  std::function<std::string(int)> eraseChars;  // blanks n cells from the cursor, which stays
  std::string eraseLine;                       // blanks to the end of the line
};

class FrameRenderer {
 public:
  FrameRenderer(const TerminalCapabilities& caps, const LocaleGlyphs& glyphs);

  // The window size; the terminal's contents are unknown afterwards.
  void setWindow(int rows, int cols);
  int windowRows() const { return winRows_; }
  int windowCols() const { return winCols_; }

  // Nothing of what the terminal shows is known any more (a window change,
  // or the terminal taken back after someone else had it): the next frame
  // clears the screen and paints every cell.
  void forget();

  // The bytes that make the terminal show the model's cells and cursor.
  std::string frame(const ScreenModel& screen);
  // The bytes of a cleared screen holding the `count` lines of `text` at
  // the top left, without a cursor. What was shown before is forgotten.
  std::string notice(const std::string* text, int count);

 private:
  // How a cell looks: the glyph and the colours it needs. A blank keeps its
  // foreground too, so that what the terminal holds is exactly the model.
  struct Look {
    std::uint8_t code = ' ';
    std::uint8_t colours = 0;  // PC foreground * 16 + background: its pen in pens_
    bool known = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  struct Glyph {
    std::string bytes;
    bool acs = false;
  };

  Look lookOf(const Cell& cell) const;
  Look& shown(int row, int col) {
    return shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  bool isBlank(const Look& look) const { return look.code == ' '; }
  // Whether the pen as it stands shows `look` as it should.
  bool penShows(const Look& look) const;
  void setPen(const Look& look, std::string& out);
  void resetPen(std::string& out);
  std::string cheapestMove(int row, int col) const;
  void moveCursor(int row, int col, std::string& out);
  void writeCell(int row, int col, const Look& look, std::string& out);
  // Blanks a run of `count` alike blank cells from (row, col) with one
  // control, where that is shorter than writing them.
  bool eraseRun(int row, int col, int count, const Look& look, std::string& out);
  void clearScreen(std::string& out);

  const TerminalCapabilities& caps_;
  std::array<Glyph, 256> glyphs_;
  std::array<TerminalColours, 256> pens_;  // PC foreground * 16 + background
  int winRows_ = ScreenModel::Rows;
  int winCols_ = ScreenModel::Cols;

  std::array<std::array<Look, ScreenModel::Cols>, ScreenModel::Rows> shown_{};
  bool screenKnown_ = false;  // false: the next frame clears first
  // The pen in force on the terminal; colours and attributes may be unknown.
  TerminalColours pen_;
  bool acsOn_ = false;
  bool attributesKnown_ = false;
  bool coloursKnown_ = false;
  int cursorRow_ = -1;  // -1: not known
  int cursorCol_ = -1;
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 not known
};

}  // namespace quillory
