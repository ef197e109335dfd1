// STRIPB's own part: labels 2 3/4 inches long, five heights, 15 lines.
#include "stripb/stripb_program.h"

#include "core/session.h"

namespace quillory {

const ProgramProfile& StripbProgram::profile() const {
  static const ProgramProfile p{
      ProgramKind::StripB, "STRIPB", "~X:S=35FORMAT/", 15, 15, ".LB2",
      {DesignField::textLine(1), DesignField::textLine(2), DesignField::textLine(3), DesignField::textLine(4),
       DesignField::textLine(5), DesignField::textLine(6), DesignField::textLine(7), DesignField::textLine(8),
       DesignField::textLine(9), DesignField::textLine(10), DesignField::textLine(11), DesignField::textLine(12),
       DesignField::textLine(13), DesignField::textLine(14), DesignField::textLine(15), DesignField::height()},
      "~X:S=SAVE200/", "~X:S=LOAD200/", "~X:S=LOAD200,(3,73),(18,80),(3,73)/", false,
      {"~X:S=135/", "~X:S=135A/"}};
  return p;
}

Next StripbProgram::selectLabelStock(Session&) { return Next::to(Step::MenuBar); }
void StripbProgram::drawLabelScreen(Session&) {}
std::vector<EntrySlot> StripbProgram::entrySlots(const LabelDesign&) const { return {}; }
void StripbProgram::beforeEntry(Session&, const EntrySlot&, bool) {}
ReviewBox StripbProgram::reviewBox() const { return {"~X:S=350B,(1,49),(6,80),(18,16)/", 0}; }

}  // namespace quillory
