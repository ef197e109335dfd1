// The screen left on the terminal after the program ends: rows at their
// place with the terminal's controls, or plain lines without them.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/terminal/screen_printout.h"

namespace quillory {
namespace {

ScreenModel noticeScreen() {
  ScreenModel screen;
  screen.clear();
  screen.moveCursor(8, 18);
  screen.write(" THIS PROGRAM");
  screen.moveCursor(10, 20);
  screen.write("\xc9\xcd");  // ╔═
  return screen;
}

TEST(ScreenPrintout, RowsAtTheirPlaceThenTheCursorBelow) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  LocaleGlyphs glyphs;
  std::setlocale(LC_CTYPE, saved.c_str());

  PrintoutControls controls{"<clear>", [](int r, int c) {
                              return "<" + std::to_string(r) + "," + std::to_string(c) + ">";
                            }};
  EXPECT_EQ(screenPrintout(noticeScreen(), glyphs, controls),
            "<clear><7,0>                  THIS PROGRAM<9,0>                   +=<10,0>");
  EXPECT_EQ(screenPrintout(noticeScreen(), glyphs, PrintoutControls{}),
            "\r\n\r\n\r\n\r\n\r\n\r\n\r\n                  THIS PROGRAM\r\n\r\n                   "
            "+=\r\n");
}

}  // namespace
}  // namespace quillory
