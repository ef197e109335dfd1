// The screen as plain output for a terminal that is no longer (or never
// was) taken over: how the refusal notice stays on the screen after the
// program has ended.
#pragma once
#include <functional>
#include <string>

#include "platform/screen_model.h"
#include "platform/terminal/terminal_glyphs.h"

namespace quillory {

struct PrintoutControls {
  std::string clear;                            // clears the screen, cursor top left
  std::function<std::string(int, int)> moveTo;  // row, column from 0
};

// With controls: the screen cleared, each row that holds text written at its
// place (blanks at its end left off), and the cursor at the start of the row
// below the last text. Without them (no terminal, or one without cursor
// addressing): the rows down to the last one with text, as lines.
// Colours are left to the terminal.
std::string screenPrintout(const ScreenModel& screen, const LocaleGlyphs& glyphs,
                           const PrintoutControls& controls);

}  // namespace quillory
