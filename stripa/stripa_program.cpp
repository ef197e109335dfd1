// STRIPA's profile: five widths and five heights of stock, the label screen
// with its outline, and lines 1 to 11 typed on rows 3 to 13.
#include "stripa/stripa_program.h"

#include "programs/program_table.h"

namespace quillory {

const ProgramProfile& stripaProfile() {
  using F = DesignField;
  static const ProgramProfile p{
      .name = programs::stripa.name,
      .fileType = programs::stripa.fileType,
      .refusalColumn = 18,
      // Line 12 is never typed; it comes and goes with the label file.
      .records = recordsWithLines(12, {F::reserved(), F::height(), F::width()}),
      .widthMenu = StockMenu{.title = "ENTER LABEL WIDTH       ",
                             .row = 15,
                             .items = {{"2 1/2 ", 30, "23"},
                                       {"   3   ", 39, "28"},
                                       {"3 1/2 ", 49, "33"},
                                       {"   4   ", 58, "38"},
                                       {"   5   ", 68, "48"}}},
      .heightMenu = {.title = "ENTER LABEL HEIGHT      ",
                     .row = 19,
                     .items = {{" 5/16 ", 30, "1"},
                               {" 7/16  ", 39, "2"},
                               {" 15/16", 49, "3"},
                               {" 1 7/16", 58, "4"},
                               {"1 15/16", 68, "5"}}},
      .widths = {.rows = {{.code = "23", .chars = 23, .rightEdgeCol = 44, .stockInches = 2.5},
                          {.code = "28", .chars = 28, .rightEdgeCol = 49, .stockInches = 3},
                          {.code = "33", .chars = 33, .rightEdgeCol = 54, .stockInches = 3.5},
                          {.code = "38", .chars = 38, .rightEdgeCol = 59, .stockInches = 4},
                          {.code = "48", .chars = 48, .rightEdgeCol = 0, .stockInches = 5}},
                 .otherRow = 4},
      // The tallest stock has no bottom edge: line 12 stays visible on row
      // 14, and the test label prints it in place of the closing blank line.
      .heights =
          {{.code = "1", .lines = 1, .markerRow = 3, .bottomEdgeRow = 4, .blankLinesAfter = 1},
           {.code = "2", .lines = 2, .markerRow = 4, .bottomEdgeRow = 5, .blankLinesAfter = 1},
           {.code = "3", .lines = 5, .markerRow = 7, .bottomEdgeRow = 8, .blankLinesAfter = 1},
           {.code = "4", .lines = 8, .markerRow = 10, .bottomEdgeRow = 11, .blankLinesAfter = 1},
           {.code = "5",
            .lines = 11,
            .markerRow = 13,
            .bottomEdgeRow = 0,
            .blankLinesAfter = 1,
            .testLabelLine = 12}},
      .otherHeightRow = 4,
      .textLines = {.firstRow = 3, .col = 20, .showsLineBelow = true},
      .helpReviewLine = 11,
      .review = {.command = ScreenCommand::part("350B", {1, 49}, {6, 80}, {15, 25}),
                 .refusalPauseMs = 500},
      .print = {},  // text lines and line ends alone, no control strings
      .screens = {.menu = ScreenCommand::whole("10FORMAT"),
                  .label = ScreenCommand::whole("100"),
                  .labelLineEnd = LineEnd::Yes,
                  .save = ScreenCommand::whole("SAVE100"),
                  .load = ScreenCommand::whole("LOAD100"),
                  .loadStrip = ScreenCommand::part("LOAD100", {3, 73}, {18, 80}, {3, 73})},
  };
  return p;
}

}  // namespace quillory
