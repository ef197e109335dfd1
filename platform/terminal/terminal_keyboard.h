// The keyboard of a program on the terminal: the keys that the terminal
// session reads and decodes, taken one at a time, with the screen kept up
// to date before every wait.
#pragma once
#include <optional>

#include "platform/keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "platform/tone.h"

namespace quillory {

class TerminalKeyboard : public Keyboard {
 public:
  // Refused keys sound `rejectTone`.
  TerminalKeyboard(TerminalSession& session, Tone& rejectTone);

  std::optional<KeyInput> takeInput() override;
  KeyInput waitInput() override;
  void readTyped() override;
  std::optional<KeyInput> takeReadInput() override;

 private:
  TerminalSession& session_;
};

}  // namespace quillory
