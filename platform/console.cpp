// The console: writes go to the screen model, commands to the screen manager.
#include "platform/console.h"

namespace quillory {

void Console::writeAt(int row, int col, std::string_view text, LineEnd end) {
  screen_.moveCursor(row, col);
  write(text, end);
}

void Console::write(std::string_view text, LineEnd end) {
  screen_.write(text);
  if (end == LineEnd::Yes) screen_.lineEnd();
}

void Console::command(const ScreenCommand& command, LineEnd end) {
  if (observer_) observer_(command.text());
  manager_.execute(command);
  if (end == LineEnd::Yes) screen_.lineEndWithoutScroll();
}

}  // namespace quillory
