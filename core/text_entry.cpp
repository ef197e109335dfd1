// The label screen from the program's profile, label text entry line by
// line, the review box and the help page.
#include "core/text_entry.h"

#include <algorithm>

#include "core/field_editor.h"
#include "core/screen_commands.h"
#include "platform/fitted_text.h"

namespace quillory {
namespace {

constexpr int kReviewToneHz = 40;
constexpr int kReviewToneTicks = 20;

std::string markerText() {
  return std::string(1, static_cast<char>(kMarker));
}

void showLabelLines(Session& s, const HeightRow& h) {
  const ProgramProfile& p = s.profile;
  s.console.setColours(15, 0);
  const int written = h.lines + (p.textLines.showsLineBelow ? 1 : 0);
  for (int n = 1; n <= written; ++n)
    s.console.writeAt(p.textLines.firstRow + n - 1, p.textLines.col, lineOf(s.design, n),
                      LineEnd::Yes);
  if (p.lastLine)
    s.console.writeAt(p.lastLine->row, p.lastLine->col, s.design.lastLine, LineEnd::Yes);
}

void drawLabelOutline(Session& s, const HeightRow& h) {
  Console& c = s.console;
  const ProgramProfile& p = s.profile;
  const WidthRow& w = widthRowOf(p, s.design.widthCode);
  c.setColours(15, 0);
  if (h.markerRow) c.writeAt(h.markerRow, kMarkerCol, markerText());
  if (h.bottomEdgeRow)
    c.writeAt(h.bottomEdgeRow, p.textLines.col - 1,
              std::string(static_cast<std::size_t>(w.chars + 2), '\xDF'));
  c.setColours(0, 1);
  if (w.rightEdgeCol) {
    c.setColours(15, 1);
    const int lastTextRow = p.textLines.firstRow + h.lines - 1;
    for (int row = p.textLines.firstRow; row <= lastTextRow; ++row)
      c.writeAt(row, w.rightEdgeCol, "\xDD");
  }
}

// What is drawn before a field opens: the line's marker, or for the last
// line whatever the program draws before it.
void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) {
  if (slot.field.kind != DesignField::Kind::LastLine) return drawEntryMarker(s, slot);
  if (auto hook = s.profile.lastLine->beforeEntry) hook(s, slot, reopened);
}

// A line left with text typed on it holds that text; an empty result keeps
// the line's earlier text.
void keepTyped(Session& s, const EntrySlot& slot, const std::string& typed) {
  if (!typed.empty()) fieldOf(s.design, slot.field) = typed;
}

bool helpLeadsToReview(const ProgramProfile& p, const EntrySlot& slot) {
  return p.helpReviewLine > 0 && slot.field == DesignField::textLine(p.helpReviewLine);
}

}  // namespace

void drawLabelScreen(Session& s) {
  const ProgramProfile& p = s.profile;
  const HeightRow& h = heightRowOf(p, s.design.heightCode);
  s.console.command(h.labelScreen.empty() ? p.screens.label : h.labelScreen,
                    p.screens.labelLineEnd);
  showLabelLines(s, h);
  drawLabelOutline(s, h);
}

void clearUntypedLines(const ProgramProfile& p, LabelDesign& d) {
  for (int n : heightRowOf(p, d.heightCode).untypedLines)
    fieldOf(d, DesignField::textLine(n)).clear();
}

std::vector<EntrySlot> entrySlotsOf(const ProgramProfile& p, const LabelDesign& d) {
  const HeightRow& h = heightRowOf(p, d.heightCode);
  const int width = fieldWidthOf(p, d.widthCode);
  std::vector<EntrySlot> slots;
  for (int n = 1; n <= h.lines; ++n) {
    if (std::find(h.untypedLines.begin(), h.untypedLines.end(), n) != h.untypedLines.end())
      continue;
    slots.push_back(
        {DesignField::textLine(n), p.textLines.firstRow + n - 1, p.textLines.col, width});
  }
  if (p.lastLine)
    slots.push_back({DesignField::last(), p.lastLine->row, p.lastLine->col, p.lastLine->width});
  return slots;
}

