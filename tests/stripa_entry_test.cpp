// STRIPA: the stock menus, the outline, and text entry with its review and
// help, driven from the menu bar as a user would.
#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

// Keys from the menu bar to an accepted stock: width item w, height item h (1-based).
std::string chooseStock(int w, int h) {
  // The highlight starts on the first item of each row, so item 1 needs no move. chooseStock(1, 3)
  // gives Enter, Enter, Right, Right, Enter, y: the menu bar, the first width, two steps to the
  // third height, and the confirmation.
  std::string k = "{Enter}";
  for (int i = 1; i < w; ++i) k += "{Right}";
  k += "{Enter}";
  for (int i = 1; i < h; ++i) k += "{Right}";
  return k + "{Enter}y";
}

// Stands in column 17 before a text line; line n is on screen row n + 2.
const char Marker = '\x10';

TEST(StripaStock, MenuRowsWrapAndKeepTheirHighlight) {
  struct Case {
    const char* keys;
    int row;
    int highlightedCol;
    const char* highlightedText;
  };
  // Left from the first item, at column 30, wraps to the last one at column 68, and Right wraps
  // back. In the third case one Right reaches column 39 and the four keys after it change nothing.
  for (auto c :
       {Case{"{Enter}{Left}", 15, 68, "   5   "}, Case{"{Enter}{Left}{Right}", 15, 30, "2 1/2 "},
        Case{"{Enter}{Right}{Up}{Down}{Esc}x", 15, 39, "   3   "},
        Case{"{Enter}{Enter}{Left}", 19, 68, "1 15/16"},
        Case{"{Enter}{Enter}{Left}{Right}", 19, 30, " 5/16 "}}) {
    ProgramRun r;
    r.run(c.keys);
    EXPECT_EQ(r.text(c.row, c.highlightedCol, static_cast<int>(strlen(c.highlightedText))),
              c.highlightedText)
        << c.keys;
    EXPECT_EQ(r.colours(c.row, c.highlightedCol), (Colours{0, 15})) << c.keys;
    EXPECT_TRUE(r.t.tone.log.empty());
  }
  ProgramRun r;
  r.run("{Enter}{Enter}{Right}");
  EXPECT_EQ(r.text(19, 30, 6), " 5/16 ");
  EXPECT_EQ(r.colours(19, 30), (Colours{15, 4})) << "the item left behind is drawn in white on red";
  EXPECT_EQ(r.text(19, 4, 24), "ENTER LABEL HEIGHT      ");
  EXPECT_EQ(r.colours(15, 30), (Colours{0, 15})) << "the chosen width keeps its highlight";
}

TEST(StripaStock, ConfirmationAcceptsYAndRefusesNButKeepsTheCodes) {
  ProgramRun r;
  // Two Rights pick the third width, code 33, and one Right the second height, code 2. The
  // confirmation passes over x, Esc and Enter and waits for N. Refusing leads back to the menu bar
  // but leaves both codes in the design.
  r.run("{Enter}{Right}{Right}{Enter}{Right}{Enter}x{Esc}{Enter}N");
  EXPECT_TRUE(r.sent("~X:S=MISC,(9,1),(16,40),(3,20)/"));
  EXPECT_EQ(r.countSent("~X:S=10FORMAT/"), 2u);
  EXPECT_EQ(r.session->design.widthCode, "33");
  EXPECT_EQ(r.session->design.heightCode, "2");
  ProgramRun y;
  y.run(chooseStock(1, 1));
  EXPECT_TRUE(y.sent("~X:S=100/"));
  EXPECT_EQ(y.t.clock.pauses, (std::vector<std::int64_t>{1000}));
}

// Expected picture for one pair of codes. The rows and columns hang together: the bottom edge lies
// one row under the last marker, and the right edge stands in the column just after the bottom
// edge, so 25 cells from column 19 put it at column 44.
struct OutlineCase {
  const char* width;
  const char* height;
  int markerRow;
  int bottomRow;  // 0: none
  int edgeCells;  // cells of the bottom edge from column 19
  int rightCol;   // 0: none
  Colours line1Marker;
};

