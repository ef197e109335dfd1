// The test face's hand-over block with the printer's control strings set,
// so that a job shows where each one goes: the label boundary (slot 9), the
// line code (slot 11) and the last line's code (slot 8). By default they are
// "<B>", "<L>" and "<S>".
#pragma once
#include "core/print_layout.h"
#include "platform/handover_block.h"
#include "platform/testing/test_platform.h"

namespace quillory::testing {

inline HandoverBlock withControlStrings(const PrinterCodes& codes = {
                                            .boundary = "<B>", .line = "<L>", .lastLine = "<S>"}) {
  HandoverBlock b = TestPlatform::defaultBlock();
  b.slots[8] = codes.lastLine;
  b.slots[9] = codes.boundary;
  b.slots[11] = codes.line;
  return b;
}

}  // namespace quillory::testing
