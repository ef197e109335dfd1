// Label text entry, review and help.
#include "core/text_entry.h"

namespace quillory {

Next openLabelScreen(Session&) { return Next::to(Step::MenuBar); }
Next enterLabelLines(Session&, int, bool) { return Next::to(Step::MenuBar); }
Next reviewLabel(Session&) { return Next::to(Step::MenuBar); }
Next showLabelHelp(Session&, int) { return Next::to(Step::MenuBar); }

}  // namespace quillory
