// A program that exists only here: its entry, as programs.list would give
// it, and its profile, run by the unchanged core from the menu bar through
// stock, entry, review and a print job, then saved to its own file type and
// loaded again; and the menu program and the help texts with it as the
// fourth program of the list. Whatever a program is, it is its entry and its
// profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "core/print_layout.h"
#include "label/label_menu.h"
#include "platform/help_text.h"
#include "programs/program_list.h"
#include "tests/support/control_strings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

constexpr ProgramEntry StripT{
    .name = "STRIPT",
    .folder = "stript",
    .fileType = ".LBT",
    .menuText = "LABELS FOR THE TESTS",
    .manPage = "stript.1",
    .summary = "Lay out and print the labels of the tests.\n",
};

// The list of programs with STRIPT after the others.
ProgramList withStripT() {
  static const std::vector<const ProgramEntry*> list = [] {
    std::vector<const ProgramEntry*> l(programList().begin(), programList().end());
    l.push_back(&StripT);
    return l;
  }();
  return list;
}

const ProgramProfile& stripTest() {
  using F = DesignField;
  static const ProgramProfile p{
      .name = StripT.name,
      .fileType = StripT.fileType,
      .refusalColumn = 10,
      .records = recordsWithLines(3, {F::width(), F::height()}),
      .widthMenu =
          StockMenu{
              .title = "WIDTH", .row = 15, .items = {{"NARROW", 30, "10"}, {"WIDE  ", 40, "20"}}},
      .heightMenu = {.title = "HEIGHT",
                     .row = 19,
                     .items = {{"SHORT", 30, "S"}, {"TALL ", 40, "T"}}},
      .widths = {.rows = {{.code = "10", .chars = 10, .rightEdgeCol = 31},
                          {.code = "20", .chars = 20, .rightEdgeCol = 0}},
                 .otherRow = 0},
      .heights =
          {{.code = "S", .lines = 2, .markerRow = 6, .bottomEdgeRow = 7, .blankLinesAfter = 1},
           {.code = "T", .lines = 3, .markerRow = 7, .bottomEdgeRow = 0, .blankLinesAfter = 0}},
      .otherHeightRow = 1,
      .textLines = {.firstRow = 5, .col = 20},
      .review = {.command = ScreenCommand::part("350B", {1, 49}, {6, 80}, {15, 25}),
                 .refusalPauseMs = 0},
      .print = {.jobStart = {print::text("<JOB>")},
                .labelStart = {print::Boundary},
                .beforeEachLine = {print::text("> ")},
                .labelEnd = {print::text("<END>"), print::CrLf},
                .jobEnd = {print::LineCode, print::text("<EOJ>")}},
      // Screens of the stored library, borrowed: a new program would bring its own.
      .screens = {.menu = ScreenCommand::whole("10FORMAT"),
                  .label = ScreenCommand::whole("100"),
                  .labelLineEnd = LineEnd::Yes,
                  .save = ScreenCommand::whole("SAVE100"),
                  .load = ScreenCommand::whole("LOAD100"),
                  .loadStrip = ScreenCommand::part("LOAD100", {3, 73}, {18, 80}, {3, 73})},
  };
  return p;
}

const char Marker = '\x10';

TEST(FourthProgram, DesignsAndPrintsFromItsProfileAlone) {
  ProgramRun r(stripTest());
  r.block = withControlStrings();
  // New label: the wide width, the short height, two lines typed, the
  // review accepted, two copies.
  r.run(
      "{Enter}{Right}{Enter}{Enter}y"
      "ONE{Enter}TWO-IS-MORE-THAN-TWENTY{Enter}"
      "Y"
      "2{Enter}");
  EXPECT_TRUE(r.scriptEnded);
  const LabelDesign& d = r.session->design;
  EXPECT_EQ(d.widthCode, "20");
  EXPECT_EQ(d.heightCode, "S");
  EXPECT_EQ(d.lines, (std::vector<std::string>{"ONE", "TWO-IS-MORE-THAN-TWE", ""}))
      << "fields 20 wide";
  EXPECT_TRUE(r.sent("~X:S=100/"));

  const std::string label = "<B>> ONE\r\n> TWO-IS-MORE-THAN-TWE\r\n\r\n<END>\r\n";
  ASSERT_EQ(r.t.printer.jobs.size(), 1u);
  EXPECT_EQ(r.t.printer.jobs[0], "<JOB>" + label + label + "<L><EOJ>");
  EXPECT_EQ(r.t.commands.back(), "~X:S=10FORMAT/") << "back at the menu bar";

  ProgramRun screen(stripTest());
  screen.run("{Enter}{Right}{Enter}{Enter}y");
  EXPECT_EQ(screen.text(6, 17, 1)[0], Marker) << "the outline's marker";
  EXPECT_EQ(screen.text(7, 19, 22), std::string(22, '\xDF'))
      << "a bottom edge 2 wider than the field";
  EXPECT_EQ(screen.cursor(), std::pair(5, 20));
}

