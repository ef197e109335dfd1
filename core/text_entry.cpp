// The label screen from the program's profile, label text entry line by
// line, the review box and the help page.
#include "core/text_entry.h"

#include <algorithm>

#include "core/field_editor.h"
#include "core/screen_commands.h"
#include "platform/fitted_text.h"

namespace quillory {
namespace {

// Draws the label screen and takes the user through text entry, help and review, each step
// returning the Next that names the step to follow. The profile's rows and the design's width and
// height codes are turned into a list of entry slots, and entry walks that list by index. Help and
// line restart hand the same index back, so entry resumes at the field it left. Typed text lives
// in the session's design, which the screen is redrawn from, so both codes must be set before any
// of this runs.
constexpr int ReviewToneHz = 40;
constexpr int ReviewToneTicks = 20;

std::string markerText() {
  return std::string(1, static_cast<char>(Marker));
}

void showLabelLines(Session& s, const HeightRow& h) {
  const ProgramProfile& p = s.profile;
  s.console.setColours(pens::WhiteOnBlack);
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
  c.setColours(pens::WhiteOnBlack);
  if (h.markerRow) c.writeAt(h.markerRow, MarkerCol, markerText());
  // The edge reaches one column past the text on both sides: text at column 20 with 30 characters
  // fills 20 to 49, the edge 19 to 50. Row 0 means no edge.
  if (h.bottomEdgeRow)
    c.writeAt(h.bottomEdgeRow, p.textLines.col - 1,
              std::string(static_cast<std::size_t>(w.chars + 2), '\xDF'));
  // This pen matters even when no right edge follows: it stays in force after the outline, and the
  // first line's marker is drawn in it.
  c.setColours(pens::BlackOnBlue);
  if (w.rightEdgeCol) {
    c.setColours(pens::WhiteOnBlue);
    const int lastTextRow = p.textLines.firstRow + h.lines - 1;
    for (int row = p.textLines.firstRow; row <= lastTextRow; ++row)
      c.writeAt(row, w.rightEdgeCol, "\xDD");
  }
}

// Before the last line's field opens: its prompt below the main lines,
// the first time, and an empty field blanked.
void beforeLastLine(Session& s, const EntrySlot& slot, bool reopened) {
  const ProgramProfile& p = s.profile;
  const LastLineLayout& last = *p.lastLine;
  if (!reopened && !last.prompt.empty()) {
    const HeightRow& h = heightRowOf(p, s.design.heightCode);
    // First row after the main lines: firstRow 8 with 3 lines gives 11. It is also the row of the
    // extra line that showsLineBelow adds, so the prompt is written over that line.
    const int promptRow = p.textLines.firstRow + h.lines;
    if (std::find(last.promptMarkedFor.begin(), last.promptMarkedFor.end(), h.code) !=
        last.promptMarkedFor.end())
      drawLineMarker(s, promptRow);
    s.console.setColours(pens::WhiteOnBlack);
    s.console.writeAt(promptRow, p.textLines.col, last.prompt, LineEnd::Yes);
  }
  if (s.design.lastLine.empty())
    s.console.writeAt(slot.row, slot.col, std::string(static_cast<std::size_t>(slot.width), ' '));
}

// What is drawn before a field opens: the line's marker, or what comes
// before the last line.
void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) {
  if (slot.field.kind != DesignField::Kind::LastLine) return drawEntryMarker(s, slot);
  beforeLastLine(s, slot, reopened);
}

// The copies that entering `slot` makes: each copy replaces its line, on
// the screen too (the old text cleared first, so a shorter copy leaves none
// of it).
void makeCopies(Session& s, const EntrySlot& slot) {
  const ProgramProfile& p = s.profile;
  for (const LineCopy& copy : heightRowOf(p, s.design.heightCode).copies) {
    if (slot.field != DesignField::textLine(copy.after)) continue;
    std::string& line = fieldOf(s.design, DesignField::textLine(copy.line));
    line = fieldOf(s.design, DesignField::textLine(copy.from));
    const int row = p.textLines.firstRow + copy.line - 1;
    s.console.writeAt(row, p.textLines.col, std::string(static_cast<std::size_t>(slot.width), ' '));
    s.console.writeAt(row, p.textLines.col, line, LineEnd::Yes);
  }
}

// A line left with text typed on it holds that text; an empty result keeps
// the line's earlier text.
void keepTyped(Session& s, const EntrySlot& slot, const std::string& typed) {
  if (!typed.empty()) fieldOf(s.design, slot.field) = typed;
}

bool helpLeadsToReview(const ProgramProfile& p, const EntrySlot& slot) {
  // A helpReviewLine of 0 or less turns this off for the program.
  return p.helpReviewLine > 0 && slot.field == DesignField::textLine(p.helpReviewLine);
}

}  // namespace

