// The STRIPB program: the shared label designer with STRIPB's profile.
#include "programs/label_program_main.h"
#include "stripb/stripb_program.h"

int main(int argc, char** argv) {
  return quillory::labelProgramMain(argc, argv, quillory::stripbProfile());
}
