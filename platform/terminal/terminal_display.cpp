// Choosing between the frame and the small-window notice, and skipping
// refreshes that would change nothing.
#include "platform/terminal/terminal_display.h"

#include <cstddef>

namespace quillory {
namespace {

using Words = std::vector<std::string>;

std::string sizeText(int cols, int rows) {
  return std::to_string(cols) + " x " + std::to_string(rows);
}

// The words of `words` in lines of at most `width` characters; a word
// longer than that has a line of its own.
void wrapInto(const Words& words, std::size_t width, std::vector<std::string>& lines) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> smallWindowNotice(int cols, int rows) {
  // A size is one word, never split over two lines.
  const Words sentences[] = {
      {"This", "window", "is", sizeText(cols, rows) + "."},
      {"The", "screen", "needs", sizeText(ScreenModel::Cols, ScreenModel::Rows) + ":"},
      {"please", "make", "the", "window", "larger."},
  };
  const std::size_t width = cols > 0 ? static_cast<std::size_t>(cols) : 0;
  // A sentence a line, each wrapped where the window is narrow...
  std::vector<std::string> lines;
  for (const Words& sentence : sentences) wrapInto(sentence, width, lines);
  if (static_cast<int>(lines.size()) <= rows) return lines;
  // ... or, where that takes too many lines, all of it in one flow.
  Words all;
  for (const Words& sentence : sentences) all.insert(all.end(), sentence.begin(), sentence.end());
  lines.clear();
  wrapInto(all, width, lines);
  return lines;
}

TerminalDisplay::TerminalDisplay(const ScreenModel& screen, const TerminalCapabilities& caps,
                                 const LocaleGlyphs& glyphs)
    : screen_(screen), renderer_(caps, glyphs) {}

bool TerminalDisplay::fits() const {
  return renderer_.windowRows() >= ScreenModel::Rows && renderer_.windowCols() >= ScreenModel::Cols;
}

void TerminalDisplay::resized(int rows, int cols) {
  renderer_.setWindow(rows, cols);
  stale_ = true;
  noticeShown_ = false;
}

std::string TerminalDisplay::show() {
  if (!fits()) {
    if (noticeShown_) return {};
    const std::vector<std::string> lines =
        smallWindowNotice(renderer_.windowCols(), renderer_.windowRows());
    noticeShown_ = true;
    stale_ = true;
    return renderer_.notice(lines.data(), static_cast<int>(lines.size()));
  }
  if (!stale_ && screen_.version() == shownVersion_) return {};
  stale_ = false;
  shownVersion_ = screen_.version();
  return renderer_.frame(screen_);
}

}  // namespace quillory
