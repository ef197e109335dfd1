// Choosing between the frame and the small-window notice, and skipping
// refreshes that would change nothing.
#include "platform/terminal/terminal_display.h"

namespace quillory {

TerminalDisplay::TerminalDisplay(const ScreenModel& screen, const TerminalCapabilities& caps,
                                 const LocaleGlyphs& glyphs)
    : screen_(screen), renderer_(caps, glyphs) {}

bool TerminalDisplay::fits() const {
  return renderer_.windowRows() >= ScreenModel::Rows && renderer_.windowCols() >= ScreenModel::Cols;
}

void TerminalDisplay::resized(int rows, int cols) {
  renderer_.setWindow(rows, cols);
  stale_ = true;
  noticeShown_ = false;
}

std::string TerminalDisplay::show() {
  if (!fits()) {
    if (noticeShown_) return {};
    const std::string lines[] = {
        "This window is " + std::to_string(renderer_.windowCols()) + " x " +
            std::to_string(renderer_.windowRows()) + ".",
        "The screen needs " + std::to_string(ScreenModel::Cols) + " x " +
            std::to_string(ScreenModel::Rows) + ":",
        "please make the window larger.",
    };
    noticeShown_ = true;
    stale_ = true;
    return renderer_.notice(lines, 3);
  }
  if (!stale_ && screen_.version() == shownVersion_) return {};
  stale_ = false;
  shownVersion_ = screen_.version();
  return renderer_.frame(screen_);
}

}  // namespace quillory
