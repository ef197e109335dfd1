// STRIPC's own part of the label designer.
#pragma once
#include "core/label_program.h"

namespace quillory {

class StripcProgram : public LabelProgram {
 public:
  const ProgramProfile& profile() const override;
  Next selectLabelStock(Session& s) override;
  void drawLabelScreen(Session& s) override;
  std::vector<EntrySlot> entrySlots(const LabelDesign& d) const override;
  void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) override;
  ReviewBox reviewBox() const override;
};

}  // namespace quillory
