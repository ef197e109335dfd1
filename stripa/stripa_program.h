// STRIPA: labels of five widths and five heights, up to 11 typed lines.
#pragma once
#include "core/label_program.h"

namespace quillory {

class StripaProgram : public LabelProgram {
 public:
  const ProgramProfile& profile() const override;
  Next selectLabelStock(Session& s) override;
  void drawLabelScreen(Session& s) override;
  std::vector<EntrySlot> entrySlots(const LabelDesign& d) const override;
  void beforeEntry(Session& s, const EntrySlot& slot, bool reopened) override;
  ReviewBox reviewBox() const override;
  bool helpLeadsToReview(const EntrySlot& slot) const override;
};

}  // namespace quillory
