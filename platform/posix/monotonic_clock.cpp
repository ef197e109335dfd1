// The host's monotonic clock.
#include "platform/posix/monotonic_clock.h"

#include <time.h>

#include <cerrno>

namespace quillory {

std::int64_t monotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Fractions of a millisecond are dropped: 2 s and 1,999,999 ns give 2001.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

double monotonicSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void MonotonicClock::pause(std::int64_t ms) {
  if (ms <= 0) return;
  // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
  // A signal cuts the sleep short with the remainder in `left`, so the next round sleeps only
  // that.
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

}  // namespace quillory
