// The screen model: writing, line ends, wrapping, scrolling and the band.
#include "platform/screen_model.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(ScreenModel, WritesAtTheCursorInTheColoursInForce) {
  ScreenModel s;
  s.setColours(15, 4);
  s.moveCursor(12, 4);
  s.write("AB");
  EXPECT_EQ(s.text(12, 4, 2), "AB");
  EXPECT_EQ(s.cell(12, 5).colours, (Colours{15, 4}));
  EXPECT_EQ(s.cursorRow(), 12);
  // A write leaves the cursor just after its last character: column 4 and two characters give 6.
  EXPECT_EQ(s.cursorCol(), 6);
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 13);
  EXPECT_EQ(s.cursorCol(), 1);
}

TEST(ScreenModel, TextPastColumn80ContinuesOnTheNextRow) {
  ScreenModel s;
  s.moveCursor(3, 79);
  s.write("XYZ");
  EXPECT_EQ(s.text(3, 79, 2), "XY");
  EXPECT_EQ(s.text(4, 1, 1), "Z");
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorCol(), 2);
}

// The 80th character already uses up row 5, so the line end must lead to row 6 and not on to row
// 7.
TEST(ScreenModel, LineEndAfterAFullRowAddsNoBlankRow) {
  ScreenModel s;
  s.moveCursor(5, 1);
  s.write(std::string(80, 'x'));
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 6);
  s.write("y");
  EXPECT_EQ(s.text(6, 1, 1), "y");
}

TEST(ScreenModel, LineEndOnTheLastRowScrollsTheScreenUp) {
  ScreenModel s;
  s.moveCursor(1, 1);
  s.write("top");
  s.moveCursor(25, 1);
  s.write("bottom");
  s.lineEnd();
  EXPECT_EQ(s.text(24, 1, 6), "bottom");
  // Row 1 now shows what was in row 2, which was blank; "top" is gone.
  EXPECT_EQ(s.text(1, 1, 3), "   ");
  EXPECT_EQ(s.cursorRow(), 25);
}

TEST(ScreenModel, ScrollBandConfinesScrollingAndClear) {
  ScreenModel s;
  s.moveCursor(2, 1);
  s.write("above");
  s.moveCursor(19, 1);
  s.write("below");
  s.setScrollBand(3, 18);
  s.setColours(14, 0);
  s.clear();
  EXPECT_EQ(s.cursorRow(), 3);
  for (int i = 0; i < 20; ++i) {
    s.write("line " + std::to_string(i));
    s.lineEnd();
  }
  EXPECT_EQ(s.text(2, 1, 5), "above");
  EXPECT_EQ(s.text(19, 1, 5), "below");
  EXPECT_EQ(s.text(17, 1, 7), "line 19");
  EXPECT_EQ(s.cursorRow(), 18);
  s.resetScrollBand();
  EXPECT_EQ(s.bandTop(), 1);
  EXPECT_EQ(s.bandBottom(), 25);
}

TEST(ScreenModel, ClearFillsInTheColoursInForce) {
  ScreenModel s;
  s.write("junk");
  s.setColours(15, 1);
  s.clear();
  // The two opposite corners stand for the whole screen; the first also had a letter of "junk" to
  // lose.
  EXPECT_EQ(s.cell(1, 1), (Cell{' ', {15, 1}}));
  EXPECT_EQ(s.cell(25, 80), (Cell{' ', {15, 1}}));
}

}  // namespace
}  // namespace quillory
