// Program entry, the refusal notice, the menu bar and its key loop, the
// hand-over to LABEL, and the loop that runs the steps.
#include "core/startup.h"

#include "core/label_files.h"
#include "core/printing.h"
#include "core/screen_commands.h"
#include "core/stock_selection.h"
#include "core/text_entry.h"
#include "platform/fitted_text.h"

namespace quillory {
namespace {

constexpr int ItemCount = 4;
enum Item { EnterNewLabel = 0, LoadNewLabel = 1, SaveNewLabel = 2, ExitToMenu = 3 };

void showRefusalNotice(Session& s) {
  Console& c = s.console;
  c.clearScreen();
  c.writeAt(8, s.profile.refusalColumn, " THIS PROGRAM MUST BE ACCESSED FROM QUILLORY MENU.",
            LineEnd::Yes);
  c.writeAt(10, 20, "TO RUN QUILLORY ENTER QLRY OR QLRYX AT PROMPT.", LineEnd::Yes);
}

void highlightItem(Console& c, int item) {
  const MenuItem& m = MenuItems[item];
  c.setColours(pens::BlackOnWhite);
  c.writeAt(m.row, m.col, m.text, LineEnd::Yes);
  c.setColours(pens::WhiteOnRed);
}

void leaveItem(Console& c, int item) {
  const MenuItem& m = MenuItems[item];
  c.writeAt(m.row, m.col, m.text, LineEnd::Yes);
}

Next chooseItem(int item) {
  switch (item) {
    case EnterNewLabel:
      return Next::to(Step::NewLabel);
    case LoadNewLabel:
      return Next::to(Step::LoadLabel);
    case SaveNewLabel:
      return Next::to(Step::SaveLabel);
    default:
      return Next::to(Step::HandOver);
  }
}

}  // namespace

Next showMenuBar(Session& s) {
  Console& c = s.console;
  openScreen(c, pens::WhiteOnBlack, s.profile.screens.menu);
  c.setColours(pens::WhiteOnBlack);
  // To the end of the row, however deep the data directory is.
  c.writeAt(
      24, 29,
      captionKeepingEnd(" DATA FILES - ", s.block.dataDirectoryText(), ScreenModel::Cols - 28));
  c.setColours(pens::WhiteOnBlack);
  int current = EnterNewLabel;
  highlightItem(c, current);
  for (;;) {
    Key k = s.keyboard.waitKey();
    if (k.is(keys::Enter)) return chooseItem(current);
    if (k.isScan(scancodes::Down)) {
      if (current == EnterNewLabel) return chooseItem(current);
    } else if (k.isScan(scancodes::Right) || k.isScan(scancodes::Left)) {
      leaveItem(c, current);
      current = k.isScan(scancodes::Right) ? (current + 1) % ItemCount
                                           : (current + ItemCount - 1) % ItemCount;
      highlightItem(c, current);
    }
  }
}

Next handOverToMenu(Session& s) {
  s.console.command(screens::LeavingBox, LineEnd::Yes);
  s.menu.startMenu();
  return Next::to(Step::Finished);
}

Next runStep(Session& s, Next next) {
  switch (next.step) {
    case Step::MenuBar:
      return showMenuBar(s);
    case Step::NewLabel:
      return selectLabelStock(s);
    case Step::LoadLabel:
      s.console.setColours(pens::YellowOnBlack);
      return loadLabelFile(s);
    case Step::SaveLabel:
      s.console.setColours(pens::YellowOnBlack);
      return saveLabelFile(s);
    case Step::HandOver:
      return handOverToMenu(s);
    case Step::OpenLabelScreen:
      return openLabelScreen(s);
    case Step::EnterLines:
      return enterLabelLines(s, next.slot, next.reopen);
    case Step::Review:
      return reviewLabel(s);
    case Step::Help:
      return showLabelHelp(s, next.slot);
    case Step::Print:
      return printStep(s);
    case Step::Finished:
      return next;
  }
  return Next::to(Step::Finished);
}

int runLabelProgram(Platform& platform, const HandoverBlock& block, const ProgramProfile& program) {
  Session s(platform, block, program);
  return runLabelProgram(s);
}

int runLabelProgram(Session& s) {
  const HandoverBlock& block = s.block;
  s.console.setColours(pens::GreyOnBlack);
  if (block.menuMark().empty()) {
    showRefusalNotice(s);
    return 0;
  }
  startSession(s);
  runSteps(s, Next::to(Step::MenuBar));
  return 0;
}

void startSession(Session& s) {
  s.console.command(screens::LoadLibrary);
}

void runSteps(Session& s, Next next) {
  while (next.step != Step::Finished) next = runStep(s, next);
}

}  // namespace quillory
