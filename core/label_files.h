// Saving and loading label files: the save and load steps of the menu bar.
#pragma once
#include "core/session.h"

namespace quillory {

// saveLabelFile: the data path check, the listing, a name, the file
// written. Ends in the menu bar, or at the print screen after a printer
// fault.
Next saveLabelFile(Session& s);
// loadLabelFile: the data path check, the listing in its band, a name, the
// file read into the LabelDesign. Ends in the program's label screen after a
// load, else in the menu bar.
Next loadLabelFile(Session& s);

}  // namespace quillory
