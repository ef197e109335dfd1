// The terminal display: shows the screen model with curses at the top left
// of the terminal. Only rows that changed are copied; curses sends the
// difference. A window smaller than the screen shows a notice asking for a
// larger one, and the screen comes back whole when the window is large
// enough again.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "platform/screen_model.h"
#include "platform/terminal/terminal_glyphs.h"

namespace quillory {

class TerminalDisplay {
 public:
  // Curses must be running (newterm and start_color done).
  TerminalDisplay(ScreenModel& screen, const LocaleGlyphs& glyphs);

  // Brings the terminal up to date with the model: cells and cursor.
  void show();
  // The window changed size (curses already knows the new size): the next
  // show() paints everything again, or the notice.
  void resized();

  bool fits() const;

 private:
  void showNotice();
  void copyRow(int row);
  short pairFor(short fg, short bg);

  ScreenModel& screen_;
  const LocaleGlyphs& glyphs_;
  std::bitset<ScreenModel::Rows> pendingRows_;
  std::uint64_t shownVersion_ = 0;
  bool repaintAll_ = true;
  bool noticeShown_ = false;
  std::array<short, 256> pairs_;  // curses fg * 16 + bg -> colour pair, -1 before first use
  short nextPair_ = 1;
};

}  // namespace quillory
