// The progress line on standard error while labels are printed: labels
// done of all, the rate and the time left, redrawn in place at most a few
// times a second.
#pragma once
#include <functional>
#include <string>

#include "platform/clock.h"

namespace quillory::qprint {

// "1234 of 100000 labels, 5678/s, 0:17 left"; `seconds` since the first label.
std::string progressText(long done, long total, double seconds);

class Progress {
 public:
  // `write` gets each text to put on the terminal; the rate is measured on
  // `clock`.
  Progress(long total, std::function<void(const std::string&)> write, Clock& clock);
  // A run that ends otherwise (a printer failure) still ends the line, so
  // its message starts on a line of its own.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // After each label.
  void labelDone();
  // The last state, and the line ended.
  void finish();

 private:
  void show();
  double seconds() const;

  long total_;
  long done_ = 0;
  std::function<void(const std::string&)> write_;
  Clock& clock_;
  double start_;
  double shownAt_;
  std::size_t lastWidth_ = 0;
  bool finished_ = false;
};

}  // namespace quillory::qprint
