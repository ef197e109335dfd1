// The 25 x 80 text screen as a model of cells: each cell a code page 437
// character in a foreground and background colour, plus a cursor, the colours
// in force, line ends, wrapping, scrolling and a scroll band. This model is the
// one truth of what the screen shows; a terminal face only displays it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

struct Colours {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  friend constexpr bool operator==(Colours, Colours) = default;
};

// The sixteen colours of the PC's text screen, by their codes.
namespace colour {
inline constexpr std::uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5,
                              Brown = 6, LightGrey = 7, DarkGrey = 8, LightBlue = 9,
                              LightGreen = 10, LightCyan = 11, LightRed = 12, LightMagenta = 13,
                              Yellow = 14, White = 15;
}  // namespace colour

// The pairs of colours that the programs write in.
namespace pens {
inline constexpr Colours WhiteOnBlack{colour::White, colour::Black};
inline constexpr Colours YellowOnBlack{colour::Yellow, colour::Black};
inline constexpr Colours GreyOnBlack{colour::LightGrey, colour::Black};
inline constexpr Colours BlackOnWhite{colour::Black, colour::White};
inline constexpr Colours WhiteOnRed{colour::White, colour::Red};
inline constexpr Colours WhiteOnGreen{colour::White, colour::Green};
inline constexpr Colours WhiteOnBlue{colour::White, colour::Blue};
inline constexpr Colours BlackOnBlue{colour::Black, colour::Blue};
inline constexpr Colours YellowOnBlue{colour::Yellow, colour::Blue};
inline constexpr Colours GreyOnBlue{colour::LightGrey, colour::Blue};
}  // namespace pens

struct Cell {
  std::uint8_t ch = ' ';
  Colours colours;
  friend constexpr bool operator==(Cell, Cell) = default;
};

class ScreenModel {
 public:
  static constexpr int Rows = 25;
  static constexpr int Cols = 80;
  using Grid = std::array<std::array<Cell, Cols>, Rows>;

  // Rows and columns count from 1 at the top left.
  const Cell& cell(int row, int col) const {
    return grid_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  void setCell(int row, int col, Cell c);
  const Grid& grid() const { return grid_; }
  void setGrid(const Grid& g);
  // The characters of `count` cells from (row, col), as bytes.
  std::string text(int row, int col, int count) const;
  std::string rowText(int row) const { return text(row, 1, Cols); }

  Colours colours() const { return colours_; }
  void setColours(int fg, int bg);

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  void moveCursor(int row, int col);
  void showCursor();

  // Writes bytes at the cursor in the colours in force. Text that runs past
  // column 80 continues at the start of the next row; moving down from the
  // bottom row of the band scrolls the band up.
  void write(std::string_view bytes);
  // The cursor goes to the start of the next row (scrolling as above). A line
  // end straight after a write that filled column 80 adds no second row.
  void lineEnd();
  // Moves the cursor down one row without scrolling (the line end after a
  // screen-manager command, which means nothing to the programs).
  void lineEndWithoutScroll();

  // Clears the band (the whole screen when no band is set) in the colours in
  // force and puts the cursor at its top left.
  void clear();
  void setScrollBand(int top, int bottom);
  void resetScrollBand() { setScrollBand(1, Rows); }
  int bandTop() const { return bandTop_; }
  int bandBottom() const { return bandBottom_; }

  // For a display: a counter that moves on every change of cells or cursor.
  std::uint64_t version() const { return version_; }

 private:
  void advanceRow();
  void scrollBandUp();

  Grid grid_{};
  Colours colours_{};
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorVisible_ = false;
  bool justWrapped_ = false;
  int bandTop_ = 1;
  int bandBottom_ = Rows;
  std::uint64_t version_ = 0;
};

}  // namespace quillory
