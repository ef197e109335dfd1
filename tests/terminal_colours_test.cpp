// The PC colours on terminals of 16 or more, 8 and no colours.
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(TerminalColours, PcColoursOnEachKindOfTerminal) {
  struct Row {
    int fg, bg, colours;
    TerminalColours want;
  };
  const Row rows[] = {
      // PC order (blue 1, red 4, brown 6) onto terminfo order (red 1, yellow 3, blue 4).
      {7, 0, 256, {7, 0, false, false}},
      {1, 4, 256, {4, 1, false, false}},
      {6, 3, 16, {3, 6, false, false}},
      {15, 4, 256, {15, 1, false, false}},
      {14, 9, 16, {11, 12, false, false}},
      {8, 0, 16, {8, 0, false, false}},
      // Eight colours: bright foregrounds bold, backgrounds folded.
      {15, 4, 8, {7, 1, true, false}},
      {0, 15, 8, {0, 7, false, false}},
      {9, 12, 8, {4, 1, true, false}},
      // No colours: light backgrounds in reverse video, bright text bold.
      {0, 15, 0, {7, 0, false, true}},
      {15, 4, 0, {7, 0, true, false}},
      {7, 0, 0, {7, 0, false, false}},
  };
  for (const Row& r : rows) {
    Colours pc{static_cast<std::uint8_t>(r.fg), static_cast<std::uint8_t>(r.bg)};
    EXPECT_EQ(terminalColours(pc, r.colours), r.want) << r.fg << "," << r.bg << " on " << r.colours;
  }
}

}  // namespace
}  // namespace quillory
