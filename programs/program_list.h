// The label programs of the suite as the list of programs (programs.list)
// gives them, without their profiles: what the menu program, qlry-print's
// help and the programs' own --help need to name them.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "programs/program_entry.h"

namespace quillory {

using ProgramList = std::span<const ProgramEntry* const>;

// Every program of the list, in its order (the menu's).
ProgramList programList();

// The entry of the program of this name ("STRIPA", in any case); nullptr
// for none.
const ProgramEntry* programEntryNamed(std::string_view name, ProgramList list = programList());

// The programs' names or file types as a sentence lists them: "STRIPA,
// STRIPB or STRIPC", ".LB1, .LB2 or .LB3".
std::string programNamesText(ProgramList list = programList());
std::string fileTypesText(ProgramList list = programList());

// The end of a program's --help: where its full documentation is. The page
// of the list's first program also documents the hand-over file, the drives
// and the printer targets.
std::string manualText(const ProgramEntry& program, ProgramList list = programList());

}  // namespace quillory
