// The STRIPA program: the shared label designer with STRIPA's own stock part.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripa/stripa_program.h"

int main(int argc, char** argv) {
  quillory::StripaProgram program;
  return quillory::hostLabelProgram(argc, argv, [&](quillory::Platform& platform, const quillory::HandoverBlock& block) {
    return quillory::runLabelProgram(platform, block, program);
  });
}
