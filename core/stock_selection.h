// The pieces of a stock selection that every program shares: a menu row of
// stock items chosen with the arrow keys and Enter, the fixed row of a
// preset size, and the Y/N confirmation box.
#pragma once
#include "core/session.h"

namespace quillory {

// SelectLabelStock from the profile: the preset size, the width menu, the
// height menu, each where the program has one, then the confirmation. Ends
// in the label screen (accepted) or the menu bar.
Next selectLabelStock(Session& s);

// Runs a menu row from its first item and gives the chosen item's code.
std::string_view chooseStockItem(Session& s, const StockMenu& menu);
// A size that the program does not let the user choose, in black on white.
void showPresetStock(Session& s, const PresetStock& preset);
// The confirmation box: Y opens the label screen, N goes to the menu bar.
Next confirmStock(Session& s);

}  // namespace quillory
