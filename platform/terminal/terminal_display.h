// The terminal display: the screen model shown at the top left of the
// terminal, as the bytes that change what the terminal shows. A window
// smaller than the screen shows a notice asking for a larger one, and the
// screen comes back whole when the window is large enough again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_model.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_render.h"

namespace quillory {

// The lines of the notice for a window of `cols` x `rows`, which fit it
// from 20 x 5 up: a sentence a line where they fit, shorter lines where
// the window is narrow.
std::vector<std::string> smallWindowNotice(int cols, int rows);

class TerminalDisplay {
 public:
  TerminalDisplay(const ScreenModel& screen, const TerminalCapabilities& caps,
                  const LocaleGlyphs& glyphs);

  // The bytes that bring the terminal up to date with the model (cells and
  // cursor); empty when it already is.
  std::string show();
  // The window is now `rows` x `cols` and what it shows is unknown: the next
  // show() paints everything again, or the notice.
  void resized(int rows, int cols);

  bool fits() const;

 private:
  const ScreenModel& screen_;
  FrameRenderer renderer_;
  std::uint64_t shownVersion_ = 0;
  bool stale_ = true;  // the terminal shows something other than the last frame
  bool noticeShown_ = false;
};

}  // namespace quillory
