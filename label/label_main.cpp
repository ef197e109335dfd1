// LABEL, the menu program that starts the label programs: with the hand-over
// file it is given, or its own default one, it lets the user start a label
// program of the list (which replaces it, and starts it again at its Exit)
// or quit. Installed also as qlry and qlryx, which answer under their own name.
#include <optional>
#include <string>

#include "label/default_handover.h"
#include "label/label_menu.h"
#include "platform/help_text.h"
#include "platform/terminal/program_host.h"

namespace {

// --help after the usage line, with the menu's programs.
std::string helpText() {
  return "Show the menu of the Quillory label programs and start the one chosen:\n" +
         quillory::fillParagraph(quillory::menuChoicesText() +
                                 "; Q or Esc quits. The label program gets HANDOVER_FILE and "
                                 "starts this menu again when the user leaves it.") +
         R"(
Without HANDOVER_FILE the menu uses $XDG_DATA_HOME/quillory/handover
(~/.local/share/quillory/handover), created on first use with drive C, the
data directory LABELS and the printer LPT1 printing to a file.

      --help     display this help and exit
      --version  output version information and exit

Exit status: 0 after Q; 1 wrong use, or the label program could not be
started; 2 a bad hand-over file, or no terminal.

Full documentation, with the hand-over file, drives and printer targets:
man label
)";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillory;
  const std::string text = helpText();
  const CommandHelp help{.name = "label", .synopsis = "[HANDOVER_FILE]", .text = text};
  return hostMenuProgram(argc, argv, help, defaultHandoverFile,
                         [](Console& console, Keyboard& keys,
                            const HandoverBlock& block) -> std::optional<std::string> {
                           const MenuChoice choice = runLabelMenu(console, keys, block);
                           if (choice == MenuChoice::Quit) return std::nullopt;
                           return std::string(programOf(choice));
                         });
}
