// The tone of a program on the terminal: the terminal's bell (or its flash)
// for the tone's duration, keys typed meanwhile kept.
#pragma once
#include "platform/terminal/terminal_session.h"
#include "platform/tone.h"

namespace quillory {

class TerminalTone : public Tone {
 public:
  explicit TerminalTone(TerminalSession& session) : session_(session) {}

  void sound(int hertz, int ticks) override;

 private:
  TerminalSession& session_;
};

}  // namespace quillory
