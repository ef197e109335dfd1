// Waiting for the printer while the keyboard is read.
#include "platform/terminal/terminal_device_waits.h"

#include <poll.h>

#include <algorithm>

namespace quillory {

bool TerminalDeviceWaits::waitFor(int fd, short events, std::int64_t untilMs) {
  session_.start();
  session_.refresh();
  int wait = static_cast<int>(std::clamp<std::int64_t>(untilMs - session_.nowMs(), 0, 60'000));
  const int keyDue = session_.keyDueInMs();
  if (keyDue >= 0 && keyDue < wait) wait = keyDue;
  return session_.readInput(wait, pollfd{fd, events, 0});
}

}  // namespace quillory
