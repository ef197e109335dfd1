// The label programs of the suite by their profiles, for whatever works
// with more than one of them without a terminal (a label file's program
// from its file type). The core never depends on this list: a program is
// its profile alone.
#pragma once
#include <span>
#include <string_view>

#include "core/program_profile.h"

namespace quillory {

// The programs of the list (programs.list), in its order.
std::span<const ProgramProfile* const> labelPrograms();
// The program whose label files have this type (".LB1", in any case);
// nullptr for none.
const ProgramProfile* programForFileType(std::string_view fileType);
// The program of this name ("STRIPA", in any case); nullptr for none.
const ProgramProfile* programNamed(std::string_view name);

}  // namespace quillory
