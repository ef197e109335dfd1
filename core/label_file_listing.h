// The listing of the label files in the data directory, as the save and
// load steps show it.
#pragma once
#include "core/session.h"

namespace quillory {

// Writes the names of the program's label files (in capitals, sorted) from
// row 3, column 5, five to a row in columns of 13, in the colours in force.
// Each further row follows a line end, so a long listing scrolls by the
// screen's own rules: the whole screen, or the band in force. Gives the
// failure number of the listing, 0 when it worked.
int listLabelFiles(Session& s);

}  // namespace quillory
