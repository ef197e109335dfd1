// STRIPB: its stock rows, outline, the 15-line layout with the tallest
// label skipping lines 3 and 4, the copy of line 1 into line 7, and the
// landings that differ from STRIPA.
#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

const char Marker = '\x10';

// There is one Enter fewer than in STRIPA before the height row, because the label length is
// preset and not chosen. Item 5 gives Enter, four Rights, Enter and y.
std::string chooseHeight(int item) {
  std::string k = "{Enter}";
  for (int i = 1; i < item; ++i) k += "{Right}";
  return k + "{Enter}y";
}

// The width code stays empty, as it does after a choice from STRIPB's own menu.
LabelDesign design(const char* height) {
  LabelDesign d(15);
  for (int n = 1; n <= 15; ++n) fieldOf(d, DesignField::textLine(n)) = "OLD" + std::to_string(n);
  d.heightCode = height;
  return d;
}

TEST(StripbStock, PresetLengthRowAndHeightMenu) {
  ProgramRun r(stripbProfile());
  // Left already moves in the height row, from the first item to the last, while the preset length
  // keeps its highlight.
  r.run("{Enter}{Left}");
  EXPECT_EQ(r.text(15, 4, 24), "PRESET LABEL LENGTH     ");
  EXPECT_EQ(r.text(15, 30, 6), "2 3/4 ");
  EXPECT_EQ(r.colours(15, 30), (Colours{0, 15}));
  EXPECT_EQ(r.text(19, 4, 24), "ENTER LABEL HEIGHT+SPACE");
  EXPECT_EQ(r.text(19, 68, 7), "   3   ");
  EXPECT_EQ(r.colours(19, 68), (Colours{0, 15}));
  ProgramRun wrap(stripbProfile());
  // Left and Right together return to item 1. The code is stored although n refuses the stock.
  wrap.run("{Enter}{Left}{Right}{Enter}n");
  EXPECT_EQ(wrap.session->design.heightCode, "1");
  ProgramRun tallest(stripbProfile());
  tallest.run(chooseHeight(5));
  // The fifth item stores code 6, not 5, and 6 is the code that brings up the screen 135A.
  EXPECT_EQ(tallest.session->design.heightCode, "6");
  EXPECT_TRUE(tallest.sent("~X:S=135A/"));
  EXPECT_EQ(tallest.session->design.widthCode, "");
}

TEST(StripbOutline, MarkerAndBottomEdgeForEachHeight) {
  struct Case {
    const char* height;
    int markerRow;
    int bottomRow;
    const char* screen;
  };
  for (auto c :
       {Case{"1", 4, 5, "~X:S=135/"}, Case{"2", 7, 8, "~X:S=135/"}, Case{"3", 10, 11, "~X:S=135/"},
        Case{"4", 13, 14, "~X:S=135/"}, Case{"6", 17, 0, "~X:S=135A/"},
        Case{"5", 17, 0, "~X:S=135/"}, Case{"", 17, 0, "~X:S=135/"}}) {
    ProgramRun r(stripbProfile());
    r.runFrom(Next::to(Step::OpenLabelScreen), design(c.height), "");
    SCOPED_TRACE(c.height);
    EXPECT_TRUE(r.sent(c.screen));
    EXPECT_EQ(r.text(c.markerRow, 17, 1)[0], Marker);
    if (c.bottomRow) {
      EXPECT_EQ(r.text(c.bottomRow, 19, 27), std::string(27, '\xDF'));
      // The edge fills columns 19 to 45 and must stop there.
      EXPECT_NE(r.text(c.bottomRow, 46, 1)[0], '\xDF');
    }
    EXPECT_EQ(r.colours(3, 17), (Colours{0, 1}))
        << "no right edge: line 1's marker in black on blue";
  }
}

