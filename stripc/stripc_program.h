// STRIPC: labels 5 inches wide in three heights, up to seven main lines
// and one wide last line.
#pragma once
#include "core/program_profile.h"

namespace quillory {

const ProgramProfile& stripcProfile();

}  // namespace quillory
