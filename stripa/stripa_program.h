// STRIPA: labels of five widths and five heights, up to 11 typed lines.
#pragma once
#include "core/program_profile.h"

namespace quillory {

const ProgramProfile& stripaProfile();

}  // namespace quillory
