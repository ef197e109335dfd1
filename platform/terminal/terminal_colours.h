// The sixteen PC text colours on a terminal: the colour numbers, and
// where the terminal has fewer colours, bold for bright foregrounds, folded
// backgrounds, or on a terminal without colours reverse video for light
// backgrounds.
#pragma once

#include "platform/screen_model.h"

namespace quillory {

struct TerminalColours {
  short fg = 7;  // terminfo colour numbers (setaf: black 0, red 1 ...), bright ones 8 and up
  short bg = 0;
  bool bold = false;
  bool reverse = false;  // only on a terminal without colours
  friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};

// `colourCount`: the number of colours of the terminal (COLORS), 0 without any.
TerminalColours terminalColours(Colours pc, int colourCount);

}  // namespace quillory
