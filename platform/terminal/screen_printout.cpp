// Writing the screen model out as text rows.
#include "platform/terminal/screen_printout.h"

namespace quillory {
namespace {

// Searches from the right edge and returns the column of the last text, counted from 1, or 0 for a
// blank row. Codes 0 and 255 count as blanks like the space.
int lastTextColumn(const ScreenModel& screen, int row) {
  for (int col = ScreenModel::Cols; col >= 1; --col) {
    std::uint8_t ch = screen.cell(row, col).ch;
    if (ch != ' ' && ch != 0 && ch != 255) return col;
  }
  return 0;
}

}  // namespace

std::string screenPrintout(const ScreenModel& screen, const LocaleGlyphs& glyphs,
                           const PrintoutControls& controls) {
  const bool placed = controls.moveTo && !controls.clear.empty();
  int lastRow = 0;
  for (int row = 1; row <= ScreenModel::Rows; ++row)
    if (lastTextColumn(screen, row) > 0) lastRow = row;

  std::string out = placed ? controls.clear : std::string();
  for (int row = 1; row <= lastRow; ++row) {
    int width = lastTextColumn(screen, row);
    if (placed && width == 0) continue;
    if (placed) out += controls.moveTo(row - 1, 0);
    for (int col = 1; col <= width; ++col) out += glyphs.bytes(screen.cell(row, col).ch);
    if (!placed) out += "\r\n";
  }
  // With text on the last row there is no row below to address, so a line end takes the cursor on.
  // A screen without text leaves lastRow at 0, and the cursor goes to the top left.
  if (placed)
    out += lastRow < ScreenModel::Rows ? controls.moveTo(lastRow, 0) : std::string("\r\n");
  return out;
}

}  // namespace quillory
