// Where the program goes next. Steps never call one another without end:
// each hands back a Next and one loop runs it, so the stack stays flat
// however long a user works.
#pragma once

namespace quillory {

enum class Step {
  MenuBar,          // showMenuBar
  NewLabel,         // the program's stock selection
  LoadLabel,        // loadLabelFile, then the label screen
  SaveLabel,        // saveLabelFile
  HandOver,         // handOverToMenu
  OpenLabelScreen,  // pause, label screen, lines, outline, entry from the first line
  EnterLines,       // EnterLabelLines from an entry slot
  Review,           // ReviewLabel
  Help,             // ShowLabelHelp for an entry slot
  Print,            // printStep, then the menu bar
  Finished,         // the program has ended
};

struct Next {
  Step step = Step::MenuBar;
  int slot = 0;         // EnterLines, Help: index of the entry slot
  bool reopen = false;  // EnterLines: the slot is opened again after Home or help

  static Next to(Step s) { return Next{s, 0, false}; }
  static Next enterFrom(int slot, bool reopen = false) {
    return Next{Step::EnterLines, slot, reopen};
  }
};

}  // namespace quillory
