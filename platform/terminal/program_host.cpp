// Placeholder host until the terminal face lands.
#include "platform/terminal/program_host.h"

namespace quillory {

int hostLabelProgram(int, char**, const ProgramBody&) { return 0; }

}  // namespace quillory
