// Drawing LABEL's menu with code page 437 box characters, and its key loop.
#include "label/label_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fitted_text.h"
#include "programs/program_table.h"

namespace quillory {

// Stops the build when the table outgrows the menu, since itemsOf would otherwise drop the surplus
// programs silently.
static_assert(programs::all.size() <= MenuPrograms, "LABEL's menu has no room for more programs");

namespace {

constexpr int BoxTop = 5, BoxBottom = 18, BoxLeft = 20, BoxRight = 61;  // the box
constexpr int ItemCol = 23, ItemWidth = 38;
// Four programs fill rows 9 to 12 and QUIT lands on row 14, just above the lower rule on row 15;
// one more program would push QUIT onto the rule.
constexpr int FirstItemRow = 9;       // the programs' rows follow it
constexpr std::size_t NameWidth = 9;  // a program's name and the blanks after it

struct MenuItem {
  MenuChoice choice;
  std::string text;
  int row;
};

// The programs, numbered from 1, and QUIT after a blank row.
std::vector<MenuItem> itemsOf(ProgramList programs) {
  std::vector<MenuItem> items;
  const std::size_t count = std::min(programs.size(), MenuPrograms);
  for (std::size_t i = 0; i < count; ++i) {
    const ProgramEntry& p = *programs[i];
    std::string name(p.name);
    // Pads the name to nine characters so the menu texts line up; a name of nine or more still
    // gets one blank after it.
    name.resize(std::max(NameWidth, name.size() + 1), ' ');
    items.push_back({MenuChoice{&p}, std::to_string(i + 1) + "  " + name + std::string(p.menuText),
                     FirstItemRow + static_cast<int>(i)});
  }
  // QUIT must stay last: runLabelMenu takes the index before it as the last program, and drawMenu
  // leaves it out of the listed numbers.
  items.push_back({MenuChoice::Quit, "Q  QUIT", FirstItemRow + static_cast<int>(count) + 1});
  return items;
}

constexpr Colours Normal = pens::WhiteOnBlue;
constexpr Colours Highlight = pens::BlackOnWhite;

// Code page 437 double and single lines.
constexpr char H = '\xcd', V = '\xba', TopLeft = '\xc9', TopRight = '\xbb', BottomLeft = '\xc8',
               BottomRight = '\xbc', TeeLeft = '\xc7', TeeRight = '\xb6', Thin = '\xc4';

// Writes one whole row of the menu. The text is padded or cut to 38 characters from column 22, so
// it ends at column 59 inside the box, and a redraw in normal colours wipes out the old highlight
// bar. Normal colours are set again on return.
void drawItem(Console& c, const MenuItem& item, bool highlighted) {
  std::string text = " " + item.text;
  text.resize(ItemWidth, ' ');
  if (highlighted) c.setColours(Highlight);
  c.writeAt(item.row, ItemCol - 1, text);
  c.setColours(Normal);
}

void drawRule(Console& c, int row) {
  c.writeAt(row, BoxLeft,
            std::string(1, TeeLeft) + std::string(BoxRight - BoxLeft - 1, Thin) + TeeRight);
}

// Centres by characters on an 80-column row counted from 1: the 19-character title starts at
// column 1 + 61 / 2 = 31. The text must not be longer than the row.
void centre(Console& c, int row, std::string_view text) {
  c.writeAt(row, 1 + (80 - static_cast<int>(text.size())) / 2, text);
}

void drawMenu(Console& c, const HandoverBlock& block, const std::vector<MenuItem>& items,
              std::size_t current) {
  c.setColours(Normal);
  c.clearScreen();
  // Forty characters, which fill columns 21 to 60 between the two corners.
  const std::string inner(BoxRight - BoxLeft - 1, H);
  c.writeAt(BoxTop, BoxLeft, TopLeft + inner + TopRight);
  for (int row = BoxTop + 1; row < BoxBottom; ++row) {
    c.writeAt(row, BoxLeft, std::string(1, V));
    c.writeAt(row, BoxRight, std::string(1, V));
  }
  c.writeAt(BoxBottom, BoxLeft, BottomLeft + inner + BottomRight);
  c.setColours(pens::YellowOnBlue);
  centre(c, BoxTop + 1, "QUILLORY LABEL MENU");
  c.setColours(Normal);
  drawRule(c, BoxTop + 2);
  for (std::size_t i = 0; i < items.size(); ++i) drawItem(c, items[i], i == current);
  drawRule(c, BoxBottom - 3);
  if (!block.dataDrive().empty()) {
    c.setColours(pens::GreyOnBlue);
    // Within the items' width, clear of the box.
    c.writeAt(BoxBottom - 2, ItemCol,
              captionKeepingEnd("DATA FILES - ", block.dataDirectoryText(), ItemWidth - 1));
  }
  c.setColours(pens::GreyOnBlue);
  std::string numbers;
  // Stops one short of the end, so QUIT gets no number; with three programs the text is "1 2 3 "
  // and its last blank is cut off below.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) numbers += std::to_string(i + 1) + " ";
  centre(c, 21,
         "\x18 \x19 AND ENTER, OR " + numbers.substr(0, numbers.size() - 1) +
             ": START A LABEL PROGRAM");
  centre(c, 22, "Q OR ESC: QUIT");
  c.setColours(Normal);
}

}  // namespace

std::string menuChoicesText(ProgramList programs) {
  std::string text;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const ProgramEntry& p = *programs[i];
    std::string about;
    for (char ch : p.menuText)
      about += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    // Runs after the lowering, so it matches the small letters; the first program keeps the word,
    // and seven is the length of "labels " with its blank.
    if (i > 0 && about.starts_with("labels ")) about.erase(0, 7);
    if (i > 0) text += ", ";
    text += std::to_string(i + 1) + " " + std::string(p.name) + " (" + about + ")";
  }
  return text;
}

