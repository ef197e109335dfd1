// Mapping the PC colour numbers onto the terminal's colours.
#include "platform/terminal/terminal_colours.h"

namespace quillory {
namespace {

// PC order is black, blue, green, cyan, red, magenta, brown, light grey;
// terminfo order is black, red, green, yellow, blue, magenta, cyan, white.
constexpr short CursesBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How light a PC colour looks, for a terminal without colours.
int lightness(int pc) {
  constexpr int Base[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  return Base[pc & 7] + (pc >= 8 ? 4 : 0);
}

}  // namespace

TerminalColours terminalColours(Colours pc, int colourCount) {
  const int fg = pc.fg & 15, bg = pc.bg & 15;
  TerminalColours out;
  if (colourCount <= 0) {
    out.reverse = lightness(bg) > lightness(fg);
    out.bold = !out.reverse && fg >= 8;
    return out;
  }
  out.fg = CursesBase[fg & 7];
  out.bg = CursesBase[bg & 7];
  if (colourCount >= 16) {
    out.fg = static_cast<short>(out.fg + (fg & 8));
    out.bg = static_cast<short>(out.bg + (bg & 8));
  } else {
    out.bold = fg >= 8;
  }
  return out;
}

}  // namespace quillory
