// The STRIPB program: the shared label designer with STRIPB's own stock part.
#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "stripb/stripb_program.h"

int main(int argc, char** argv) {
  quillory::StripbProgram program;
  return quillory::hostLabelProgram(argc, argv, [&](quillory::Platform& platform, const quillory::HandoverBlock& block) {
    return quillory::runLabelProgram(platform, block, program);
  });
}
