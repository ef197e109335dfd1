// The label screen, label text entry line by line, the review box and the
// help page, shared by every program; each program's profile gives its rows,
// widths and outline.
#pragma once
#include <cstdint>
#include <vector>

#include "core/session.h"

namespace quillory {

// OpenLabelScreen: the pause, the label screen, the lines, the outline, and
// entry from the first field.
Next openLabelScreen(Session& s);
// The part of OpenLabelScreen after the clear: the stored label screen,
// ShowLabelLines and DrawLabelOutline. It draws the design; it never changes it.
void drawLabelScreen(Session& s);
// Empties the lines that the design's height never types, whatever a file
// brought: what opening the label screen does before entry and printing.
void clearUntypedLines(const ProgramProfile& p, LabelDesign& d);
// The fields that text entry opens, in order, for the design's height.
std::vector<EntrySlot> entrySlotsOf(const ProgramProfile& p, const LabelDesign& d);
// EnterLabelLines from an entry slot.
Next enterLabelLines(Session& s, int slot, bool reopen);
Next reviewLabel(Session& s);
Next showLabelHelp(Session& s, int slot);

// Markers that entry leaves in column 17 as it goes. The first line's marker
// is drawn in the colour in force (the outline's, or white on black when the
// line opens again) and comes with the header " DATA FILES - ..." on row 1.
inline constexpr std::uint8_t Marker = 16;
inline constexpr int MarkerCol = 17;
void drawFirstLineMarker(Session& s, int row);
void drawLineMarker(Session& s, int row);
// The marker of a text line as entry opens it: the first line's or another's.
void drawEntryMarker(Session& s, const EntrySlot& slot);

}  // namespace quillory
