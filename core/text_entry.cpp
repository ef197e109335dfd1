// Label text entry line by line, the review box and the help page.
#include "core/text_entry.h"

#include "core/field_editor.h"
#include "core/screen_commands.h"

namespace quillory {
namespace {

constexpr int kReviewToneHz = 40;
constexpr int kReviewToneTicks = 20;

}  // namespace

void drawFirstLineMarker(Session& s, int row) {
  s.console.writeAt(row, kMarkerCol, std::string(1, static_cast<char>(kMarker)));
  s.console.setColours(15, 1);
  s.console.writeAt(1, 30, " DATA FILES - " + s.block.dataDriveText() + s.block.dataDirPart());
  s.console.setColours(15, 0);
}

void drawLineMarker(Session& s, int row) {
  s.console.setColours(15, 0);
  s.console.writeAt(row, kMarkerCol, std::string(1, static_cast<char>(kMarker)));
}

void drawEntryMarker(Session& s, const EntrySlot& slot) {
  if (slot.currentLine == 1)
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
  s.program.drawLabelScreen(s);
  return Next::enterFrom(0);
}

Next enterLabelLines(Session& s, int from, bool reopen) {
  const std::vector<EntrySlot> slots = s.program.entrySlots(s.design);
  for (int i = from; i < static_cast<int>(slots.size()); ++i) {
    const EntrySlot& slot = slots[static_cast<std::size_t>(i)];
    s.program.beforeEntry(s, slot, reopen && i == from);
    s.currentLine = slot.currentLine;
    FieldResult r = editLineField(s.platform, Field{slot.row, slot.col, slot.width});
    switch (r.end) {
      case FieldEnd::Entered:
        // An empty result keeps the line's earlier text.
        if (!r.text.empty()) fieldOf(s.design, slot.field) = r.text;
        s.program.afterEntry(s, slot);
        break;
      case FieldEnd::HelpKey: return Next{Step::Help, i, false};
      case FieldEnd::RestartLineKey:
        fieldOf(s.design, slot.field).clear();
        return Next::enterFrom(i, true);
      case FieldEnd::ReviewKey: return Next::to(Step::Review);
      case FieldEnd::EraseAndRestartKey:
        s.design.eraseText();
        return Next::to(Step::OpenLabelScreen);
      case FieldEnd::EraseAndMenuKey:
        s.design.eraseText();
        return Next::to(Step::MenuBar);
      case FieldEnd::MenuKey:
      case FieldEnd::EndKey: return Next::to(Step::MenuBar);
    }
  }
  return Next::to(Step::Review);
}

Next reviewLabel(Session& s) {
  const ReviewBox box = s.program.reviewBox();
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
  const std::vector<EntrySlot> slots = s.program.entrySlots(s.design);
  const EntrySlot& slot = slots.at(static_cast<std::size_t>(slotIndex));
  s.console.command(screens::SaveScreen);
  s.console.command(screens::HelpPage);
  while (!s.keyboard.waitKey().is(keys::Esc)) {
  }
  s.console.command(screens::RestoreScreen);
  s.console.setColours(15, 0);
  s.console.writeAt(slot.row, slot.col, fieldOf(s.design, slot.field), LineEnd::Yes);
  if (s.program.helpLeadsToReview(slot)) return Next::to(Step::Review);
  return Next::enterFrom(slotIndex, true);
}

}  // namespace quillory
