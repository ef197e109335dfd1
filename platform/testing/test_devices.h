// The test faces of the clock, the tone, the printer and the hand-over: a
// clock that moves only when the program pauses or sounds a tone, a log of
// tones, captured printer bytes with injectable failures, and a record of
// the start of the menu program.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/menu_launcher.h"
#include "platform/printer_device.h"
#include "platform/tone.h"

namespace quillory {

class TestClock : public Clock {
 public:
  std::int64_t nowMs() override { return now_; }
  void pause(std::int64_t ms) override {
    pauses.push_back(ms);
    if (onPause) onPause(ms);
    now_ += ms;
  }
  void advance(std::int64_t ms) { now_ += ms; }
  std::vector<std::int64_t> pauses;           // every pause, in milliseconds
  std::function<void(std::int64_t)> onPause;  // runs as a pause begins (to look at the screen)

 private:
  std::int64_t now_ = 1'000'000;
};

struct ToneEvent {
  int hertz;
  int ticks;
  friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
};

class TestTone : public Tone {
 public:
  explicit TestTone(TestClock& clock) : clock_(clock) {}
  void sound(int hertz, int ticks) override {
    log.push_back({hertz, ticks});
    clock_.advance(toneMilliseconds(ticks));
  }
  std::vector<ToneEvent> log;

 private:
  TestClock& clock_;
};

// Captures what is printed. Failures are injected per operation: the next
// open, the job's byte at an offset, or the next close answers with a
// number. A device may be made slow on the test clock: it takes a number of
// bytes per step of the clock with a bounded queue ahead of it, or nothing
// at all (stalled); things can be made to happen (keys typed) when it has
// taken so many bytes of a job.
class TestPrinter : public PrinterDevice {
 public:
  static constexpr std::int64_t StallLimitMs = 5000;

  int open(std::string_view deviceName) override;
  int offer(std::string_view bytes, std::size_t& accepted) override;
  int wait() override;
  std::uint64_t delivered() override { return delivered_; }
  std::size_t batchSize() const override { return batch; }
  int close() override;
  // Esc: counted, then closed as a device is.
  int abandon() override {
    ++abandons;
    return close();
  }
  bool isOpen() const override { return open_; }
  std::string failureWords(int number) const override {
    auto w = words.find(number);
    return w == words.end() ? std::string() : w->second;
  }
  bool takesPages(std::string_view) const override { return pages; }
  int openForPages(std::string_view deviceName, PageSize size) override {
    pageSizes.push_back(size);
    return open(deviceName);
  }

  void failNextOpen(int number) { openFailures_.push_back(number); }
  // The device takes the job's bytes before `offset`; the offer that gets to
  // it answers `number`.
  void failAtByte(std::uint64_t offset, int number) { failAt_ = offset, failure_ = number; }
  // The n-th offer from now answers `number` (a write to a device that keeps
  // up is one offer).
  void failWrite(int nth, int number) { writeFailureAt_ = nth, writeFailure_ = number; }
  void failNextClose(int number) { closeFailures_.push_back(number); }
  // Each wait lasts `msPerStep` on `clock`, in which the device takes up to
  // `bytesPerStep` (0: stalled) of at most `queue` bytes queued ahead of it.
  void slow(TestClock& clock, std::size_t bytesPerStep, std::int64_t msPerStep, std::size_t queue);
  // Runs `then` once the device has taken `offset` bytes of a job.
  void whenDelivered(std::uint64_t offset, std::function<void()> then) {
    events_.push_back({offset, std::move(then)});
  }

  std::string bytes;                           // everything accepted, all jobs
  std::vector<std::string> jobs;               // bytes of each open..close
  std::vector<std::string> opened;             // device names opened
  std::vector<std::uint64_t> deliveredAtWait;  // what the device had taken at each wait
  std::size_t batch = 64 * 1024;
  int opens = 0;
  int closes = 0;
  int abandons = 0;                  // closes by Esc
  int writes = 0;                    // offers
  bool pages = false;                // the device takes pages
  std::map<int, std::string> words;  // what it says of a failure beyond its number
  std::vector<PageSize> pageSizes;   // of each job opened for pages

 private:
  void deliver(std::uint64_t upTo);

  bool open_ = false;
  std::deque<int> openFailures_, closeFailures_;
  std::uint64_t failAt_ = UINT64_MAX;
  int failure_ = 0;
  int writeFailureAt_ = 0, writeFailure_ = 0;
  TestClock* clock_ = nullptr;
  std::size_t bytesPerStep_ = 0;
  std::int64_t msPerStep_ = 0;
  std::size_t queue_ = SIZE_MAX;
  std::uint64_t accepted_ = 0, delivered_ = 0;
  std::int64_t lastProgressMs_ = 0;
  struct Event {
    std::uint64_t offset;
    std::function<void()> then;
  };
  std::vector<Event> events_;
};

class TestMenuLauncher : public MenuLauncher {
 public:
  void startMenu() override {
    ++starts;
    if (onStart) onStart();
  }
  int starts = 0;
  std::function<void()> onStart;  // runs as the menu program starts
};

}  // namespace quillory
