// The STRIPB program: the shared label designer with STRIPB's profile.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripb/stripb_program.h"

namespace {

constexpr quillory::LabelProgramHelp kHelp{
    .name = "stripb",
    .summary = R"(Lay out and print labels 2 3/4 inches long in five heights (height plus gap,
1/2 to 3 inches), up to 15 lines, on continuous pin-feed stock; label
files .LB2.

)",
    .manual = R"(Full documentation: man stripb; the hand-over file, drives and printer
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
