// STRIPC: its stock rows, outline, main lines on rows 5 to 11, the prompt
// and the wide last line on row 14 with its own Home and help rules.
#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

// Code 16 is a control code with no printable ASCII form, so the tests read its cell from the
// screen and compare the byte itself.
const char Marker = '\x10';
const std::string Prompt = " ENTER LAST LINE BELOW.";

// Gives all seven lines a text of their own, OLD1 to OLD7, so that a line the keys never reached
// can be told from one that was typed over. Runs that begin at OpenLabelScreen take their height
// and width codes from here.
LabelDesign design(const char* height, const char* last = "LAST") {
  LabelDesign d(7);
  for (int n = 1; n <= 7; ++n) fieldOf(d, DesignField::textLine(n)) = "OLD" + std::to_string(n);
  d.lastLine = last;
  d.heightCode = height;
  d.widthCode = "23";
  return d;
}

TEST(StripcStock, WidthCodeIsSetAtOnceEvenWhenRefused) {
  ProgramRun refused(stripcProfile());
  refused.run("{Enter}{Left}{Enter}n");
  EXPECT_EQ(refused.session->design.widthCode, "23");
  EXPECT_EQ(refused.session->design.heightCode, "3");
  ProgramRun r(stripcProfile());
  r.run("{Enter}");
  EXPECT_EQ(r.session->design.widthCode, "23");
  EXPECT_EQ(r.text(15, 4, 24), "PRESET LABEL WIDTH      ");
  EXPECT_EQ(r.text(15, 30, 6), "  5   ");
  EXPECT_EQ(r.text(19, 4, 24), "ENTER LABEL HEIGHT      ");
  // Three steps to the right end on code 1 again, while the single step to the left above ended on
  // 3: the choice of height wraps both ways.
  ProgramRun wrap(stripcProfile());
  wrap.run("{Enter}{Right}{Right}{Right}{Enter}y");
  EXPECT_EQ(wrap.session->design.heightCode, "1");
  EXPECT_TRUE(wrap.sent("~X:S=150/"));
}

TEST(StripcEntry, LayoutAndOrderForEachHeight) {
  struct Case {
    const char* height;
    int mainLines;
    int promptRow;
    bool promptMarker;
    int outlineRow;
  };
  // Main lines start on row 5, so the prompt row is 5 plus their number: 6, 9 and 12. The outline,
  // where there is one, comes a row below that, and 0 skips its check. The unknown height x must
  // give the layout of 3.
  for (auto c : {Case{"1", 1, 6, false, 7}, Case{"2", 4, 9, true, 10}, Case{"3", 7, 12, true, 0},
                 Case{"x", 7, 12, true, 0}}) {
    ProgramRun r(stripcProfile());
    std::string keys;
    for (int n = 1; n <= c.mainLines; ++n) keys += "M" + std::to_string(n) + "{Enter}";
    r.runFrom(Next::to(Step::OpenLabelScreen), design(c.height), keys + "WIDE LAST{Enter}");
    SCOPED_TRACE(c.height);
    // Lines beyond those of the height must come through untouched: with height 2, M1 to M4 are
    // followed by OLD5, OLD6 and OLD7.
    for (int n = 1; n <= 7; ++n)
      EXPECT_EQ(r.line(n), n <= c.mainLines ? "M" + std::to_string(n) : "OLD" + std::to_string(n));
    EXPECT_EQ(r.session->design.lastLine, "WIDE LAST");
    EXPECT_EQ(r.text(c.promptRow, 20, static_cast<int>(Prompt.size())), Prompt);
    EXPECT_EQ(r.text(c.promptRow, 17, 1)[0] == Marker, c.promptMarker);
    if (c.outlineRow) {
      EXPECT_EQ(r.text(c.outlineRow, 17, 1)[0], Marker);
      // The bar covers the 25 cells of columns 19 to 43; the cell at column 44 must differ, or the
      // bar is too long.
      EXPECT_EQ(r.text(c.outlineRow, 19, 25), std::string(25, '\xDF'));
      EXPECT_NE(r.text(c.outlineRow, 44, 1)[0], '\xDF');
    }
    EXPECT_EQ(r.text(5, 17, 1)[0], Marker);
    EXPECT_EQ(r.text(1, 30, 23), " DATA FILES - C:LABELS\\");
    EXPECT_EQ(r.t.commands.back(), "~X:S=350B,(1,49),(6,80),(15,25)/");
  }
}

