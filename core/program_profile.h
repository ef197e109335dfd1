// What makes one label program differ from the others, as one value: its
// stock menus, its height and width tables, its label screen and entry
// fields, its print layout, its screens and its label file. The shared steps
// read the profile and never ask which program they run; what is a
// program's own is rows of data that say its rule.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "core/label_design.h"
#include "platform/console.h"

namespace quillory {

struct Session;

// One field of text entry: which part of the design it edits and where.
struct EntrySlot {
  DesignField field;
  int row;
  int col;
  int width;
};

struct StockItem {
  std::string_view text;  // drawn exactly, blanks included
  int col;
  std::string_view code;  // the code the LabelDesign takes
};

// A menu row of stock items, chosen with the arrow keys and Enter.
struct StockMenu {
  std::string_view title;  // drawn at column 4 of the menu's row
  int row;
  std::vector<StockItem> items;
};

// A size the user does not choose: its title at column 4 and its item at
// column 30 of `row`. A width code, when given, is set before anything is
// drawn and stays even if the stock is refused.
struct PresetStock {
  int row;
  std::string_view title;
  std::string_view item;
  std::string_view widthCode = {};
};

// One width of stock. The bottom edge of the outline runs from one column
// before the text lines to one past their field, `chars` + 2 cells.
struct WidthRow {
  std::string_view code;
  int chars;               // the width of a text line's entry field
  int rightEdgeCol;        // the outline's right edge; 0: none
  double stockInches = 0;  // how wide the stock is, for a page printer
};

struct WidthTable {
  std::vector<WidthRow> rows;
  // The row a code outside the table is taken as (such codes come only
  // from a label file), so nothing is drawn at an undefined column.
  std::size_t otherRow = 0;
  // When above 0, a code outside the table that is a whole number from 1 to
  // this is that many characters wide; the outline stays the other row's.
  int numericUpTo = 0;
};

// Text line `line` copies text line `from` once line `after` is entered
// (with Enter), and shows the copy where it lives, so the screen always
// shows what the label holds.
struct LineCopy {
  int line;
  int from;
  int after;
};

// One height of stock: how many text lines a label of it has, and its
// outline and print facts.
struct HeightRow {
  std::string_view code;
  int lines;            // text lines typed, shown and printed
  int markerRow;        // the outline's marker in the marker column; 0: none
  int bottomEdgeRow;    // the outline's bottom edge; 0: none
  int blankLinesAfter;  // printed after the text lines, before the key check
  // Lines that entry passes over; they are emptied whenever the label
  // screen opens.
  std::vector<int> untypedLines = {};
  std::optional<ScreenCommand> labelScreen = {};  // in place of the program's label screen
  // A line the test label prints in place of the blank lines after the text.
  int testLabelLine = 0;
  // Lines that take a copy of another as entry goes on.
  std::vector<LineCopy> copies = {};
};

// Where text line n is typed and shown: row firstRow + n - 1.
struct TextLineLayout {
  int firstRow;
  int col;
  // The label screen also writes the line after the label's last (the
  // outline drawn next may cover it).
  bool showsLineBelow = false;
};

// A wide last line apart from the text lines, typed after them.
// An empty last line's field is blanked before it opens.
struct LastLineLayout {
  int row;
  int col;
  int width;
  // Shown on the row after the main lines when the main lines are done;
  // not when the last line opens again after Home or help.
  std::string_view prompt = {};
  // The height codes whose prompt row has a line marker.
  std::vector<std::string_view> promptMarkedFor = {};
};

// The review box and what "N" does before the label screen opens again.
struct ReviewBox {
  ScreenCommand command;
  int refusalPauseMs;
};

// One piece of printer output: literal bytes, or one of the printer control
// strings of the HandoverBlock.
struct PrintPart {
  enum class Kind { Text, BoundaryCode, LineCode, LastLineCode };
  Kind kind = Kind::Text;
  std::string_view text = {};
};
using PrintParts = std::vector<PrintPart>;

namespace print {
inline constexpr PrintPart Boundary{PrintPart::Kind::BoundaryCode};
inline constexpr PrintPart LineCode{PrintPart::Kind::LineCode};
inline constexpr PrintPart LastLineCode{PrintPart::Kind::LastLineCode};
inline constexpr PrintPart CrLf{PrintPart::Kind::Text, "\r\n"};
inline constexpr PrintPart text(std::string_view t) {
  return {PrintPart::Kind::Text, t};
}
}  // namespace print

// What a job sends at each point. A label is: labelStart, then for each
// text line beforeEachLine, the line and a line end; then the last line (if
// the program has one) after beforeLastLine; then the height's blank lines.
struct PrintLayout {
  PrintParts jobStart = {};
  PrintParts labelStart = {};
  PrintParts beforeEachLine = {};
  PrintParts beforeLastLine = {};
  PrintParts labelEnd = {};  // after the key check
  PrintParts jobEnd = {};
};

// How many characters an inch a page printer gives the text lines and the
// last line: the pitch the raw printer prints them at.
struct PagePitch {
  double lines = 10;
  double lastLine = 10;
};

struct ProgramScreens {
  ScreenCommand menu;
  ScreenCommand label;
  LineEnd labelLineEnd;  // whether the label screen is sent with a line end
  ScreenCommand save;
  ScreenCommand load;
  ScreenCommand loadStrip;  // the strip of the load screen that lists the files
};

struct ProgramProfile {
  std::string_view name;      // "STRIPA"
  std::string_view fileType;  // ".LB1"
  int refusalColumn;          // column of the refusal notice's first line
  // The label file's records, in order; its text lines are the design's.
  std::vector<DesignField> records;

  std::optional<PresetStock> presetStock = std::nullopt;
  std::optional<StockMenu> widthMenu = std::nullopt;
  StockMenu heightMenu;
  WidthTable widths;
  std::vector<HeightRow> heights;
  std::size_t otherHeightRow;  // the row a height code outside the table is taken as

  TextLineLayout textLines;
  std::optional<LastLineLayout> lastLine = std::nullopt;
  // The text line whose help page leads to the review; 0: none.
  int helpReviewLine = 0;
  ReviewBox review;
  PrintLayout print = {};
  ProgramScreens screens;
  bool clearAfterLoad = false;  // the screen is cleared before the label screen
  PagePitch pagePitch = {};
};

// Records of text lines 1 to `lines`, then `rest`.
std::vector<DesignField> recordsWithLines(int lines, std::initializer_list<DesignField> rest);
// The number of text lines of a design of this program.
std::size_t designLineCount(const ProgramProfile& p);

const HeightRow& heightRowOf(const ProgramProfile& p, std::string_view heightCode);
const WidthRow& widthRowOf(const ProgramProfile& p, std::string_view widthCode);
// The width of a text line's entry field for a width code.
int fieldWidthOf(const ProgramProfile& p, std::string_view widthCode);

}  // namespace quillory
