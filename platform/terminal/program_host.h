// Runs a label program on the real terminal: reads the hand-over file named
// on the command line (all slots empty without one), sets up the terminal
// face, the label files, the printer and the hand-over to the menu program,
// and turns every way out into the exit status of the contract.
#pragma once
#include <functional>

#include "platform/handover_file.h"
#include "platform/platform.h"

namespace quillory {

using ProgramBody = std::function<int(Platform&, const HandoverBlock&)>;

int hostLabelProgram(int argc, char** argv, const ProgramBody& body);

}  // namespace quillory
