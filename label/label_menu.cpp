// Drawing LABEL's menu with code page 437 box characters, and its key loop.
#include "label/label_menu.h"

#include <string>

#include "platform/fitted_text.h"

namespace quillory {
namespace {

constexpr int kTop = 5, kBottom = 18, kLeft = 20, kRight = 61;  // the box
constexpr int kItemCol = 23, kItemWidth = 38;

struct MenuItem {
  MenuChoice choice;
  std::string_view text;
  int row;
};

constexpr MenuItem kItems[] = {
    {MenuChoice::StripA, "1  STRIPA   LABELS 2 1/2\" TO 5\" WIDE", 9},
    {MenuChoice::StripB, "2  STRIPB   LABELS 2 3/4\" LONG", 10},
    {MenuChoice::StripC, "3  STRIPC   LABELS 5\" WIDE", 11},
    {MenuChoice::Quit, "Q  QUIT", 13},
};
constexpr int kItemCount = 4;

constexpr int kNormalFg = 15, kNormalBg = 1;
constexpr int kHighlightFg = 0, kHighlightBg = 15;

// Code page 437 double and single lines.
constexpr char kH = '\xcd', kV = '\xba', kTopLeft = '\xc9', kTopRight = '\xbb',
               kBottomLeft = '\xc8', kBottomRight = '\xbc', kTeeLeft = '\xc7', kTeeRight = '\xb6',
               kThin = '\xc4';

void drawItem(Console& c, int index, bool highlighted) {
  const MenuItem& item = kItems[index];
  std::string text = " " + std::string(item.text);
  text.resize(kItemWidth, ' ');
  if (highlighted) c.setColours(kHighlightFg, kHighlightBg);
  c.writeAt(item.row, kItemCol - 1, text);
  c.setColours(kNormalFg, kNormalBg);
}

void drawRule(Console& c, int row) {
  c.writeAt(row, kLeft,
            std::string(1, kTeeLeft) + std::string(kRight - kLeft - 1, kThin) + kTeeRight);
}

void centre(Console& c, int row, std::string_view text) {
  c.writeAt(row, 1 + (80 - static_cast<int>(text.size())) / 2, text);
}

void drawMenu(Console& c, const HandoverBlock& block, int current) {
  c.setColours(kNormalFg, kNormalBg);
  c.clearScreen();
  const std::string inner(kRight - kLeft - 1, kH);
  c.writeAt(kTop, kLeft, kTopLeft + inner + kTopRight);
  for (int row = kTop + 1; row < kBottom; ++row) {
    c.writeAt(row, kLeft, std::string(1, kV));
    c.writeAt(row, kRight, std::string(1, kV));
  }
  c.writeAt(kBottom, kLeft, kBottomLeft + inner + kBottomRight);
  c.setColours(14, kNormalBg);
  centre(c, kTop + 1, "QUILLORY LABEL MENU");
  c.setColours(kNormalFg, kNormalBg);
  drawRule(c, kTop + 2);
  for (int i = 0; i < kItemCount; ++i) drawItem(c, i, i == current);
  drawRule(c, kBottom - 3);
  if (!block.dataDrive().empty()) {
    c.setColours(7, kNormalBg);
    // Within the items' width, clear of the box.
    c.writeAt(kBottom - 2, kItemCol,
              captionKeepingEnd("DATA FILES - ", block.dataDirectoryText(), kItemWidth - 1));
  }
  c.setColours(7, kNormalBg);
  centre(c, 21, "\x18 \x19 AND ENTER, OR 1 2 3: START A LABEL PROGRAM");
  centre(c, 22, "Q OR ESC: QUIT");
  c.setColours(kNormalFg, kNormalBg);
}

}  // namespace

std::string_view programOf(MenuChoice choice) {
  switch (choice) {
    case MenuChoice::StripA:
      return "stripa";
    case MenuChoice::StripB:
      return "stripb";
    case MenuChoice::StripC:
      return "stripc";
    case MenuChoice::Quit:
      break;
  }
  return "";
}

std::vector<std::string> programCommandLine(MenuChoice choice,
                                            const std::filesystem::path& executableDir,
                                            const std::string& handoverPath) {
  if (choice == MenuChoice::Quit) return {};
  return {(executableDir / programOf(choice)).string(), handoverPath};
}

MenuChoice runLabelMenu(Console& c, Keyboard& keyboard, const HandoverBlock& block) {
  int current = 0;
  drawMenu(c, block, current);
  for (;;) {
    Key k = keyboard.waitKey();
    int next = current;
    if (k.isScan(scancodes::Up) || k.isScan(scancodes::Left)) {
      next = (current + kItemCount - 1) % kItemCount;
    } else if (k.isScan(scancodes::Down) || k.isScan(scancodes::Right) || k.is(keys::Tab)) {
      next = (current + 1) % kItemCount;
    } else if (k.isScan(scancodes::Home)) {
      next = 0;
    } else if (k.isScan(scancodes::End)) {
      next = kItemCount - 1;
    } else if (k.is(keys::Enter)) {
      return kItems[current].choice;
    } else if (k.is('1') || k.is('2') || k.is('3')) {
      return kItems[k.code - '1'].choice;
    } else if (k.is('q') || k.is('Q') || k.is(keys::Esc)) {
      return MenuChoice::Quit;
    }
    if (next != current) {
      drawItem(c, current, false);
      drawItem(c, next, true);
      current = next;
    }
  }
}

}  // namespace quillory