TEST(StripcEntry, EmptyLastLineIsBlankedAndAFilledOneStaysVisible) {
  ProgramRun r(stripcProfile());
  LabelDesign d = design("1", "");
  // The row is filled with # before the run, so the blanks read back afterwards can only come from
  // the run itself.
  r.t.console.writeAt(14, 4, std::string(75, '#'));
  r.runFrom(Next::to(Step::OpenLabelScreen), d, "{Enter}");
  EXPECT_EQ(r.text(14, 4, 75), std::string(75, ' '));
  ProgramRun keep(stripcProfile());
  keep.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Enter}");
  EXPECT_EQ(keep.text(14, 4, 5), "LAST ");
  EXPECT_EQ(keep.cursor(), std::pair(14, 4)) << "the last line open";
}

TEST(StripcEntry, HomeAndHelpOnTheLastLine) {
  ProgramRun home(stripcProfile());
  // With one main line, the first Enter leaves it and opens the last line, so Home acts there: the
  // last line is emptied and OLD1 stays.
  home.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Enter}{Home}");
  EXPECT_EQ(home.session->design.lastLine, "");
  EXPECT_EQ(home.session->design.lines[0], "OLD1");
  EXPECT_EQ(home.text(14, 4, 75), std::string(75, ' '))
      << "dots, then blanked as an empty last line";
  ProgramRun help(stripcProfile());
  help.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Enter}{AltH}{Esc}");
  EXPECT_EQ(help.text(14, 4, 5), "LAST.");
  EXPECT_EQ(help.t.commands.back(), "~X:S=#1/");
  EXPECT_EQ(help.cursor(), std::pair(14, 4)) << "the last line open again";
  ProgramRun line7(stripcProfile());
  line7.runFrom(Next::to(Step::OpenLabelScreen), design("3"), enters(6) + "{Home}");
  EXPECT_EQ(line7.session->design.lines[6], "");
  EXPECT_EQ(line7.session->design.lastLine, "LAST");
  EXPECT_EQ(line7.cursor(), std::pair(11, 20)) << "line 7 open again";
}

TEST(StripcEntry, AltHFillsTheWideFieldAndDelEmptiesEverything) {
  ProgramRun r(stripcProfile());
  r.runFrom(Next::to(Step::OpenLabelScreen), design("1"), "{Enter}{AltH}{Esc}");
  // The field is 75 wide: the 4 characters of LAST and 71 dots.
  EXPECT_EQ(r.text(14, 4, 75), "LAST" + std::string(71, '.'));
  ProgramRun del(stripcProfile());
  del.runFrom(Next::to(Step::OpenLabelScreen), design("2"), "{Enter}{Del}");
  // Height 2 shows four main lines, yet Del must empty all seven, those off the screen included.
  for (auto& l : del.session->design.lines) EXPECT_EQ(l, "");
  EXPECT_EQ(del.session->design.lastLine, "");
  ProgramRun end(stripcProfile());
  // Four Enters pass the four main lines, so End is pressed on the last line, which it empties.
  end.runFrom(Next::to(Step::OpenLabelScreen), design("2"), enters(4) + "{End}");
  EXPECT_EQ(end.session->design.lastLine, "");
  EXPECT_EQ(end.t.commands.back(), "~X:S=50FORMAT/");
}

TEST(StripcEntry, EnterAloneKeepsEveryLineAndNoPausesASecond) {
  ProgramRun r(stripcProfile());
  // Five Enters keep the four main lines and the last line, and the n answers what follows. The
  // result is compared with a fresh design, so a change to any of the seven lines shows.
  r.runFrom(Next::to(Step::OpenLabelScreen), design("2"), enters(5) + "n");
  auto d = design("2");
  EXPECT_EQ(r.session->design.lines, d.lines);
  EXPECT_EQ(r.session->design.lastLine, "LAST");
  EXPECT_EQ(r.t.clock.pauses, (std::vector<std::int64_t>{1000, 1000, 1000}));
}

TEST(StripcEntry, LastLineHoldsSeventyFiveCharacters) {
  ProgramRun r(stripcProfile());
  std::string wide(75, 'W');
  // The last line starts empty, so the 75 typed characters fill it exactly. The X after them must
  // be dropped with a single tone, and Enter still accepts the line.
  r.runFrom(Next::to(Step::OpenLabelScreen), design("1", ""), "{Enter}" + wide + "X{Enter}");
  EXPECT_EQ(r.session->design.lastLine, wide);
  EXPECT_EQ(r.t.tone.log.size(), 1u);
}

}  // namespace
}  // namespace quillory::testing
