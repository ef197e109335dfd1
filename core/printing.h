// Printing: the print step, the copies, the test label, the key check and
// the printer failure notices.
#pragma once
#include "core/session.h"

namespace quillory {

// printStep: the print screen and the quantity, asked again after a test
// label, an empty quantity or a printer failure; ends in the menu bar when a
// job has ended, or at once on Esc.
Next printStep(Session& s);

// How a print job or a test label ended.
enum class JobOutcome {
  Done,       // the job end was sent and the device closed
  Abandoned,  // Esc between labels: the device was closed, nothing more sent
  Failed,     // a printer failure; its notice has been shown
};

// The print job: `copyCount` copies of the LabelDesign (none below 1).
JobOutcome printCopies(Session& s, long copyCount);
// One test label: opened, sent, closed; no copy number, no key check.
JobOutcome printTestLabel(Session& s);

// The printer notice for a failure number: save the screen, the notice,
// 3 seconds, close the device if open, restore the screen. The caller goes
// on at the start of the print step (Step::Print).
void handlePrinterFailure(Session& s, int failureNumber);

}  // namespace quillory
