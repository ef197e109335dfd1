// The text console that the label steps write to: colours, text at a row and
// column with or without a line end, the cursor, the scroll band, and the
// screen-manager commands. Everything lands in the screen model.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/screen_manager.h"
#include "platform/screen_model.h"

namespace quillory {

enum class LineEnd { No, Yes };

class Console {
 public:
  Console(ScreenModel& screen, ScreenManager& manager) : screen_(screen), manager_(manager) {}

  // The colours that what is written next gets: a pen of pens:: (screen_model.h).
  void setColours(Colours pen) { screen_.setColours(pen.fg, pen.bg); }
  void clearScreen() { screen_.clear(); }
  // Text is written as it stands: label text that happens to begin with "~X:"
  // is shown, never taken for a command.
  void writeAt(int row, int col, std::string_view text, LineEnd end = LineEnd::No);
  void write(std::string_view text, LineEnd end = LineEnd::No);
  void placeCursor(int row, int col) { screen_.moveCursor(row, col); }
  void showCursor() { screen_.showCursor(); }
  void setScrollBand(int top, int bottom) { screen_.setScrollBand(top, bottom); }
  void resetScrollBand() { screen_.resetScrollBand(); }

  // Sends a screen-manager command; it has taken effect when this returns.
  void command(const ScreenCommand& command, LineEnd end = LineEnd::No);

  // Every command sent, as its text, for whoever watches (tests, the
  // command log).
  void setCommandObserver(std::function<void(std::string_view)> observer) {
    observer_ = std::move(observer);
  }

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }

 private:
  ScreenModel& screen_;
  ScreenManager& manager_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace quillory
