// The clock: a monotonic count of milliseconds and pauses measured on it.
#pragma once
#include <cstdint>

namespace quillory {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic clock (a pause across midnight lasts its time).
  virtual std::int64_t nowMs() = 0;
  // Waits until at least `ms` milliseconds have passed. Keys typed meanwhile
  // are kept for later; nothing is read or drawn by the program.
  virtual void pause(std::int64_t ms) = 0;
};

}  // namespace quillory
