// STRIPB: labels 2 3/4 inches long in five heights (height plus gap), up to
// 15 lines.
#pragma once
#include "core/label_program.h"

namespace quillory {

class StripbProgram : public LabelProgram {
 public:
  const ProgramProfile& profile() const override;
  Next selectLabelStock(Session& s) override;
  void drawLabelScreen(Session& s) override;
  std::vector<EntrySlot> entrySlots(const LabelDesign& d) const override;
  void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) override;
  void afterEntry(Session& s, const EntrySlot& slot) override;
  ReviewBox reviewBox() const override;
};

}  // namespace quillory
