// The STRIPA program: the shared label designer with STRIPA's profile.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripa/stripa_program.h"

namespace {

constexpr quillory::LabelProgramHelp kHelp{
    .name = "stripa",
    .summary = R"(Lay out and print labels 2 1/2 to 5 inches wide and 5/16 to 1 15/16 inch
high, up to 11 lines, on continuous pin-feed stock; label files .LB1.

)",
    .manual = R"(Full documentation, with the hand-over file, drives and printer targets:
man stripa
)",
};

}  // namespace

int main(int argc, char** argv) {
  return quillory::hostLabelProgram(
      argc, argv, kHelp, [](quillory::Platform& platform, const quillory::HandoverBlock& block) {
        return quillory::runLabelProgram(platform, block, quillory::stripaProfile());
      });
}
