// Printing: the print step, the copies, the test label, the key check and
// the printer failure notices.
#pragma once
#include "core/session.h"

namespace quillory {

// printStep, ending in the menu bar.
Next printStep(Session& s);

// The printer notice for a failure number: save the screen, the notice,
// 3 seconds, close the device if open, restore the screen. The caller goes
// on at the start of the print step (Step::Print).
void handlePrinterFailure(Session& s, int failureNumber);

}  // namespace quillory
