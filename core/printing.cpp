// Printing.
#include "core/printing.h"

namespace quillory {

Next printStep(Session&) { return Next::to(Step::MenuBar); }
void handlePrinterFailure(Session&, int) {}

}  // namespace quillory
