// Menu rows of stock items and the stock confirmation.
#include "core/stock_selection.h"

#include "core/screen_commands.h"

namespace quillory {
namespace {

// Runs one-row menus over the stock items, stores the chosen width and height codes in the
// session's design and then asks for a Y or N. The drawing helpers repaint single items, so moving
// the highlight means unhighlighting the old item before the index changes and highlighting the
// new one after. Selection applies the preset first, then the width menu, then the height menu,
// and the confirmation picks the next step.
void drawTitle(Console& c, const StockMenu& m) {
  c.setColours(pens::BlackOnWhite);
  c.writeAt(m.row, 4, m.title);
}

void highlight(Console& c, const StockMenu& m, std::size_t i) {
  c.setColours(pens::BlackOnWhite);
  c.writeAt(m.row, m.items[i].col, m.items[i].text);
  c.setColours(pens::WhiteOnRed);
}

void unhighlight(Console& c, const StockMenu& m, std::size_t i) {
  c.setColours(pens::WhiteOnRed);
  c.writeAt(m.row, m.items[i].col, m.items[i].text);
}

}  // namespace

std::string_view chooseStockItem(Session& s, const StockMenu& menu) {
  Console& c = s.console;
  // The menu must have at least one item, as size() is unsigned and 0 - 1 would wrap to a huge
  // index.
  const std::size_t last = menu.items.size() - 1;
  drawTitle(c, menu);
  std::size_t current = 0;
  highlight(c, menu, current);
  for (;;) {
    Key k = s.keyboard.waitKey();
    if (k.is(keys::Enter)) return menu.items[current].code;
    if (k.isScan(scancodes::Right)) {
      unhighlight(c, menu, current);
      // Both arrows wrap: with three items, Right goes from index 2 to 0 and Left from 0 to 2.
      if (current == last) {
        current = 0;
        drawTitle(c, menu);
      } else {
        ++current;
      }
      highlight(c, menu, current);
    } else if (k.isScan(scancodes::Left)) {
      unhighlight(c, menu, current);
      current = current == 0 ? last : current - 1;
      highlight(c, menu, current);
    }
  }
}

void showPresetStock(Session& s, const PresetStock& preset) {
  s.console.setColours(pens::BlackOnWhite);
  s.console.writeAt(preset.row, 4, preset.title);
  s.console.writeAt(preset.row, 30, preset.item);
}

Next selectLabelStock(Session& s) {
  const ProgramProfile& p = s.profile;
  if (p.presetStock) {
    // An empty preset code leaves the design's width as it was; a width menu, run later, replaces
    // either.
    if (!p.presetStock->widthCode.empty()) s.design.widthCode = p.presetStock->widthCode;
    showPresetStock(s, *p.presetStock);
  }
  if (p.widthMenu) s.design.widthCode = chooseStockItem(s, *p.widthMenu);
  s.design.heightCode = chooseStockItem(s, p.heightMenu);
  return confirmStock(s);
}

Next confirmStock(Session& s) {
  s.console.command(screens::StockConfirmation);
  for (;;) {
    Key k = s.keyboard.waitKey();
    if (k.is('Y') || k.is('y')) return Next::to(Step::OpenLabelScreen);
    if (k.is('N') || k.is('n')) return Next::to(Step::MenuBar);
  }
}

}  // namespace quillory