TEST(StripaOutline, GeometryForWidthsAndHeightsAndCodesFromAFile) {
  const OutlineCase cases[] = {
      {"23", "1", 3, 4, 25, 44, {15, 1}},   {"48", "5", 13, 0, 0, 0, {0, 1}},
      {"28", "2", 4, 5, 30, 49, {15, 1}},   {"33", "3", 7, 8, 35, 54, {15, 1}},
      {"38", "4", 10, 11, 40, 59, {15, 1}}, {"48", "4", 10, 11, 50, 0, {0, 1}},
      {"", "", 13, 0, 0, 0, {0, 1}},        {"99", "7", 13, 0, 0, 0, {0, 1}},
      {"23", "", 13, 0, 0, 44, {15, 1}},
  };
  for (auto& c : cases) {
    ProgramRun r;
    LabelDesign d(12);
    d.widthCode = c.width;
    d.heightCode = c.height;
    // Starting at this step skips the menus, so codes that no menu offers, such as 99 and 7, can
    // be put in as if loaded.
    r.runFrom(Next::to(Step::OpenLabelScreen), d, "");
    SCOPED_TRACE(std::string(c.width) + "/" + c.height);
    EXPECT_EQ(r.text(c.markerRow, 17, 1)[0], Marker);
    if (c.bottomRow) {
      EXPECT_EQ(r.text(c.bottomRow, 19, c.edgeCells),
                std::string(static_cast<std::size_t>(c.edgeCells), '\xDF'));
      // The cell after the last one must differ, or an edge drawn too long would pass.
      EXPECT_NE(r.text(c.bottomRow, 19 + c.edgeCells, 1)[0], '\xDF');
    }
    for (int row = 3; row <= 25; ++row) {
      // The right edge runs from row 3 down to the last marker's row. Rows below that are checked
      // for its absence.
      bool edge = c.rightCol && row <= c.markerRow;
      if (c.rightCol) {
        EXPECT_EQ(r.text(row, c.rightCol, 1)[0] == '\xDD', edge) << "row " << row;
      }
      if (edge) {
        EXPECT_EQ(r.colours(row, c.rightCol), (Colours{15, 1}));
      }
    }
    EXPECT_EQ(r.text(3, 17, 1)[0], Marker);
    EXPECT_EQ(r.colours(3, 17), c.line1Marker);
    // No backslash follows the colon on this screen, unlike the data line of the menu bar.
    EXPECT_EQ(r.text(1, 30, 23), " DATA FILES - C:LABELS\\");
    EXPECT_EQ(r.colours(1, 30), (Colours{15, 1}));
  }
}

TEST(StripaEntry, EachHeightTypesItsLinesThenReviews) {
  struct Case {
    int heightItem;
    int lines;
  };
  // Height items 1 to 5 take 1, 2, 5, 8 and 11 lines. Enter on the last of them opens the review,
  // and the lines beyond stay empty.
  for (auto c : {Case{1, 1}, Case{2, 2}, Case{3, 5}, Case{4, 8}, Case{5, 11}}) {
    ProgramRun r;
    std::string keys = chooseStock(1, c.heightItem);
    for (int n = 1; n <= c.lines; ++n) keys += "L" + std::to_string(n) + "{Enter}";
    r.run(keys);
    EXPECT_TRUE(r.sent("~X:S=350B,(1,49),(6,80),(15,25)/")) << c.lines;
    for (int n = 1; n <= 12; ++n)
      EXPECT_EQ(r.line(n), n <= c.lines ? "L" + std::to_string(n) : "") << n;
    for (int n = 2; n <= c.lines; ++n) EXPECT_EQ(r.text(n + 2, 17, 1)[0], Marker) << n;
  }
}

// Every line has its own text, so a lost or shifted line shows up. The reserved text is there to
// prove that the command keys leave it alone.
LabelDesign loadedDesign(const char* height = "5") {
  LabelDesign d(12);
  for (int n = 1; n <= 12; ++n) fieldOf(d, DesignField::textLine(n)) = "OLD" + std::to_string(n);
  d.heightCode = height;
  d.widthCode = "23";
  d.reservedText = "R";
  return d;
}

TEST(StripaEntry, EnterAloneKeepsEveryLoadedLine) {
  ProgramRun r;
  r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), enters(11));
  EXPECT_TRUE(r.sent("~X:S=350B,(1,49),(6,80),(15,25)/"));
  EXPECT_EQ(r.session->design.lines, loadedDesign().lines);
  EXPECT_EQ(r.text(14, 20, 5), "OLD12") << "line 12 shows on row 14 for height 5";
}

