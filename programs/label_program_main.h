// The main of every label program: `main` of stripa/stripa_main.cpp and its
// like hands its profile here.
#pragma once
#include "core/program_profile.h"

namespace quillory {

// Answers --help from the program's entry in the list of programs, and runs
// the shared label designer with `profile` on the terminal; gives the exit
// status.
int labelProgramMain(int argc, char** argv, const ProgramProfile& profile);

}  // namespace quillory
