// Saving and loading label files.
#include "core/label_files.h"

namespace quillory {

Next saveLabelFile(Session&) { return Next::to(Step::MenuBar); }
Next loadLabelFile(Session&) { return Next::to(Step::MenuBar); }

}  // namespace quillory
