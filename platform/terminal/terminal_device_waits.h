// The printer's waits on the terminal: the screen shown, then one sleep on
// the printer's descriptor and the keyboard together.
#pragma once
#include <cstdint>

#include "platform/device_waits.h"
#include "platform/terminal/terminal_session.h"

namespace quillory {

class TerminalDeviceWaits : public DeviceWaits {
 public:
  explicit TerminalDeviceWaits(TerminalSession& session) : session_(session) {}

  // One poll on `fd`, the keyboard and window changes, ending by `untilMs`
  // or when an unfinished key (a lone Esc) is due.
  bool waitFor(int fd, short events, std::int64_t untilMs) override;

 private:
  TerminalSession& session_;
};

}  // namespace quillory
