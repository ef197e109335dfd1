// The data path check that opens the save and load steps, and the two
// failure tables that take over every other failure of their file
// operations: a message on the step's own screen, a pause or a wait for the
// Space bar, and where the step goes on.
#pragma once
#include <string>
#include <string_view>

#include "core/session.h"
#include "platform/label_store.h"

namespace quillory {

enum class FailureOutcome {
  RetryListing,  // the step goes on at its listing and asks for a name again
  MenuBar,       // the step ends with showMenuBar
  PrinterFault,  // the save hands the failure number to handlePrinterFailure
};

// The data directory of the run: `dataDrive` and `dataDir` of the HandoverBlock.
DataDirectory dataDirectoryOf(const Session& s);

// Creates the empty drive-test file INTAL of `fileType`. On failure writes
// "DISK OR DRIVE NOT READY" at row 17, column 10 in the colours in force,
// pauses 3 seconds and gives false.
bool checkDataPath(Session& s, std::string_view fileType);

// The save's and the load's failure tables. `failurePlace` is the number of
// the step where the failure arose; `fileName` the name typed last.
FailureOutcome handleSaveFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName);
FailureOutcome handleLoadFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName);

// Asks for the Space bar at rows 10 and 12, waits for it and erases the ask.
void awaitSpaceBar(Session& s);

// "ERROR " + " 61" + " IN LINE" + " 11": the failure line of the catch-alls.
std::string failureLine(int failureNumber, int failurePlace);

}  // namespace quillory
