// STRIPB: labels 2 3/4 inches long in five heights (height plus gap), up to
// 15 lines.
#pragma once
#include "core/program_profile.h"

namespace quillory {

const ProgramProfile& stripbProfile();

}  // namespace quillory