// Quit holds a null program, so it must be tested before the folder is read.
std::string_view programOf(MenuChoice choice) {
  return choice.program ? choice.program->folder : std::string_view{};
}

std::vector<std::string> programCommandLine(MenuChoice choice,
                                            const std::filesystem::path& executableDir,
                                            const std::string& handoverPath) {
  // Without this, Quit's empty name would yield the directory itself as the program to run.
  if (choice == MenuChoice::Quit) return {};
  return {(executableDir / programOf(choice)).string(), handoverPath};
}

// Keeps the highlighted item as an index into the list and repaints only what a key changes.
// Returning a choice starts nothing; that is left to the caller.
MenuChoice runLabelMenu(Console& c, Keyboard& keyboard, const HandoverBlock& block,
                        ProgramList programs) {
  const std::vector<MenuItem> items = itemsOf(programs);
  const std::size_t count = items.size();
  const std::size_t programCount = count - 1;  // QUIT is the last item
  std::size_t current = 0;
  drawMenu(c, block, items, current);
  for (;;) {
    Key k = keyboard.waitKey();
    std::size_t next = current;
    if (k.isScan(scancodes::Up) || k.isScan(scancodes::Left)) {
      // Adding count first keeps the unsigned index from going below zero: with five items, Up
      // from 0 gives (0 + 5 - 1) % 5 = 4, which is QUIT.
      next = (current + count - 1) % count;
    } else if (k.isScan(scancodes::Down) || k.isScan(scancodes::Right) || k.is(keys::Tab)) {
      next = (current + 1) % count;
    } else if (k.isScan(scancodes::Home)) {
      next = 0;
    } else if (k.isScan(scancodes::End)) {
      next = count - 1;
    } else if (k.is(keys::Enter)) {
      return items[current].choice;
    } else if (!k.extended && k.code >= '1' && k.code < '1' + programCount) {
      return items[k.code - '1'].choice;
    } else if (k.is('q') || k.is('Q') || k.is(keys::Esc)) {
      return MenuChoice::Quit;
    }
    // A key with no meaning here leaves next as it was, so nothing is redrawn; otherwise just the
    // old and new rows are.
    if (next != current) {
      drawItem(c, items[current], false);
      drawItem(c, items[next], true);
      current = next;
    }
  }
}

}  // namespace quillory
