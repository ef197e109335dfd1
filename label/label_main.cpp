// LABEL, the menu program that starts the label programs: with the hand-over
// file it is given, or its own default one, it lets the user start STRIPA,
// STRIPB or STRIPC (which replace it, and start it again at their Exit) or
// quit. Installed also as qlry and qlryx, which answer under their own name.
#include <optional>
#include <string>

#include "label/default_handover.h"
#include "label/label_menu.h"
#include "platform/terminal/program_host.h"

namespace {

constexpr quillory::CommandHelp kHelp{
    .name = "label",
    .synopsis = "[HANDOVER_FILE]",
    .text = R"(Show the menu of the Quillory label programs and start the one chosen:
1 STRIPA (labels 2 1/2" to 5" wide), 2 STRIPB (2 3/4" long), 3 STRIPC
(5" wide); Q or Esc quits. The label program gets HANDOVER_FILE and starts
this menu again when the user leaves it.

Without HANDOVER_FILE the menu uses $XDG_DATA_HOME/quillory/handover
(~/.local/share/quillory/handover), created on first use with drive C, the
data directory LABELS and the printer LPT1 printing to a file.

      --help     display this help and exit
      --version  output version information and exit

Exit status: 0 after Q; 1 wrong use, or the label program could not be
started; 2 a bad hand-over file, or no terminal.

Full documentation, with the hand-over file, drives and printer targets:
man label
)",
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quillory;
  return hostMenuProgram(argc, argv, kHelp, defaultHandoverFile,
                         [](Console& console, Keyboard& keys,
                            const HandoverBlock& block) -> std::optional<std::string> {
                           const MenuChoice choice = runLabelMenu(console, keys, block);
                           if (choice == MenuChoice::Quit) return std::nullopt;
                           return std::string(programOf(choice));
                         });
}
