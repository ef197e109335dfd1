// STRIPA's own part: five widths and five heights of stock, the label
// screen with its outline, and lines 1 to 11 typed on rows 3 to 13.
#include "stripa/stripa_program.h"

#include "core/session.h"
#include "core/stock_selection.h"
#include "core/text_entry.h"

namespace quillory {
namespace {

struct WidthRow {
  std::string_view code;
  int chars;
  int rightEdgeCol;  // 0: none
};
constexpr WidthRow kWidths[] = {{"23", 23, 44}, {"28", 28, 49}, {"33", 33, 54}, {"38", 38, 59}, {"48", 48, 0}};

struct HeightRow {
  std::string_view code;
  int lines;          // text lines typed
  bool bottomEdge;    // on the row below the last text row
};
constexpr HeightRow kHeights[] = {{"1", 1, true}, {"2", 2, true}, {"3", 5, true}, {"4", 8, true}, {"5", 11, false}};

// Codes outside the tables come only from a label file: a width is then
// taken as "48" and a height as "5", so nothing is drawn at an undefined
// column and every field is at least one cell wide.
const WidthRow& widthOf(const LabelDesign& d) {
  for (auto& w : kWidths)
    if (w.code == d.widthCode) return w;
  return kWidths[4];
}

const HeightRow& heightOf(const LabelDesign& d) {
  for (auto& h : kHeights)
    if (h.code == d.heightCode) return h;
  return kHeights[4];
}

const StockMenu kWidthMenu{"ENTER LABEL WIDTH       ", 15,
                           {{"2 1/2 ", 30, "23"}, {"   3   ", 39, "28"}, {"3 1/2 ", 49, "33"},
                            {"   4   ", 58, "38"}, {"   5   ", 68, "48"}}};
const StockMenu kHeightMenu{"ENTER LABEL HEIGHT      ", 19,
                            {{" 5/16 ", 30, "1"}, {" 7/16  ", 39, "2"}, {" 15/16", 49, "3"},
                             {" 1 7/16", 58, "4"}, {"1 15/16", 68, "5"}}};

constexpr int kFirstRow = 3;  // line n on row n + 2
constexpr int kFieldCol = 20;

void showLabelLines(Session& s) {
  // One line more than the label has: the bottom edge drawn next covers it,
  // and for the tallest label line 12 stays visible on row 14.
  s.console.setColours(15, 0);
  const int written = heightOf(s.design).lines + 1;
  for (int n = 1; n <= written; ++n) s.console.writeAt(n + 2, kFieldCol, s.design.lines[n - 1], LineEnd::Yes);
}

void drawLabelOutline(Session& s) {
  Console& c = s.console;
  const WidthRow& w = widthOf(s.design);
  const HeightRow& h = heightOf(s.design);
  const int lastTextRow = h.lines + 2;
  c.writeAt(lastTextRow, kMarkerCol, std::string(1, static_cast<char>(kMarker)));
  if (h.bottomEdge) c.writeAt(lastTextRow + 1, 19, std::string(static_cast<std::size_t>(w.chars + 2), '\xDF'));
  c.setColours(0, 1);
  if (w.rightEdgeCol) {
    c.setColours(15, 1);
    for (int row = kFirstRow; row <= lastTextRow; ++row) c.writeAt(row, w.rightEdgeCol, "\xDD");
  }
}

}  // namespace

const ProgramProfile& StripaProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripA, "STRIPA", "~X:S=10FORMAT/", 18, 12, ".LB1",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::textLine(8),
       DesignField::textLine(9), DesignField::textLine(10), DesignField::textLine(11), DesignField::textLine(12),
       DesignField::reserved(), DesignField::height(), DesignField::width()},
      "~X:S=SAVE100/", "~X:S=LOAD100/", "~X:S=LOAD100,(3,73),(18,80),(3,73)/", false,
      {"~X:S=100/"}};
  return p;
}

Next StripaProgram::selectLabelStock(Session& s) {
  s.design.widthCode = chooseStockItem(s, kWidthMenu);
  s.design.heightCode = chooseStockItem(s, kHeightMenu);
  return confirmStock(s);
}

void StripaProgram::drawLabelScreen(Session& s) {
  s.console.command("~X:S=100/", LineEnd::Yes);
  showLabelLines(s);
  drawLabelOutline(s);
}

std::vector<EntrySlot> StripaProgram::entrySlots(const LabelDesign& d) const {
  std::vector<EntrySlot> slots;
  const int width = widthOf(d).chars;
  for (int n = 1; n <= heightOf(d).lines; ++n) slots.push_back({DesignField::textLine(n), n, n + 2, kFieldCol, width});
  return slots;
}

void StripaProgram::beforeEntry(Session& s, const EntrySlot& slot, bool) { drawEntryMarker(s, slot); }

ReviewBox StripaProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(15,25)/", 500}; }

bool StripaProgram::helpLeadsToReview(const EntrySlot& slot) const { return slot.currentLine == 11; }

}  // namespace quillory
