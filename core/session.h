// Everything one run of a label program works with: the platform it stands
// on, the program's profile, the HandoverBlock and the LabelDesign.
#pragma once
#include <string>
#include <string_view>

#include "core/label_design.h"
#include "core/program_profile.h"
#include "core/step.h"
#include "platform/handover_block.h"
#include "platform/platform.h"

namespace quillory {

// A Session is the platform (console, keyboard, clock, tone, files,
// printer, menu) with the run's own state beside it.
struct Session : Platform {
  Session(const Platform& p, const HandoverBlock& b, const ProgramProfile& prof)
      : Platform(p), block(b), profile(prof), design(designLineCount(prof)) {}

  const HandoverBlock& block;
  const ProgramProfile& profile;

  LabelDesign design;
  std::string labelFileName;  // the name typed last in a save or load

  void pauseMs(int ms) { clock.pause(ms); }
};

// A screen of its own: the colours set, the screen cleared in them, and the
// stored screen drawn.
inline void openScreen(Console& c, int fg, int bg, std::string_view screen) {
  c.setColours(fg, bg);
  c.clearScreen();
  c.command(screen);
}

}  // namespace quillory
