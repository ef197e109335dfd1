// The STRIPC program: the shared label designer with STRIPC's own stock part.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripc/stripc_program.h"

int main(int argc, char** argv) {
  quillory::StripcProgram program;
  return quillory::hostLabelProgram(argc, argv, [&](quillory::Platform& platform, const quillory::HandoverBlock& block) {
    return quillory::runLabelProgram(platform, block, program);
  });
}
