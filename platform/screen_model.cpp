// Cell grid, cursor, wrapping and scrolling of the text screen.
#include "platform/screen_model.h"

#include <algorithm>

namespace quillory {

namespace {

// The place in the grid of a row or column counted from 1.
std::size_t at(int fromOne) {
  // Needs a value of at least 1: zero would turn into a huge unsigned index.
  return static_cast<std::size_t>(fromOne - 1);
}

}  // namespace

void ScreenModel::setCell(int row, int col, Cell c) {
  if (row < 1 || row > Rows || col < 1 || col > Cols) return;
  Cell& slot = grid_[at(row)][at(col)];
  // An unchanged cell leaves the version alone, so a display sees no false change.
  if (slot == c) return;
  slot = c;
  ++version_;
}

void ScreenModel::setGrid(const Grid& g) {
  for (std::size_t r = 0; r < grid_.size(); ++r) {
    if (grid_[r] != g[r]) {
      grid_[r] = g[r];
      ++version_;
    }
  }
}

std::string ScreenModel::text(int row, int col, int count) const {
  std::string out;
  for (int c = col; c < col + count && c <= Cols; ++c) out += static_cast<char>(cell(row, c).ch);
  return out;
}

void ScreenModel::setColours(int fg, int bg) {
  // Keeps the low four bits, so 18 becomes 2.
  colours_ = Colours{static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 15)};
}

void ScreenModel::moveCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 1, Rows);
  cursorCol_ = std::clamp(col, 1, Cols);
  justWrapped_ = false;
  ++version_;
}

void ScreenModel::showCursor() {
  cursorVisible_ = true;
  ++version_;
}

void ScreenModel::write(std::string_view bytes) {
  for (char byte : bytes) {
    const auto b = static_cast<std::uint8_t>(byte);
    justWrapped_ = false;
    setCell(cursorRow_, cursorCol_, Cell{b, colours_});
    if (cursorCol_ == Cols) {
      cursorCol_ = 1;
      advanceRow();
      justWrapped_ = true;
    } else {
      ++cursorCol_;
    }
  }
  ++version_;
}

void ScreenModel::lineEnd() {
  // The write that filled column 80 has already moved the cursor to the next row, so this line end
  // is only used up.
  if (justWrapped_) {
    justWrapped_ = false;
    return;
  }
  cursorCol_ = 1;
  advanceRow();
  ++version_;
}

void ScreenModel::lineEndWithoutScroll() {
  justWrapped_ = false;
  cursorCol_ = 1;
  if (cursorRow_ < Rows) ++cursorRow_;
  ++version_;
}

void ScreenModel::advanceRow() {
  // Only the band's bottom row scrolls. Below the band the cursor moves down normally and stays on
  // row 25 once there.
  if (cursorRow_ == bandBottom_) {
    scrollBandUp();
  } else if (cursorRow_ < Rows) {
    ++cursorRow_;
  }
}

void ScreenModel::scrollBandUp() {
  // Going from top to bottom copies each row before it is overwritten.
  for (int r = bandTop_; r < bandBottom_; ++r) grid_[at(r)] = grid_[at(r + 1)];
  grid_[at(bandBottom_)].fill(Cell{' ', colours_});
  ++version_;
}

void ScreenModel::clear() {
  for (int r = bandTop_; r <= bandBottom_; ++r) grid_[at(r)].fill(Cell{' ', colours_});
  ++version_;
  cursorRow_ = bandTop_;
  cursorCol_ = 1;
  justWrapped_ = false;
}

void ScreenModel::setScrollBand(int top, int bottom) {
  top = std::clamp(top, 1, Rows);
  // Uses the already clamped top, so the band always has at least one row: (20, 5) becomes 20 to
  // 20.
  bottom = std::clamp(bottom, top, Rows);
  bandTop_ = top;
  bandBottom_ = bottom;
}

}  // namespace quillory
