// Program entry, the refusal notice, the menu bar and the hand-over to LABEL.
#pragma once
#include "core/session.h"

namespace quillory {

struct MenuItem {
  std::string_view text;  // with its trailing blanks
  int row;
  int col;
};

inline constexpr MenuItem MenuItems[] = {
    {"ENTER NEW LABEL ", 12, 4},    // EnterNewLabel
    {"LOAD NEW LABEL   ", 12, 23},  // LoadNewLabel
    {"SAVE NEW LABEL  ", 12, 43},   // SaveNewLabel
    {"EXIT T0 MENU    ", 12, 62},   // ExitToMenu (T and the digit zero)
};

// Runs a label program from its entry until it ends; gives the exit status.
int runLabelProgram(Platform& platform, const HandoverBlock& block, const ProgramProfile& program);
int runLabelProgram(Session& s);
// The parts of the entry after the hand-over check: the screen library;
// then the step loop from a given step.
void startSession(Session& s);
void runSteps(Session& s, Next next);

// The steps of the menu bar, each handing back where to go next.
Next showMenuBar(Session& s);
Next handOverToMenu(Session& s);
// Runs one step.
Next runStep(Session& s, Next next);

}  // namespace quillory
