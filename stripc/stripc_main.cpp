// The STRIPC program: the shared label designer with STRIPC's profile.
#include "programs/label_program_main.h"
#include "stripc/stripc_program.h"

int main(int argc, char** argv) {
  return quillory::labelProgramMain(argc, argv, quillory::stripcProfile());
}
