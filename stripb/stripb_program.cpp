// STRIPB's profile: one fixed length of stock, five heights (the tallest
// with the code "6"), 15 lines of 25 characters on rows 3 to 17.
#include "stripb/stripb_program.h"

#include "programs/program_table.h"

namespace quillory {
namespace {

constexpr int FirstRow = 3;
constexpr int FieldCol = 20;

}  // namespace

const ProgramProfile& stripbProfile() {
  using F = DesignField;
  static const ProgramProfile p{
      .name = programs::stripb.name,
      .fileType = programs::stripb.fileType,
      .refusalColumn = 15,
      .records = recordsWithLines(15, {F::height()}),
      .presetStock = PresetStock{.row = 15, .title = "PRESET LABEL LENGTH     ", .item = "2 3/4 "},
      .heightMenu = {.title = "ENTER LABEL HEIGHT+SPACE",
                     .row = 19,
                     .items = {{" 1/2  ", 30, "1"},
                               {"   1   ", 39, "2"},
                               {"1 1/2 ", 49, "3"},
                               {"  2    ", 58, "4"},
                               {"   3   ", 68, "6"}}},
      // No width code: every label is 25 characters wide.
      .widths = {.rows = {{.code = "", .chars = 25, .rightEdgeCol = 0, .stockInches = 2.75}}},
      .heights =
          {{.code = "1", .lines = 2, .markerRow = 4, .bottomEdgeRow = 5, .blankLinesAfter = 0},
           {.code = "2", .lines = 5, .markerRow = 7, .bottomEdgeRow = 8, .blankLinesAfter = 0},
           {.code = "3", .lines = 8, .markerRow = 10, .bottomEdgeRow = 11, .blankLinesAfter = 0},
           {.code = "4", .lines = 11, .markerRow = 13, .bottomEdgeRow = 14, .blankLinesAfter = 0},
           // Lines 3 and 4 of the tallest label are never typed.
           {.code = "6",
            .lines = 15,
            .markerRow = 17,
            .bottomEdgeRow = 0,
            .blankLinesAfter = 2,
            .untypedLines = {3, 4},
            .labelScreen = ScreenCommand::whole("135A"),
            // It repeats line 1 as line 7.
            .copies = {{.line = 7, .from = 1, .after = 2}}},
           // Any other code (only from a label file) runs through all
           // 15 lines, lines 3 and 4 included.
           {.code = "", .lines = 15, .markerRow = 17, .bottomEdgeRow = 0, .blankLinesAfter = 2}},
      .otherHeightRow = 5,
      .textLines = {.firstRow = FirstRow, .col = FieldCol},
      .review = {.command = ScreenCommand::part("350B", {1, 49}, {6, 80}, {18, 16}),
                 .refusalPauseMs = 0},
      // The boundary code leads text line 1 on its line.
      .print = {.labelStart = {print::Boundary},
                .labelEnd = {print::CrLf},
                .jobEnd = {print::Boundary, print::CrLf}},
      .screens = {.menu = ScreenCommand::whole("35FORMAT"),
                  .label = ScreenCommand::whole("135"),
                  .labelLineEnd = LineEnd::No,
                  .save = ScreenCommand::whole("SAVE200"),
                  .load = ScreenCommand::whole("LOAD200"),
                  .loadStrip = ScreenCommand::part("LOAD200", {3, 73}, {18, 80}, {3, 73})},
  };
  return p;
}

}  // namespace quillory
