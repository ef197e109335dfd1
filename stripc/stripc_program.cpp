// STRIPC's profile: one fixed width of stock, three heights, up to seven
// main lines on rows 5 to 11 and the wide last line on row 14.
#include "stripc/stripc_program.h"

#include "programs/program_table.h"

namespace quillory {
namespace {

constexpr int FirstRow = 5;
constexpr int FieldCol = 20;

}  // namespace

const ProgramProfile& stripcProfile() {
  using F = DesignField;
  static const ProgramProfile p{
      .name = programs::stripc.name,
      .fileType = programs::stripc.fileType,
      .refusalColumn = 18,
      .records = recordsWithLines(7, {F::last(), F::height(), F::width()}),
      .presetStock =
          PresetStock{
              .row = 15, .title = "PRESET LABEL WIDTH      ", .item = "  5   ", .widthCode = "23"},
      .heightMenu = {.title = "ENTER LABEL HEIGHT      ",
                     .row = 19,
                     .items = {{" 1/2  ", 30, "1"}, {"   1  ", 39, "2"}, {" 1 1/2", 49, "3"}}},
      // Main lines are as wide as the width code says; a code from a file
      // that is no width a field can have on the row counts as "23".
      .widths = {.rows = {{.code = "23", .chars = 23, .rightEdgeCol = 0, .stockInches = 5}},
                 .numericUpTo = 59},
      .heights =
          {{.code = "1", .lines = 1, .markerRow = 7, .bottomEdgeRow = 7, .blankLinesAfter = 1},
           {.code = "2", .lines = 4, .markerRow = 10, .bottomEdgeRow = 10, .blankLinesAfter = 1},
           {.code = "3", .lines = 7, .markerRow = 0, .bottomEdgeRow = 0, .blankLinesAfter = 1}},
      .otherHeightRow = 2,
      .textLines = {.firstRow = FirstRow, .col = FieldCol},
      .lastLine =
          // Its prompt has a marker unless the label has one line.
      LastLineLayout{.row = 14,
                     .col = 4,
                     .width = 75,
                     .prompt = " ENTER LAST LINE BELOW.",
                     .promptMarkedFor = {"2", "3"}},
      .review = {.command = ScreenCommand::part("350B", {1, 49}, {6, 80}, {15, 25}),
                 .refusalPauseMs = 1000},
      .print = {.jobStart = {print::Boundary},
                .beforeEachLine = {print::LineCode},
                .beforeLastLine = {print::LastLineCode, print::text(" ")},
                .labelEnd = {print::Boundary},
                .jobEnd = {print::Boundary}},
      .screens = {.menu = ScreenCommand::whole("50FORMAT"),
                  .label = ScreenCommand::whole("150"),
                  .labelLineEnd = LineEnd::Yes,
                  .save = ScreenCommand::whole("SAVE300"),
                  .load = ScreenCommand::whole("LOAD300"),
                  .loadStrip = ScreenCommand::part("LOAD300", {3, 73}, {18, 80}, {3, 73})},
      .clearAfterLoad = true,
      // Main lines in enlarged print, the last line condensed.
      .pagePitch = {.lines = 5, .lastLine = 120.0 / 7},
  };
  return p;
}

}  // namespace quillory
