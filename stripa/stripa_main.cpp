// The STRIPA program: the shared label designer with STRIPA's profile.
#include "programs/label_program_main.h"
#include "stripa/stripa_program.h"

int main(int argc, char** argv) {
  return quillory::labelProgramMain(argc, argv, quillory::stripaProfile());
}
