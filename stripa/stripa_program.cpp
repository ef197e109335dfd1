// STRIPA's own part: its stock, label screen, outline and line layout.
#include "stripa/stripa_program.h"

#include "core/session.h"

namespace quillory {

const ProgramProfile& StripaProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripA, "STRIPA", "~X:S=10FORMAT/", 18, 12, ".LB1",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::textLine(8),
       DesignField::textLine(9), DesignField::textLine(10), DesignField::textLine(11), DesignField::textLine(12),
       DesignField::reserved(), DesignField::height(), DesignField::width()},
      "~X:S=SAVE100/", "~X:S=LOAD100/", "~X:S=LOAD100,(3,73),(18,80),(3,73)/", false,
      {"~X:S=100/"}};
  return p;
}

Next StripaProgram::selectLabelStock(Session&) { return Next::to(Step::MenuBar); }
void StripaProgram::drawLabelScreen(Session&) {}
std::vector<EntrySlot> StripaProgram::entrySlots(const LabelDesign&) const { return {}; }
void StripaProgram::beforeEntry(Session&, const EntrySlot&, bool) {}
ReviewBox StripaProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(15,25)/", 500}; }
bool StripaProgram::helpLeadsToReview(const EntrySlot& slot) const { return slot.currentLine == 11; }

}  // namespace quillory
