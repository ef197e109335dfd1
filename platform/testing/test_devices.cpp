// Printer capture with injected failures.
#include "platform/testing/test_devices.h"

#include <algorithm>

#include "platform/failure_numbers.h"

namespace quillory {

// Records what a program prints and answers with failures queued beforehand. A successful open
// starts a new job and offset count, offer accepts bytes and deliver runs the events whose offset
// has been reached. Without a clock, accepted bytes are delivered at once; after slow, they queue
// until wait or close delivers them.
int TestPrinter::open(std::string_view deviceName) {
  opened.emplace_back(deviceName);
  if (!openFailures_.empty()) {
    int n = openFailures_.front();
    openFailures_.pop_front();
    return n;
  }
  open_ = true;
  ++opens;
  jobs.emplace_back();
  accepted_ = delivered_ = 0;
  if (clock_) lastProgressMs_ = clock_->nowMs();
  return 0;
}

void TestPrinter::slow(TestClock& clock, std::size_t bytesPerStep, std::int64_t msPerStep,
                       std::size_t queue) {
  clock_ = &clock;
  bytesPerStep_ = bytesPerStep;
  msPerStep_ = msPerStep;
  queue_ = queue;
}

int TestPrinter::offer(std::string_view b, std::size_t& accepted) {
  accepted = 0;
  if (!open_) return 57;
  ++writes;
  // A count of 3 lets two offers pass and fails the third; at 0 the check is off.
  if (writeFailureAt_ > 0 && --writeFailureAt_ == 0) return writeFailure_;
  // With failAt_ at 100 and 80 bytes accepted, an offer of 50 takes 20 and the next one fails,
  // once only.
  if (accepted_ >= failAt_) {
    failAt_ = UINT64_MAX;
    return failure_;
  }
  std::size_t n = b.size();
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, failAt_ - accepted_));
  if (clock_)
    n = std::min<std::size_t>(n, queue_ - static_cast<std::size_t>(accepted_ - delivered_));
  bytes.append(b.substr(0, n));
  jobs.back().append(b.substr(0, n));
  accepted_ += n;
  accepted = n;
  if (!clock_) deliver(accepted_);
  return 0;
}

int TestPrinter::wait() {
  deliveredAtWait.push_back(delivered_);
  // A device that cannot be slow never leaves the job waiting.
  if (!clock_) return failures::DeviceTimeout;
  clock_->advance(msPerStep_);
  std::uint64_t before = delivered_;
  deliver(std::min<std::uint64_t>(accepted_, delivered_ + bytesPerStep_));
  if (delivered_ != before) {
    lastProgressMs_ = clock_->nowMs();
  } else if (clock_->nowMs() - lastProgressMs_ >= StallLimitMs) {
    return failures::DeviceTimeout;
  }
  return 0;
}

void TestPrinter::deliver(std::uint64_t upTo) {
  delivered_ = upTo;
  for (std::size_t i = 0; i < events_.size();) {
    if (events_[i].offset <= delivered_) {
      // The entry is erased before its action runs, so a nested deliver cannot run it twice; i
      // then already points at the next entry.
      auto then = std::move(events_[i].then);
      events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(i));
      then();
    } else {
      ++i;
    }
  }
}

int TestPrinter::close() {
  if (!open_) return 0;
  open_ = false;
  ++closes;
  // Queued bytes are delivered even when the close then reports a failure.
  deliver(accepted_);
  if (!closeFailures_.empty()) {
    int n = closeFailures_.front();
    closeFailures_.pop_front();
    return n;
  }
  return 0;
}

}  // namespace quillory
