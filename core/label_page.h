// A label as a page printer prints it: the page is as wide as the stock and
// as tall as the label's pitch (its lines and the blank lines to the next
// label, at 6 lines an inch), each line in its band at the program's pitch.
// The printer control strings are for raw printers and have no place here.
#pragma once
#include "core/label_design.h"
#include "core/program_profile.h"
#include "platform/page.h"

namespace quillory {

// One label of a job (a copy, or a merged record's label).
Page labelPage(const ProgramProfile& program, const LabelDesign& design);
// The single label for lining up the stock.
Page testLabelPage(const ProgramProfile& program, const LabelDesign& design);

}  // namespace quillory
