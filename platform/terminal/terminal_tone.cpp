// Ringing the terminal's bell.
#include "platform/terminal/terminal_tone.h"

#include <unistd.h>

#include <string>

#include "platform/terminal/terminal_writer.h"

namespace quillory {

// Starts and refreshes the session before writing the bell, or the flash where there is no bell,
// then pauses for a length worked out from ticks.
void TerminalTone::sound(int, int ticks) {
  session_.start();
  session_.refresh();
  const std::string bell = terminal_writer::capability("bel");
  terminal_writer::writeAll(STDOUT_FILENO,
                            bell.empty() ? terminal_writer::capability("flash") : bell);
  session_.pause(toneMilliseconds(ticks));
}

}  // namespace quillory