TEST(StripaEntry, LandingsOfTheCommandKeys) {
  struct Case {
    const char* keys;
    const char* expectCommand;  // last command sent
    int line;                   // a line to check
    const char* lineText;
  };
  const Case cases[] = {
      {"{Enter}{Enter}{Enter}{Home}", "~X:S=100/", 4, ""},
      // Ins and Esc keep the line being typed, as Enter does; with nothing
      // typed the line keeps its text. Home drops what was typed.
      {"{Enter}{Enter}XYZ{Ins}", "~X:S=350B,(1,49),(6,80),(15,25)/", 3, "XYZ"},
      {"{Enter}{Enter}{Ins}", "~X:S=350B,(1,49),(6,80),(15,25)/", 3, "OLD3"},
      {"{Enter}{Enter}XYZ{Home}", "~X:S=100/", 3, ""},
      {"A{Enter}B{Del}", "~X:S=100/", 1, ""},
      {"A{Enter}B{End}", "~X:S=10FORMAT/", 1, ""},
      {"A{Enter}B  {Esc}", "~X:S=10FORMAT/", 2, "B"},
      {"A{Enter}{Esc}", "~X:S=10FORMAT/", 2, "OLD2"},
  };
  for (auto& c : cases) {
    ProgramRun r;
    r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), c.keys);
    EXPECT_EQ(r.t.commands.back(), c.expectCommand) << c.keys;
    EXPECT_EQ(r.line(c.line), c.lineText) << c.keys;
    EXPECT_EQ(r.session->design.heightCode, "5");
    EXPECT_EQ(r.session->design.reservedText, "R");
  }
  ProgramRun del;
  del.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), "{Del}");
  for (auto& l : del.session->design.lines) EXPECT_EQ(l, "");
  // One pause of 1000 for the first label screen and one for the screen that Del opens again.
  EXPECT_EQ(del.t.clock.pauses, (std::vector<std::int64_t>{1000, 1000}));
}

TEST(StripaEntry, WhatInsLeavesForTheReviewIsWhatPrints) {
  ProgramRun r;
  r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), "{Enter}{Enter}XYZ{Ins}Y1{Enter}");
  ASSERT_EQ(r.t.printer.jobs.size(), 1u);
  EXPECT_NE(r.t.printer.jobs[0].find("XYZ"), std::string::npos);
  EXPECT_EQ(r.t.printer.jobs[0].find("OLD3"), std::string::npos);
}

TEST(StripaEntry, HomeEmptiesOneLineAndReopensIt) {
  ProgramRun r;
  r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), "{Enter}{Enter}{Enter}{Home}");
  EXPECT_EQ(r.cursor(), std::pair(6, 20)) << "line 4 open again";
  EXPECT_EQ(r.session->design.lines[3], "");
  EXPECT_EQ(r.session->design.lines[4], "OLD5");
  // Width 23 gives an entry field of 23 dots; with the line emptied, all of them show.
  EXPECT_EQ(r.text(6, 20, 23), std::string(23, '.'));
}

TEST(StripaEntry, HelpShowsThePageAndReturnsToTheLineOrTheReview) {
  ProgramRun r;
  r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), enters(9) + "{AltH}x{Enter}{Esc}");
  EXPECT_TRUE(r.sent("~X:S=HELP1/"));
  EXPECT_EQ(r.t.commands.back(), "~X:S=#1/");
  EXPECT_EQ(r.cursor(), std::pair(12, 20)) << "line 10 open again";
  EXPECT_EQ(r.text(12, 20, 23), "OLD10" + std::string(18, '.')) << "the text again over the dots";
  ProgramRun last;
  last.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign(), enters(10) + "{AltH}{Esc}");
  EXPECT_EQ(last.t.commands.back(), "~X:S=350B,(1,49),(6,80),(15,25)/");
}

TEST(StripaReview, NoKeepsTheLinesWrongKeysToneAndYesPrints) {
  ProgramRun r;
  r.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign("1"), "NEW{Enter}xz{F1}n");
  // Each of x, z and F1 sounds one tone and leaves the review waiting.
  EXPECT_EQ(r.t.tone.log, (std::vector<ToneEvent>{{40, 20}, {40, 20}, {40, 20}}));
  // The 500 in the middle belongs to the refusal with n; the 1000 on either side goes with a
  // showing of the label screen.
  EXPECT_EQ(r.t.clock.pauses, (std::vector<std::int64_t>{1000, 500, 1000}));
  EXPECT_EQ(r.text(3, 20, 3), "NEW");
  EXPECT_EQ(r.session->design.lines[0], "NEW");
  EXPECT_EQ(r.t.commands.back(), "~X:S=100/");
  ProgramRun y;
  y.runFrom(Next::to(Step::OpenLabelScreen), loadedDesign("1"), "{Enter}y");
  EXPECT_EQ(y.session->design.lines[0], "OLD1");
  EXPECT_NE(y.t.commands.back(), "~X:S=350B,(1,49),(6,80),(15,25)/") << "Y leaves the review";
}

}  // namespace
}  // namespace quillory::testing
