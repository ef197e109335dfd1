// Everything one run of a label program works with: the platform, the
// program's own part, the HandoverBlock and the LabelDesign.
#pragma once
#include <string>

#include "core/label_design.h"
#include "core/label_program.h"
#include "platform/handover_block.h"
#include "platform/platform.h"

namespace quillory {

struct Session {
  Session(Platform& p, const HandoverBlock& b, LabelProgram& prog)
      : platform(p),
        console(p.console),
        keyboard(p.keyboard),
        clock(p.clock),
        tone(p.tone),
        block(b),
        program(prog),
        profile(prog.profile()),
        design(prog.profile().lineCount) {}

  Platform& platform;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Tone& tone;
  const HandoverBlock& block;
  LabelProgram& program;
  const ProgramProfile& profile;

  LabelDesign design;
  std::string labelFileName;  // the name typed last in a save or load
  int currentLine = 0;

  void pauseMs(int ms) { clock.pause(ms); }
};

}  // namespace quillory
