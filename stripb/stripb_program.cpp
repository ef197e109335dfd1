// STRIPB's own part: one fixed length of stock, five heights (the tallest
// with the code "6"), 15 lines of 25 characters on rows 3 to 17.
#include "stripb/stripb_program.h"

#include "core/session.h"
#include "core/stock_selection.h"
#include "core/text_entry.h"

namespace quillory {
namespace {

struct HeightRow {
  std::string_view code;
  int lines;      // lines written and, but for "6", typed
  int markerRow;  // last text row
  int bottomRow;  // 0: none
};
constexpr HeightRow kHeights[] = {{"1", 2, 4, 5}, {"2", 5, 7, 8}, {"3", 8, 10, 11}, {"4", 11, 13, 14}, {"6", 15, 17, 0}};
// A code outside the table (only from a label file) runs through all 15
// lines, lines 3 and 4 included.
constexpr HeightRow kUnknownHeight{"", 15, 17, 0};

const HeightRow& heightOf(const LabelDesign& d) {
  for (auto& h : kHeights)
    if (h.code == d.heightCode) return h;
  return kUnknownHeight;
}

bool isTallest(const LabelDesign& d) { return d.heightCode == "6"; }

const StockMenu kHeightMenu{"ENTER LABEL HEIGHT+SPACE", 19,
                            {{" 1/2  ", 30, "1"}, {"   1   ", 39, "2"}, {"1 1/2 ", 49, "3"},
                             {"  2    ", 58, "4"}, {"   3   ", 68, "6"}}};

constexpr int kFieldCol = 20;
constexpr int kFieldWidth = 25;
constexpr int kEdgeCells = 27;  // columns 19 to 45

void showLabelLines(Session& s) {
  s.console.setColours(15, 0);
  // Lines 3 and 4 of the tallest label are never typed: they are emptied
  // whenever its label screen opens.
  if (isTallest(s.design)) s.design.lines[2].clear(), s.design.lines[3].clear();
  const int written = heightOf(s.design).lines;
  for (int n = 1; n <= written; ++n) s.console.writeAt(n + 2, kFieldCol, s.design.lines[n - 1], LineEnd::Yes);
}

void drawLabelOutline(Session& s) {
  const HeightRow& h = heightOf(s.design);
  s.console.setColours(15, 0);
  s.console.writeAt(h.markerRow, kMarkerCol, std::string(1, static_cast<char>(kMarker)));
  if (h.bottomRow) s.console.writeAt(h.bottomRow, 19, std::string(kEdgeCells, '\xDF'));
  s.console.setColours(0, 1);
}

}  // namespace

const ProgramProfile& StripbProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripB, "STRIPB", "~X:S=35FORMAT/", 15, 15, ".LB2",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::textLine(8),
       DesignField::textLine(9), DesignField::textLine(10), DesignField::textLine(11), DesignField::textLine(12),
       DesignField::textLine(13), DesignField::textLine(14), DesignField::textLine(15), DesignField::height()},
      "~X:S=SAVE200/", "~X:S=LOAD200/", "~X:S=LOAD200,(3,73),(18,80),(3,73)/", false,
      {"~X:S=135/", "~X:S=135A/"}};
  return p;
}

Next StripbProgram::selectLabelStock(Session& s) {
  showPresetStock(s, 15, "PRESET LABEL LENGTH     ", "2 3/4 ");
  s.design.heightCode = chooseStockItem(s, kHeightMenu);
  return confirmStock(s);
}

void StripbProgram::drawLabelScreen(Session& s) {
  s.console.command(isTallest(s.design) ? "~X:S=135A/" : "~X:S=135/");
  showLabelLines(s);
  drawLabelOutline(s);
}

std::vector<EntrySlot> StripbProgram::entrySlots(const LabelDesign& d) const {
  std::vector<EntrySlot> slots;
  for (int n = 1; n <= heightOf(d).lines; ++n) {
    if (isTallest(d) && (n == 3 || n == 4)) continue;
    slots.push_back({DesignField::textLine(n), n, n + 2, kFieldCol, kFieldWidth});
  }
  return slots;
}

void StripbProgram::beforeEntry(Session& s, const EntrySlot& slot, bool) { drawEntryMarker(s, slot); }

void StripbProgram::afterEntry(Session& s, const EntrySlot& slot) {
  // The tallest label repeats line 1 as line 7. It is shown where line 7
  // lives (row 9), so the screen always shows what the label holds.
  if (!isTallest(s.design) || slot.currentLine != 2) return;
  // The old line 7 is cleared first: a shorter copy leaves none of it.
  s.design.lines[6] = s.design.lines[0];
  s.console.writeAt(9, kFieldCol, std::string(kFieldWidth, ' '));
  s.console.writeAt(9, kFieldCol, s.design.lines[6], LineEnd::Yes);
}

ReviewBox StripbProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(18,16)/", 0}; }

}  // namespace quillory