TEST(FourthProgram, SavesAndLoadsItsOwnFileType) {
  LabelDesign d(3);
  d.lines = {"A", "B, \"C\"", "LINE THREE"};
  d.widthCode = "10";
  d.heightCode = "T";
  ProgramRun save(stripTest());
  save.runFrom(Next::to(Step::SaveLabel), d, "FOUR{Enter}");
  const auto file = save.t.labelsDir() / "FOUR.LBT";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(bytesOf(file), "A\r\nB, \"C\"\r\nLINE THREE\r\n10\r\nT\r\n");

  ProgramRun load(stripTest());
  std::filesystem::copy_file(file, load.t.labelsDir() / "FOUR.LBT");
  load.runFrom(Next::to(Step::LoadLabel), LabelDesign(3), "FOUR{Enter}");
  EXPECT_EQ(load.session->design.lines, d.lines);
  EXPECT_EQ(load.session->design.widthCode, "10");
  EXPECT_EQ(load.session->design.heightCode, "T");
  // The label screen of the tall, narrow stock: three lines, a right edge
  // at column 31, no bottom edge, entry open at line 1.
  EXPECT_EQ(load.text(7, 20, 10), "LINE THREE");
  EXPECT_EQ(load.text(7, 17, 1)[0], Marker);
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(load.text(row, 31, 1), "\xDD") << row;
  EXPECT_EQ(load.cursor(), std::pair(5, 20));
}

TEST(FourthProgram, PrintLayoutNeedsNoSession) {
  LabelDesign d(3);
  d.lines = {"X", "Y", "Z"};
  d.heightCode = "?";  // no such height: taken as "T"
  const PrinterCodes codes{"<B>", "<L>", "<S>"};
  EXPECT_EQ(printedLineCount(stripTest(), d.heightCode), 3);
  EXPECT_EQ(labelBody(stripTest(), d, codes), "<B>> X\r\n> Y\r\n> Z\r\n");
  EXPECT_EQ(testLabel(stripTest(), d, codes), "<B>> X\r\n> Y\r\n> Z\r\n<END>\r\n");
}

TEST(FourthProgram, TakesItsPlaceInTheMenuFromItsEntry) {
  TestPlatform t{sourceLibraryDir()};
  t.keyboard.type("{Down}{Down}{Down}");
  try {
    runLabelMenu(t.console, t.keyboard, TestPlatform::defaultBlock(), withStripT());
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(t.screen.text(12, 23, 38), "4  STRIPT   LABELS FOR THE TESTS      ");
  EXPECT_EQ(t.screen.cell(12, 23).colours, (Colours{0, 15})) << "highlighted";
  EXPECT_EQ(t.screen.text(14, 23, 7), "Q  QUIT") << "QUIT a row below, as ever";
  EXPECT_EQ(t.screen.text(21, 17, 48), "\x18 \x19 AND ENTER, OR 1 2 3 4: START A LABEL PROGRAM");

  for (const char* keys : {"4", "{Down}{Down}{Down}{Enter}", "{Up}{Up}{Enter}"}) {
    t.keyboard.type(keys);
    const MenuChoice choice =
        runLabelMenu(t.console, t.keyboard, TestPlatform::defaultBlock(), withStripT());
    EXPECT_EQ(choice.program, &StripT) << keys;
  }
  EXPECT_EQ(programCommandLine(MenuChoice{&StripT}, "/usr/bin", "h"),
            (std::vector<std::string>{"/usr/bin/stript", "h"}));
}

TEST(FourthProgram, IsNamedInTheHelpTextsFromItsEntry) {
  EXPECT_EQ(programNamesText(withStripT()), "STRIPA, STRIPB, STRIPC or STRIPT");
  EXPECT_EQ(fileTypesText(withStripT()), ".LB1, .LB2, .LB3 or .LBT");
  EXPECT_EQ(manualText(StripT, withStripT()),
            "Full documentation: man stript; the hand-over file, drives and printer\n"
            "targets: man stripa\n");
  const std::string choices = menuChoicesText(withStripT());
  EXPECT_TRUE(choices.ends_with(", 3 STRIPC (5\" wide), 4 STRIPT (for the tests)")) << choices;
  std::istringstream lines(fillParagraph(choices + "; Q or Esc quits."));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), kHelpWidth) << line;
}

}  // namespace
}  // namespace quillory::testing
