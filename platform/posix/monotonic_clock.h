// The host's monotonic clock (CLOCK_MONOTONIC): the one every face of the
// suite measures time on. Its pauses are plain sleeps; a face that watches
// the keyboard meanwhile (the terminal) makes its own pauses on the same
// clock.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace quillory {

// Milliseconds on the host's monotonic clock.
std::int64_t monotonicMs();
// Seconds on the same clock, to the nanosecond (for measuring rates).
double monotonicSeconds();

class MonotonicClock : public Clock {
 public:
  std::int64_t nowMs() override { return monotonicMs(); }
  void pause(std::int64_t ms) override;
};

}  // namespace quillory
