// Label text entry line by line, the review box and the help page, shared
// by the three programs; each program gives its own rows, widths and order.
#pragma once
#include "core/session.h"

namespace quillory {

// OpenLabelScreen: the pause, the label screen, the lines, the outline, and
// entry from the first field.
Next openLabelScreen(Session& s);
// EnterLabelLines from an entry slot.
Next enterLabelLines(Session& s, int slot, bool reopen);
Next reviewLabel(Session& s);
Next showLabelHelp(Session& s, int slot);

}  // namespace quillory
