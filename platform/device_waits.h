// The waits of a printer face: a sleep on the printer's descriptor that
// also takes in the keys typed meanwhile.
#pragma once
#include <cstdint>

namespace quillory {

// Sleeps until `fd` shows `events` (poll events; fd -1 for none), a key is
// typed or an unfinished one is due, or the clock reaches `untilMs`; true
// when `fd` showed them. The terminal gives this, so that its screen is
// shown first and the keyboard read meanwhile.
class DeviceWaits {
 public:
  virtual ~DeviceWaits() = default;
  virtual bool waitFor(int fd, short events, std::int64_t untilMs) = 0;
};

}  // namespace quillory
