// The menu of LABEL: the three label programs and QUIT, chosen with the
// arrow keys and Enter, with 1 to 3, or Q or Esc to quit.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/handover_block.h"
#include "platform/keyboard.h"

namespace quillory {

enum class MenuChoice { StripA, StripB, StripC, Quit };

// Draws the menu and reads keys until a choice is made.
MenuChoice runLabelMenu(Console& console, Keyboard& keyboard, const HandoverBlock& block);

// The executable of a label program ("stripa").
std::string_view programOf(MenuChoice choice);

// The command line that starts the chosen program: its executable in
// `executableDir` (LABEL's own directory), given the hand-over file LABEL
// was given. Empty for Quit.
std::vector<std::string> programCommandLine(MenuChoice choice,
                                            const std::filesystem::path& executableDir,
                                            const std::string& handoverPath);

}  // namespace quillory
