// The menu of LABEL: the label programs of the list and QUIT, chosen with
// the arrow keys and Enter, with a program's number, or Q or Esc to quit.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/handover_block.h"
#include "platform/keyboard.h"
#include "programs/program_list.h"

namespace quillory {

// A program of the list, or QUIT.
struct MenuChoice {
  const ProgramEntry* program = nullptr;  // nullptr: QUIT

  static const MenuChoice Quit;
  bool operator==(const MenuChoice&) const = default;
};
inline constexpr MenuChoice MenuChoice::Quit{};

// The menu has room for this many programs.
constexpr std::size_t MenuPrograms = 4;

// Draws the menu of `programs` (at most MenuPrograms) and reads keys until a
// choice is made.
MenuChoice runLabelMenu(Console& console, Keyboard& keyboard, const HandoverBlock& block,
                        ProgramList programs = programList());

// The programs as --help lists them after their numbers in the menu:
// "1 STRIPA (labels 2 1/2" to 5" wide), 2 STRIPB (2 3/4" long), ...": each
// program's menu item in small letters, the word "labels" said once.
std::string menuChoicesText(ProgramList programs = programList());

// The executable of a label program ("stripa"); empty for Quit.
std::string_view programOf(MenuChoice choice);

// The command line that starts the chosen program: its executable in
// `executableDir` (LABEL's own directory), given the hand-over file LABEL
// was given. Empty for Quit.
std::vector<std::string> programCommandLine(MenuChoice choice,
                                            const std::filesystem::path& executableDir,
                                            const std::string& handoverPath);

}  // namespace quillory
