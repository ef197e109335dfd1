// STRIPC's own part: one fixed width of stock, three heights, up to seven
// main lines on rows 5 to 11 and the wide last line on row 14.
#include "stripc/stripc_program.h"

#include <charconv>

#include "core/session.h"
#include "core/stock_selection.h"
#include "core/text_entry.h"

namespace quillory {
namespace {

struct HeightRow {
  std::string_view code;
  int mainLines;
  int promptRow;
  int outlineRow;  // 0: none
};
constexpr HeightRow kHeights[] = {{"1", 1, 6, 7}, {"2", 4, 9, 10}, {"3", 7, 12, 0}};

// A code outside the table (only from a label file) is taken as "3".
const HeightRow& heightOf(const LabelDesign& d) {
  for (auto& h : kHeights)
    if (h.code == d.heightCode) return h;
  return kHeights[2];
}

const StockMenu kHeightMenu{"ENTER LABEL HEIGHT      ", 19,
                            {{" 1/2  ", 30, "1"}, {"   1  ", 39, "2"}, {" 1 1/2", 49, "3"}}};

constexpr int kFieldCol = 20;
constexpr int kEdgeCells = 25;  // columns 19 to 43
constexpr int kLastLineRow = 14;
constexpr int kLastLineCol = 4;
constexpr int kLastLineWidth = 75;
constexpr int kLastLineNumber = 8;  // the last line's own `currentLine`

// Main lines are as wide as `widthCode` says; a code from a file that is no
// width a field can have on the row counts as "23".
int mainLineWidth(const LabelDesign& d) {
  int w = 0;
  auto [end, ec] = std::from_chars(d.widthCode.data(), d.widthCode.data() + d.widthCode.size(), w);
  bool whole = ec == std::errc() && end == d.widthCode.data() + d.widthCode.size();
  return whole && w >= 1 && w <= 59 ? w : 23;
}

void showLabelLines(Session& s) {
  s.console.setColours(15, 0);
  const int written = heightOf(s.design).mainLines;
  for (int n = 1; n <= written; ++n) s.console.writeAt(n + 4, kFieldCol, s.design.lines[n - 1], LineEnd::Yes);
  s.console.writeAt(kLastLineRow, kLastLineCol, s.design.lastLine, LineEnd::Yes);
}

void drawLabelOutline(Session& s) {
  const HeightRow& h = heightOf(s.design);
  if (h.outlineRow) {
    s.console.setColours(15, 0);
    s.console.writeAt(h.outlineRow, kMarkerCol, std::string(1, static_cast<char>(kMarker)));
    s.console.writeAt(h.outlineRow, 19, std::string(kEdgeCells, '\xDF'));
  }
  s.console.setColours(0, 1);
}

}  // namespace

const ProgramProfile& StripcProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripC, "STRIPC", "~X:S=50FORMAT/", 18, 7, ".LB3",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::last(),
       DesignField::height(), DesignField::width()},
      "~X:S=SAVE300/", "~X:S=LOAD300/", "~X:S=LOAD300,(3,73),(18,80),(3,73)/", true,
      {"~X:S=150/"}};
  return p;
}

Next StripcProgram::selectLabelStock(Session& s) {
  // Set before anything is drawn; it stays even if the choice is refused.
  s.design.widthCode = "23";
  showPresetStock(s, 15, "PRESET LABEL WIDTH      ", "  5   ");
  s.design.heightCode = chooseStockItem(s, kHeightMenu);
  return confirmStock(s);
}

void StripcProgram::drawLabelScreen(Session& s) {
  s.console.command("~X:S=150/", LineEnd::Yes);
  showLabelLines(s);
  drawLabelOutline(s);
}

std::vector<EntrySlot> StripcProgram::entrySlots(const LabelDesign& d) const {
  std::vector<EntrySlot> slots;
  const int width = mainLineWidth(d);
  for (int n = 1; n <= heightOf(d).mainLines; ++n) slots.push_back({DesignField::textLine(n), n, n + 4, kFieldCol, width});
  slots.push_back({DesignField::last(), kLastLineNumber, kLastLineRow, kLastLineCol, kLastLineWidth});
  return slots;
}

void StripcProgram::beforeEntry(Session& s, const EntrySlot& slot, bool reopened) {
  if (slot.field.kind == DesignField::Kind::Line) return drawEntryMarker(s, slot);
  // The last line: the prompt comes after the main lines, not when the last
  // line opens again after Home or help.
  const HeightRow& h = heightOf(s.design);
  if (!reopened) {
    if (h.code != "1") drawLineMarker(s, h.promptRow);
    s.console.setColours(15, 0);
    s.console.writeAt(h.promptRow, kFieldCol, " ENTER LAST LINE BELOW.", LineEnd::Yes);
  }
  if (s.design.lastLine.empty()) s.console.writeAt(kLastLineRow, kLastLineCol, std::string(kLastLineWidth, ' '));
}

ReviewBox StripcProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(15,25)/", 1000}; }

}  // namespace quillory