TEST(StripbEntry, EntryOrderForEachHeight) {
  struct Case {
    const char* height;
    std::vector<int> lines;
  };
  const Case cases[] = {{"1", {1, 2}},
                        {"2", {1, 2, 3, 4, 5}},
                        {"4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                        {"6", {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                        {"9", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}};
  for (auto& c : cases) {
    ProgramRun r(stripbProfile());
    std::string keys;
    for (int n : c.lines) keys += "N" + std::to_string(n) + "{Enter}";
    LabelDesign d(15);
    d.heightCode = c.height;
    r.runFrom(Next::to(Step::OpenLabelScreen), d, keys);
    SCOPED_TRACE(c.height);
    EXPECT_EQ(r.t.commands.back(), "~X:S=350B,(1,49),(6,80),(18,16)/");
    for (int n = 1; n <= 15; ++n) {
      bool typed = std::find(c.lines.begin(), c.lines.end(), n) != c.lines.end();
      std::string want = typed ? "N" + std::to_string(n) : "";
      if (std::string(c.height) == "6" && n == 7) want = "N7";
      EXPECT_EQ(r.line(n), want) << n;
    }
  }
}

TEST(StripbEntry, TallestLabelEmptiesLines3And4AndCopiesLine1IntoLine7) {
  ProgramRun r(stripbProfile());
  r.runFrom(Next::to(Step::OpenLabelScreen), design("6"), "FIRST{Enter}{Enter}");
  EXPECT_EQ(r.session->design.lines[2], "");
  EXPECT_EQ(r.session->design.lines[3], "");
  // Rows 5 and 6 show the label screen's own picture, no label text.
  EXPECT_EQ(r.text(5, 20, 25).find("OLD"), std::string::npos);
  EXPECT_EQ(r.text(6, 20, 25).find("OLD"), std::string::npos);
  EXPECT_EQ(r.session->design.lines[6], "FIRST");
  EXPECT_EQ(r.session->design.lines[4], "OLD5") << "line 5 is not changed by the copy";
  EXPECT_EQ(r.text(9, 20, 6), "FIRST ") << "the copy shows where line 7 lives";
  EXPECT_EQ(r.text(7, 20, 4), "OLD5");
  EXPECT_EQ(r.cursor(), std::pair(7, 20)) << "line 5 open";
  // Line 7 keeps the copy unless a new text is typed for it.
  ProgramRun keep(stripbProfile());
  keep.runFrom(Next::to(Step::OpenLabelScreen), design("6"),
               "A{Enter}{Enter}{Enter}{Enter}{Enter}{Ins}");
  EXPECT_EQ(keep.session->design.lines[6], "A");
}

// A copy shorter than the old line 7 leaves nothing of it on row 9: the row
// shows what the label screen shows for that line 7 when drawn afresh.
TEST(StripbEntry, TheCopyOfLine1ReplacesAllOfTheOldLine7OnTheScreen) {
  LabelDesign d = design("6");
  // Five letters against the three of ONE, so a copy drawn without clearing the field would leave
  // "EN" behind it.
  d.lines[6] = "SEVEN";
  ProgramRun typed(stripbProfile());
  typed.runFrom(Next::to(Step::OpenLabelScreen), d, "ONE{Enter}{Enter}");
  ASSERT_EQ(typed.session->design.lines[6], "ONE");

  d.lines[0] = d.lines[6] = "ONE";
  ProgramRun fresh(stripbProfile());
  fresh.runFrom(Next::to(Step::OpenLabelScreen), d, "");
  EXPECT_EQ(typed.text(9, 1, 80), fresh.text(9, 1, 80));
  for (int col = 20; col < 45; ++col)
    EXPECT_EQ(typed.colours(9, col), fresh.colours(9, col)) << col;
}

TEST(StripbEntry, HomeAndHelpOnLine15ReopenLine15AndNoLineLeadsToTheReview) {
  const std::string to15 = enters(12);
  ProgramRun home(stripbProfile());
  home.runFrom(Next::to(Step::OpenLabelScreen), design("6"), to15 + "{Home}");
  EXPECT_EQ(home.session->design.lines[14], "");
  EXPECT_EQ(home.session->design.lines[13], "OLD14");
  EXPECT_EQ(home.cursor(), std::pair(17, 20)) << "line 15 open again";
  for (const char* height : {"6", "4"}) {
    ProgramRun help(stripbProfile());
    std::string keys = std::string(height) == "6" ? to15 : enters(10);
    help.runFrom(Next::to(Step::OpenLabelScreen), design(height), keys + "{AltH}{Esc}");
    int line = std::string(height) == "6" ? 15 : 11;
    EXPECT_EQ(help.cursor(), std::pair(line + 2, 20)) << height;
    // The dot after the text shows that the line is open for typing again, with its old text laid
    // over the dots.
    EXPECT_EQ(help.text(line + 2, 20, 6), "OLD" + std::to_string(line) + ".") << height;
    EXPECT_EQ(help.t.commands.back(), "~X:S=#1/") << "help reopens the line, never the review";
  }
}

TEST(StripbEntry, DelAndEndEmptyAll15LinesAndNoPausesBeforeTheScreenAgain) {
  ProgramRun del(stripbProfile());
  del.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Del}");
  // Del empties lines outside the chosen height too: height 1 types only two, but all 15 must be
  // blank, while the height code stays.
  for (auto& l : del.session->design.lines) EXPECT_EQ(l, "");
  EXPECT_EQ(del.session->design.heightCode, "1");
  ProgramRun refuse(stripbProfile());
  refuse.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Enter}{Enter}n");
  // Only the two label screens pause. STRIPA has a further 500 between them after n.
  EXPECT_EQ(refuse.t.clock.pauses, (std::vector<std::int64_t>{1000, 1000}));
}

}  // namespace
}  // namespace quillory::testing
