// Taking keys from the terminal session.
#include "platform/terminal/terminal_keyboard.h"

namespace quillory {

TerminalKeyboard::TerminalKeyboard(TerminalSession& session, Tone& rejectTone) : session_(session) {
  refuseWith(rejectTone);
}

std::optional<KeyInput> TerminalKeyboard::takeInput() {
  session_.start();
  session_.readInput(0);
  session_.refreshNowAndThen();
  return session_.decoder().takeInput();
}

void TerminalKeyboard::readTyped() {
  session_.start();
  session_.readInput(0);
}

std::optional<KeyInput> TerminalKeyboard::takeReadInput() {
  // A lone Esc whose time-out has run out is Esc now, without a later byte;
  // but bytes already waiting may finish it, so they are read first.
  if (auto due = session_.decoder().deadline(); due && *due <= session_.nowMs()) {
    session_.start();
    session_.readInput(0);
  }
  return session_.decoder().takeInput();
}

KeyInput TerminalKeyboard::waitInput() {
  session_.start();
  for (;;) {
    if (auto k = session_.decoder().takeInput()) {
      session_.refreshNowAndThen();
      return *k;
    }
    session_.refresh();
    session_.readInput(session_.keyDueInMs());
  }
}

}  // namespace quillory
