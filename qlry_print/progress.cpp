// The progress line.
#include "qlry_print/progress.h"

#include <cmath>
#include <cstdio>

namespace quillory::qprint {
namespace {

// Keeps one terminal line current while labels print. The constructor draws it, labelDone() counts
// and redraws at intervals, and finish() or else the destructor ends it with a newline.
constexpr double RedrawSeconds = 0.2;

std::string clockText(double seconds) {
  // Rounding comes before the split, so 59.6 gives 1:00, not 0:60.
  long s = std::lround(seconds);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

std::string progressText(long done, long total, double seconds) {
  std::string text =
      std::to_string(done) + " of " + std::to_string(total) + (total == 1 ? " label" : " labels");
  // Without a rate yet, the divisions below could be by zero.
  if (seconds <= 0 || done == 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  text += ", " + std::to_string(std::lround(rate)) + "/s";
  // 50 of 200 labels in 10 seconds is 5/s, so 150 / 5 gives "0:30 left".
  if (done < total) text += ", " + clockText(static_cast<double>(total - done) / rate) + " left";
  return text;
}

// start_ calls seconds(), so clock_ must be declared before it.
Progress::Progress(long total, std::function<void(const std::string&)> write, Clock& clock)
    : total_(total), write_(std::move(write)), clock_(clock), start_(seconds()), shownAt_(start_) {
  show();
}

void Progress::labelDone() {
  ++done_;
  if (seconds() - shownAt_ >= RedrawSeconds) show();
}

Progress::~Progress() {
  if (!finished_) write_("\n");
}

void Progress::finish() {
  // Draws regardless of the interval, so the final count shows.
  show();
  write_("\n");
  finished_ = true;
}

double Progress::seconds() const {
  return static_cast<double>(clock_.nowMs()) / 1000;
}

void Progress::show() {
  shownAt_ = seconds();
  std::string text = "qlry-print: " + progressText(done_, total_, shownAt_ - start_);
  // Measured before padding, so blanks don't count next time.
  const std::size_t width = text.size();
  // Blanks wipe what a longer line before left.
  if (width < lastWidth_) text += std::string(lastWidth_ - width, ' ');
  lastWidth_ = width;
  write_("\r" + text);
}

}  // namespace quillory::qprint
