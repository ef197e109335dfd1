// Everything one run of a label program works with: the parts of the
// platform it stands on, the program's profile, the HandoverBlock and the
// LabelDesign.
#pragma once
#include <string>

#include "core/label_design.h"
#include "core/program_profile.h"
#include "core/step.h"
#include "platform/handover_block.h"
#include "platform/platform.h"

namespace quillory {

// A Session is one run of a label program: the parts of the platform it
// works with (console, keyboard, clock, tone, files, printer, menu, pages), held
// as they were given, and the run's own state beside them.
struct Session {
  Session(const Platform& p, const HandoverBlock& b, const ProgramProfile& prof)
      : console(p.console),
        keyboard(p.keyboard),
        clock(p.clock),
        tone(p.tone),
        files(p.files),
        printer(p.printer),
        menu(p.menu),
        pages(p.pages),
        block(b),
        profile(prof),
        design(designLineCount(prof)) {}

  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Tone& tone;
  LabelStore& files;
  PrinterDevice& printer;
  MenuLauncher& menu;
  PageMaker& pages;

  const HandoverBlock& block;
  const ProgramProfile& profile;

  LabelDesign design;
  std::string labelFileName;  // the name typed last in a save or load

  void pauseMs(int ms) { clock.pause(ms); }
};

// A screen of its own: the colours set, the screen cleared in them, and the
// stored screen drawn.
inline void openScreen(Console& c, Colours pen, const ScreenCommand& screen) {
  c.setColours(pen);
  c.clearScreen();
  c.command(screen);
}

}  // namespace quillory
