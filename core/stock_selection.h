// The pieces of a stock selection that every program shares: a menu row of
// stock items chosen with the arrow keys and Enter, the fixed row of a
// preset size, and the Y/N confirmation box.
#pragma once
#include <string_view>
#include <vector>

#include "core/session.h"

namespace quillory {

struct StockItem {
  std::string_view text;  // drawn exactly, blanks included
  int col;
  std::string_view code;  // the code the LabelDesign takes
};

struct StockMenu {
  std::string_view title;  // drawn at column 4 of the menu's row
  int row;
  std::vector<StockItem> items;
};

// Runs a menu row from its first item and gives the chosen item's code.
std::string_view chooseStockItem(Session& s, const StockMenu& menu);
// A size that the program does not let the user choose: title at column 4
// and the item at column 30 of `row`, both in black on white.
void showPresetStock(Session& s, int row, std::string_view title, std::string_view item);
// The confirmation box: Y opens the label screen, N goes to the menu bar.
Next confirmStock(Session& s);

}  // namespace quillory
