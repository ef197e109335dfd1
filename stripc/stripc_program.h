// STRIPC: labels 5 inches wide in three heights, up to seven main lines
// and one wide last line.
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