void drawFirstLineMarker(Session& s, int row) {
  s.console.writeAt(row, kMarkerCol, markerText());
  s.console.setColours(15, 1);
  // To the end of the row, clear of the ruler below.
  s.console.writeAt(
      1, 30,
      captionKeepingEnd(" DATA FILES - ", s.block.dataDriveText() + s.block.dataDirPart(),
                        ScreenModel::Cols - 29));
  s.console.setColours(15, 0);
}

void drawLineMarker(Session& s, int row) {
  s.console.setColours(15, 0);
  s.console.writeAt(row, kMarkerCol, markerText());
}

void drawEntryMarker(Session& s, const EntrySlot& slot) {
  if (slot.field == DesignField::textLine(1))
    drawFirstLineMarker(s, slot.row);
  else
    drawLineMarker(s, slot.row);
}

Next openLabelScreen(Session& s) {
  s.console.setColours(15, 0);
  // Whatever box is on screen (confirmation, review, load screen) stays
  // visible for this second.
  s.pauseMs(1000);
  s.console.clearScreen();
  clearUntypedLines(s.profile, s.design);
  drawLabelScreen(s);
  return Next::enterFrom(0);
}

Next enterLabelLines(Session& s, int from, bool reopen) {
  const std::vector<EntrySlot> slots = entrySlotsOf(s.profile, s.design);
  for (int i = from; i < static_cast<int>(slots.size()); ++i) {
    const EntrySlot& slot = slots[static_cast<std::size_t>(i)];
    beforeEntry(s, slot, reopen && i == from);
    FieldResult r = editLineField(s, Field{slot.row, slot.col, slot.width});
    switch (r.end) {
      case FieldEnd::Entered:
        keepTyped(s, slot, r.text);
        if (auto hook = heightRowOf(s.profile, s.design.heightCode).afterEntry) hook(s, slot);
        break;
      case FieldEnd::HelpKey:
        return Next{Step::Help, i, false};
      case FieldEnd::RestartLineKey:
        fieldOf(s.design, slot.field).clear();
        return Next::enterFrom(i, true);
      case FieldEnd::ReviewKey:
        // The review asks about what the screen shows: the line being typed
        // is stored as Enter stores it.
        keepTyped(s, slot, r.text);
        return Next::to(Step::Review);
      case FieldEnd::EraseAndRestartKey:
        s.design.eraseText();
        return Next::to(Step::OpenLabelScreen);
      case FieldEnd::EraseAndMenuKey:
        s.design.eraseText();
        return Next::to(Step::MenuBar);
      case FieldEnd::MenuKey:
        keepTyped(s, slot, r.text);
        return Next::to(Step::MenuBar);
      case FieldEnd::EndKey:
        return Next::to(Step::MenuBar);
    }
  }
  return Next::to(Step::Review);
}

Next reviewLabel(Session& s) {
  const ReviewBox& box = s.profile.review;
  s.console.command(screens::SaveScreen);
  s.console.setColours(15, 4);
  s.console.command(box.command);
  for (;;) {
    Key k = s.keyboard.waitKey();
    if (k.is('N') || k.is('n')) {
      s.console.setColours(7, 0);
      if (box.refusalPauseMs > 0) s.pauseMs(box.refusalPauseMs);
      return Next::to(Step::OpenLabelScreen);
    }
    if (k.is('Y') || k.is('y')) {
      s.console.setColours(14, 0);
      return Next::to(Step::Print);
    }
    s.tone.sound(kReviewToneHz, kReviewToneTicks);
  }
}

Next showLabelHelp(Session& s, int slotIndex) {
  const std::vector<EntrySlot> slots = entrySlotsOf(s.profile, s.design);
  const EntrySlot& slot = slots.at(static_cast<std::size_t>(slotIndex));
  s.console.command(screens::SaveScreen);
  s.console.command(screens::HelpPage);
  while (!s.keyboard.waitKey().is(keys::Esc)) {
  }
  s.console.command(screens::RestoreScreen);
  s.console.setColours(15, 0);
  s.console.writeAt(slot.row, slot.col, fieldOf(s.design, slot.field), LineEnd::Yes);
  if (helpLeadsToReview(s.profile, slot)) return Next::to(Step::Review);
  return Next::enterFrom(slotIndex, true);
}

}  // namespace quillory
