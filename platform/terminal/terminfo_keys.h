// The terminal's own key table: what terminfo says the cursor, editing and
// function keys and Backspace send, alone and with Shift, Ctrl or Alt, as
// entries for the key decoder.
#pragma once
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quillory {

// Reads the entries of the terminal set up by setupterm() or newterm().
// Entries of one byte other than Backspace are left out: such a terminal
// means a control key (^H, ^J), which the decoder already gives as itself.
std::vector<KeySequence> terminfoKeySequences();

}  // namespace quillory
