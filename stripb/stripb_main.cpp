// The STRIPB program: the shared label designer with STRIPB's profile.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripb/stripb_program.h"

namespace {

constexpr quillory::CommandHelp kHelp{
    .name = "stripb",
    .synopsis = "[HANDOVER_FILE]",
    .text = R"(Lay out and print labels 2 3/4 inches long in five heights (height plus gap,
1/2 to 3 inches), up to 15 lines, on continuous pin-feed stock; label
files .LB2.

The menu program label(1) starts it with its HANDOVER_FILE, which names the
data drive and directory and the printer; at Exit it starts the menu again.
Without HANDOVER_FILE it shows a notice that it must be started from the
menu, and ends.

      --help     display this help and exit
      --version  output version information and exit

Exit status: 0 after the notice; 1 wrong use, or the menu program could not
be started at Exit; 2 a bad hand-over file, a missing screen library or no
terminal.

Full documentation: man stripb; the hand-over file, drives and printer
targets: man stripa
)",
};

}  // namespace

int main(int argc, char** argv) {
  return quillory::hostLabelProgram(
      argc, argv, kHelp, [](quillory::Platform& platform, const quillory::HandoverBlock& block) {
        return quillory::runLabelProgram(platform, block, quillory::stripbProfile());
      });
}
