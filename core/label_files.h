// Saving and loading label files.
#pragma once
#include "core/session.h"

namespace quillory {

// saveLabelFile; ends in the menu bar (or the print screen after a printer fault).
Next saveLabelFile(Session& s);
// loadLabelFile; ends in the program's label screen after a load, else the menu bar.
Next loadLabelFile(Session& s);

}  // namespace quillory
