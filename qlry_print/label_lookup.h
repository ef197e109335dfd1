// Finding the LABEL of the command line: a name in the data directory of
// the hand-over file, found as the load step finds it, or a host path; the
// file type chooses the program. The file is read whole, as the load reads it.
#pragma once
#include <string>

#include "core/label_design.h"
#include "platform/handover_file.h"
#include "qlry_print/program_for_file_type.h"

namespace quillory::qprint {

struct FoundLabel {
  const PrintProgram* program = nullptr;
  LabelDesign design;
  std::string fileName;       // as the label programs name it: C:\LABELS\ACME.LB1, or the path
  std::string hostPath = {};  // where it is on this computer, as messages about its lines name it
};

// Throws BadInput when the label cannot be found or read.
FoundLabel findLabel(const std::string& label, const HandoverFile& handover);

}  // namespace quillory::qprint