void drawLabelScreen(Session& s) {
  const ProgramProfile& p = s.profile;
  const HeightRow& h = heightRowOf(p, s.design.heightCode);
  // A height with a label screen of its own overrides the profile's common one. It goes out before
  // the lines and the outline, which are written on top of it.
  s.console.command(h.labelScreen.value_or(p.screens.label), p.screens.labelLineEnd);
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
  s.console.writeAt(row, MarkerCol, markerText());
  // Set only after the marker is written, because the marker takes the pen already in force. The
  // header may fill columns 30 to Cols, which is Cols - 29 columns.
  s.console.setColours(pens::WhiteOnBlue);
  // To the end of the row, clear of the ruler below.
  s.console.writeAt(
      1, 30,
      captionKeepingEnd(" DATA FILES - ", s.block.dataDriveText() + s.block.dataDirPart(),
                        ScreenModel::Cols - 29));
  s.console.setColours(pens::WhiteOnBlack);
}

void drawLineMarker(Session& s, int row) {
  s.console.setColours(pens::WhiteOnBlack);
  s.console.writeAt(row, MarkerCol, markerText());
}

void drawEntryMarker(Session& s, const EntrySlot& slot) {
  if (slot.field == DesignField::textLine(1))
    drawFirstLineMarker(s, slot.row);
  else
    drawLineMarker(s, slot.row);
}

Next openLabelScreen(Session& s) {
  s.console.setColours(pens::WhiteOnBlack);
  // Whatever box is on screen (confirmation, review, load screen) stays
  // visible for this second.
  s.pauseMs(1000);
  s.console.clearScreen();
  // Done before drawing, so that text in a line this height skips neither shows on the screen nor
  // stays in the design.
  clearUntypedLines(s.profile, s.design);
  drawLabelScreen(s);
  return Next::enterFrom(0);
}

Next enterLabelLines(Session& s, int from, bool reopen) {
  const std::vector<EntrySlot> slots = entrySlotsOf(s.profile, s.design);
  for (int i = from; i < static_cast<int>(slots.size()); ++i) {
    const EntrySlot& slot = slots[static_cast<std::size_t>(i)];
    // Only the first field of this pass can count as reopened; the fields after it get their full
    // drawing, the last line's prompt included.
    beforeEntry(s, slot, reopen && i == from);
    FieldResult r = editLineField(s.console, s.keyboard, Field{slot.row, slot.col, slot.width});
    switch (r.end) {
      case FieldEnd::Entered:
        keepTyped(s, slot, r.text);
        // Runs after keepTyped so that the copies take the new text. Only Enter makes copies; the
        // review and menu keys store the line without them.
        makeCopies(s, slot);
        break;
      case FieldEnd::HelpKey:
        // The typed text is not stored, so the field shows its earlier text again after the help
        // page.
        return Next{Step::Help, i, false};
      case FieldEnd::RestartLineKey:
        // Cleared directly, because keepTyped ignores an empty result and could not empty the
        // line.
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
        // Unlike MenuKey, this drops what was typed on the current line; lines already entered
        // stay in the design.
        return Next::to(Step::MenuBar);
    }
  }
  // Reached when the last slot is entered, or at once if `from` is past the end of the list.
  return Next::to(Step::Review);
}

Next reviewLabel(Session& s) {
  const ReviewBox& box = s.profile.review;
  s.console.command(screens::SaveScreen);
  s.console.setColours(pens::WhiteOnRed);
  s.console.command(box.command);
  for (;;) {
    Key k = s.keyboard.waitKey();
    if (k.is('N') || k.is('n')) {
      s.console.setColours(pens::GreyOnBlack);
      // Adds to the one-second pause that opening the label screen makes: a refusalPauseMs of 500
      // keeps the box up for about 1.5 seconds.
      if (box.refusalPauseMs > 0) s.pauseMs(box.refusalPauseMs);
      return Next::to(Step::OpenLabelScreen);
    }
    if (k.is('Y') || k.is('y')) {
      s.console.setColours(pens::YellowOnBlack);
      return Next::to(Step::Print);
    }
    // Keys other than Y and N sound the tone, and the box goes on waiting.
    s.tone.sound(ReviewToneHz, ReviewToneTicks);
  }
}

Next showLabelHelp(Session& s, int slotIndex) {
  const std::vector<EntrySlot> slots = entrySlotsOf(s.profile, s.design);
  // at() throws std::out_of_range for an index outside the list, so the index must come from entry
  // with the same width and height codes.
  const EntrySlot& slot = slots.at(static_cast<std::size_t>(slotIndex));
  s.console.command(screens::SaveScreen);
  s.console.command(screens::HelpPage);
  while (!s.keyboard.waitKey().is(keys::Esc)) {
  }
  s.console.command(screens::RestoreScreen);
  s.console.setColours(pens::WhiteOnBlack);
  // The saved screen can still show text typed before help was asked for, so the field is
  // rewritten from the design.
  s.console.writeAt(slot.row, slot.col, fieldOf(s.design, slot.field), LineEnd::Yes);
  if (helpLeadsToReview(s.profile, slot)) return Next::to(Step::Review);
  // Reopening with true keeps the last line's prompt from being drawn a second time.
  return Next::enterFrom(slotIndex, true);
}

}  // namespace quillory
