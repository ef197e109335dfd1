// The test faces of the clock, the tone, the printer and the hand-over: a
// clock that moves only when the program pauses or sounds a tone, a log of
// tones, captured printer bytes with injectable failures, and a record of
// the start of the menu program.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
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
    now_ += ms;
  }
  void advance(std::int64_t ms) { now_ += ms; }
  std::vector<std::int64_t> pauses;  // every pause, in milliseconds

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
// open, the n-th write from now, or the next close answers with a number.
class TestPrinter : public PrinterDevice {
 public:
  int open(std::string_view deviceName) override;
  int write(std::string_view bytes) override;
  int flush() override { return 0; }
  int close() override;
  // Esc: counted, then closed as a device is.
  int abandon() override {
    ++abandons;
    return close();
  }
  bool isOpen() const override { return open_; }

  void failNextOpen(int number) { openFailures_.push_back(number); }
  void failWrite(int nth, int number) { writeFailureAt_ = nth, writeFailure_ = number; }
  void failNextClose(int number) { closeFailures_.push_back(number); }

  std::string bytes;                // everything written, all jobs
  std::vector<std::string> jobs;    // bytes of each open..close
  std::vector<std::string> opened;  // device names opened
  int opens = 0;
  int closes = 0;
  int abandons = 0;  // closes by Esc
  int writes = 0;

 private:
  bool open_ = false;
  std::deque<int> openFailures_, closeFailures_;
  int writeFailureAt_ = 0, writeFailure_ = 0;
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
