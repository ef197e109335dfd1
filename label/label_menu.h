// The menu of LABEL: the three label programs and QUIT, chosen with the
// arrow keys and Enter, with 1 to 3, or Q or Esc to quit.
#pragma once
#include <string_view>

#include "platform/console.h"
#include "platform/handover_block.h"
#include "platform/keyboard.h"

namespace quillory {

enum class MenuChoice { StripA, StripB, StripC, Quit };

// Draws the menu and reads keys until a choice is made.
MenuChoice runLabelMenu(Console& console, Keyboard& keyboard, const HandoverBlock& block);

// The executable of a label program ("stripa").
std::string_view programOf(MenuChoice choice);

}  // namespace quillory
