// STRIPC's own part: labels 5 inches wide, three heights, seven lines and
// a wide last line.
#include "stripc/stripc_program.h"

#include "core/session.h"

namespace quillory {

const ProgramProfile& StripcProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripC, "STRIPC", "~X:S=50FORMAT/", 18, 7, ".LB3",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::last(),
       DesignField::height(), DesignField::width()},
      "~X:S=SAVE300/", "~X:S=LOAD300/", "~X:S=LOAD300,(3,73),(18,80),(3,73)/", true,
      {"~X:S=150/"}};
  return p;
}

Next StripcProgram::selectLabelStock(Session&) { return Next::to(Step::MenuBar); }
void StripcProgram::drawLabelScreen(Session&) {}
std::vector<EntrySlot> StripcProgram::entrySlots(const LabelDesign&) const { return {}; }
void StripcProgram::beforeEntry(Session&, const EntrySlot&, bool) {}
ReviewBox StripcProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(15,25)/", 1000}; }

}  // namespace quillory
