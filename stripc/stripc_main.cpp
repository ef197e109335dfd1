// The STRIPC program: the shared label designer with STRIPC's profile.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripc/stripc_program.h"

namespace {

constexpr quillory::LabelProgramHelp kHelp{
    .name = "stripc",
    .summary = R"(Lay out and print labels 5 inches wide in three heights, up to seven lines and
one wide last line, on continuous pin-feed stock; label files .LB3.

)",
    .manual = R"(Full documentation: man stripc; the hand-over file, drives and printer
targets: man stripa
)",
};

}  // namespace

int main(int argc, char** argv) {
  return quillory::hostLabelProgram(
      argc, argv, kHelp, [](quillory::Platform& platform, const quillory::HandoverBlock& block) {
        return quillory::runLabelProgram(platform, block, quillory::stripcProfile());
      });
}
