// A program that exists only here: its profile alone, run by the unchanged
// core from the menu bar through stock, entry, review and a print job, then
// saved to its own file type and loaded again. Whatever a program is, it is
// its profile.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/print_layout.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

const ProgramProfile& stripTest() {
  using F = DesignField;
  static const ProgramProfile p{
      .name = "STRIPT",
      .fileType = ".LBT",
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
      .review = {.command = "~X:S=350B,(1,49),(6,80),(15,25)/", .refusalPauseMs = 0},
      .print = {.jobStart = {print::text("<JOB>")},
                .labelStart = {print::Boundary},
                .beforeEachLine = {print::text("> ")},
                .labelEnd = {print::text("<END>"), print::CrLf},
                .jobEnd = {print::LineCode, print::text("<EOJ>")}},
      // Screens of the stored library, borrowed: a new program would bring its own.
      .screens = {.menu = "~X:S=10FORMAT/",
                  .label = "~X:S=100/",
                  .labelLineEnd = LineEnd::Yes,
                  .save = "~X:S=SAVE100/",
                  .load = "~X:S=LOAD100/",
                  .loadStrip = "~X:S=LOAD100,(3,73),(18,80),(3,73)/"},
  };
  return p;
}

const char kMarker = '\x10';

HandoverBlock withControlStrings() {
  HandoverBlock b = TestPlatform::defaultBlock();
  b.slots[8] = "<S>";
  b.slots[9] = "<B>";
  b.slots[11] = "<L>";
  return b;
}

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
  EXPECT_EQ(screen.text(6, 17, 1)[0], kMarker) << "the outline's marker";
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
  EXPECT_EQ(load.text(7, 17, 1)[0], kMarker);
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

}  // namespace
}  // namespace quillory::testing
