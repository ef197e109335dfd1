// The bytes the terminal gets for each frame: a typed character costs the
// character, colours carry over, the cursor takes the cheapest way, a
// repaint after a window change is whole, and line drawing falls back to
// the terminal's own set or ASCII. The capabilities are those of an xterm
// with 256 colours, as its terminfo entry gives them.
#include "platform/terminal/terminal_render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/terminal/terminal_display.h"

namespace quillory {
namespace {

const std::string Reset = "\x1b(B\x1b[m";
const std::string OwnColours = "\x1b[39;49m";
const std::string Clear = "\x1b[H\x1b[2J";
const std::string Hide = "\x1b[?25l";
const std::string Show = "\x1b[?12l\x1b[?25h";

std::string csi(int n, char final) {
  return "\x1b[" + std::to_string(n) + final;
}
// Takes row and column from 0, while the sequence counts from 1: cup(19, 59) sends 20;60.
std::string cup(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}
// Colours 0 to 7 have codes 30 to 37 and the bright ones 90 to 97, so 11 becomes 90 + 11 - 8 = 93.
// The numbers are in terminal order, not PC order: PC colour 14 is expected as fg(11).
std::string fg(int c) {
  return c < 8 ? csi(30 + c, 'm') : csi(90 + c - 8, 'm');
}
std::string bg(int c) {
  return c < 8 ? csi(40 + c, 'm') : csi(100 + c - 8, 'm');
}

TerminalCapabilities xterm() {
  TerminalCapabilities caps;
  caps.colours = 256;
  // These flags decide which shortcuts the renderer may take: erasing in the current background,
  // and writing the last cell of the screen without a scroll. Tests that need a poorer terminal
  // switch one off in their own copy.
  caps.backColourErase = caps.autoMargins = caps.eatNewlineGlitch = caps.moveInStandout = true;
  caps.clear = Clear;
  caps.resetAttributes = Reset;
  caps.originalColours = OwnColours;
  caps.bold = "\x1b[1m";
  caps.reverse = "\x1b[7m";
  caps.enterAcs = "\x1b(0";
  caps.exitAcs = "\x1b(B";
  caps.hideCursor = Hide;
  caps.showCursor = Show;
  caps.carriageReturn = "\r";
  caps.home = "\x1b[H";
  caps.left1 = "\b";
  caps.right1 = "\x1b[C";
  caps.up1 = "\x1b[A";
  // A bare line feed goes down one row and keeps the column, which is why a move two rows down is
  // expected as two of them and nothing else.
  caps.down1 = "\n";
  caps.foreground = fg;
  caps.background = bg;
  // Each line drawing code maps to itself, so the expected bytes can be read straight from the
  // code letters.
  for (char c : std::string("`afgjklmnopqrstuvwxyz{|}~"))
    caps.acs[static_cast<unsigned char>(c)] = c;
  caps.moveTo = cup;
  // Column and row are absolute and count from 0, hence the added 1; the four directions after
  // them take a distance and pass it on as it is.
  caps.column = [](int c) { return csi(c + 1, 'G'); };
  caps.row = [](int r) { return csi(r + 1, 'd'); };
  caps.left = [](int n) { return csi(n, 'D'); };
  caps.right = [](int n) { return csi(n, 'C'); };
  caps.up = [](int n) { return csi(n, 'A'); };
  caps.down = [](int n) { return csi(n, 'B'); };
  caps.eraseChars = [](int n) { return csi(n, 'X'); };
  caps.eraseLine = "\x1b[K";
  return caps;
}

LocaleGlyphs glyphsIn(const char* locale) {
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returns. The locale is switched only while the glyphs are built and then put back, so tests do
  // not affect each other. Where the wanted locale is not installed, plain C is used.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, locale)) std::setlocale(LC_CTYPE, "C");
  LocaleGlyphs glyphs;
  std::setlocale(LC_CTYPE, saved.c_str());
  return glyphs;
}

// A screen of one colour with a line of text on it, the cursor shown.
ScreenModel textScreen() {
  ScreenModel screen;
  screen.setColours(15, 1);
  screen.clear();
  screen.moveCursor(5, 10);
  screen.write("NAME......");
  // Back on the N, so every test that uses this screen starts with the cursor at row 5, column 10,
  // on a written cell.
  screen.moveCursor(5, 10);
  screen.showCursor();
  return screen;
}

struct Terminal {
  explicit Terminal(TerminalCapabilities c = xterm(), const char* locale = "C.UTF-8")
      : caps(std::move(c)), glyphs(glyphsIn(locale)), renderer(caps, glyphs) {}
  // Members are built in the order of declaration, so caps and glyphs must stay above the renderer
  // that is made from them.
  TerminalCapabilities caps;
  LocaleGlyphs glyphs;
  FrameRenderer renderer;
};

TEST(FrameRenderer, FirstFrameClearsInTheTerminalsColoursAndErasesBlankRows) {
  Terminal t;
  ScreenModel screen;  // blanks, light grey on black
  std::string rows;
  // The clear leaves the cursor at the top left, so the first row is erased without a move. Each
  // of the other 24 needs one line feed and one erase, as the cursor never leaves column 1.
  for (int r = 1; r < ScreenModel::Rows; ++r) rows += "\n\x1b[K";
  EXPECT_EQ(t.renderer.frame(screen),
            Reset + OwnColours + Clear + fg(7) + bg(0) + "\x1b[K" + rows + Hide);
  EXPECT_EQ(t.renderer.frame(screen), "") << "nothing changed, nothing sent";
}

TEST(FrameRenderer, TypedCharacterCostsTheCharacterWhileTheColoursStay) {
  Terminal t;
  ScreenModel screen = textScreen();
  t.renderer.frame(screen);
  struct Step {
    const char* what;
    int fg, bg;
    std::string typed, want;
  };
  // All steps go through one renderer, so each expected string depends on the pen the step before
  // left behind. Changing the order of the rows changes the bytes. After PC colour 14 the second
  // character sends no colour at all.
  const Step steps[] = {
      {"same colours", 15, 1, "J", "J"},
      {"again", 15, 1, "O", "O"},
      {"new foreground", 14, 1, "E", fg(11) + "E"},
      {"colours carried over", 14, 1, "S", "S"},
      {"both colours", 0, 7, "!", fg(0) + bg(7) + "!"},
  };
  for (const Step& s : steps) {
    screen.setColours(s.fg, s.bg);
    screen.write(s.typed);
    EXPECT_EQ(t.renderer.frame(screen), s.want) << s.what;
  }
}

TEST(FrameRenderer, BackspaceCostsAMoveTheBlankAndAMoveBack) {
  Terminal t;
  ScreenModel screen = textScreen();
  screen.write("AB");
  t.renderer.frame(screen);
  // The cursor stood in column 12 after AB. One backspace reaches the B, the dot overwrites it and
  // moves on to column 12, and a second backspace returns to 11.
  screen.moveCursor(5, 11);
  screen.write(".");
  screen.moveCursor(5, 11);
  EXPECT_EQ(t.renderer.frame(screen), "\b.\b");
}

TEST(FrameRenderer, CursorTakesTheShortestWay) {
  struct Move {
    int row, col;  // from (5, 10), counted from 1
    std::string want;
  };
  // The cheapest way is counted in bytes. Where two ways cost the same, the absolute one is
  // expected: column 30 takes five bytes either as a column or as 20 to the right. For row 20,
  // column 60, the combined move takes 8 bytes, against 10 for a row and a column move.
  const Move moves[] = {
      {5, 9, "\b"},
      {5, 13, "NAM"},  // writing the three cells again is shorter than a
                       // move
      {5, 30, csi(30, 'G')},
      {5, 1, "\r"},
      {6, 1, "\n\r"},
      {7, 10, "\n\n"},
      {3, 10, csi(3, 'd')},
      {5, 40, csi(40, 'G')},
      {20, 60, cup(19, 59)},
      {1, 1, "\x1b[H"},
  };
  for (const Move& m : moves) {
    // A new terminal for each move, so that all of them start from row 5, column 10.
    Terminal t;
    ScreenModel screen = textScreen();
    t.renderer.frame(screen);
    screen.moveCursor(m.row, m.col);
    EXPECT_EQ(t.renderer.frame(screen), m.want) << "to " << m.row << "," << m.col;
  }
}

TEST(FrameRenderer, RewritesAFewUnchangedCellsWhereThatIsShorterThanAMove) {
  Terminal t;
  ScreenModel screen = textScreen();
  t.renderer.frame(screen);
  screen.moveCursor(5, 13);
  screen.write("X");
  // After the X the cursor is in column 14 and has to go back four. The counted move takes four
  // bytes, as many as four backspaces, and is the one expected.
  screen.moveCursor(5, 10);
  // From the cursor before N: "NAM" again is shorter than a move of three.
  EXPECT_EQ(t.renderer.frame(screen), "NAMX" + csi(4, 'D'));
}

TEST(FrameRenderer, AttributeOffResetsThePenAndSetsTheColoursAgain) {
  TerminalCapabilities caps = xterm();
  caps.colours = 8;
  Terminal t(caps);
  ScreenModel screen = textScreen();
  t.renderer.frame(screen);
  // The first frame already left the pen in bold white, so only the background has to change.
  screen.setColours(15, 0);
  screen.write("B");
  EXPECT_EQ(t.renderer.frame(screen), bg(0) + "B") << "bright white is bold white on 8 colours";
  // Bold has no switch of its own to turn it off here: the full reset does it and drops the
  // colours too, so both are sent again, even the background that did not change.
  screen.setColours(7, 0);
  screen.write("n");
  EXPECT_EQ(t.renderer.frame(screen), Reset + fg(7) + bg(0) + "n");
}

TEST(FrameRenderer, WindowChangeRepaintsEverythingOnce) {
  Terminal t;
  ScreenModel screen = textScreen();
  const std::string first = t.renderer.frame(screen);
  // The size is the one the screen needs anyway; the call alone makes the renderer forget what the
  // terminal shows, so the next frame is whole and the one after it empty.
  t.renderer.setWindow(25, 80);
  EXPECT_EQ(t.renderer.frame(screen), first) << "the same bytes as the first frame";
  EXPECT_EQ(t.renderer.frame(screen), "");
}

TEST(FrameRenderer, WiderWindowKeepsItsOwnColoursBeyondTheScreen) {
  Terminal t;
  // Columns 81 to 100 lie outside the screen. Erasing to the end of the line would colour them as
  // well, so blank rows are erased by a count of 80.
  t.renderer.setWindow(30, 100);
  ScreenModel screen = textScreen();
  const std::string bytes = t.renderer.frame(screen);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos)
      << "erasing to the line end would paint beyond";
  EXPECT_NE(bytes.find(csi(80, 'X')), std::string::npos) << "blank rows erased cell by count";
}

TEST(FrameRenderer, WithoutBackColourEraseBlanksAreWritten) {
  TerminalCapabilities caps = xterm();
  caps.backColourErase = false;
  Terminal t(caps);
  ScreenModel screen = textScreen();
  const std::string bytes = t.renderer.frame(screen);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  // The text on the screen has no X, so one found here could only be the end of an erase by count.
  EXPECT_EQ(bytes.find("X"), std::string::npos);
  // The 10 is the length of the two colour sequences, five bytes each, and the 80 is the first
  // blank row written out as spaces.
  EXPECT_EQ(bytes.substr(0, Reset.size() + Clear.size() + 10 + 80),
            Reset + Clear + fg(15) + bg(4) + std::string(80, ' '))
      << "cleared in the terminal's own colours (sgr0 resets them), then each blank written";
}

TEST(FrameRenderer, LineDrawingOnEachKindOfTerminal) {
  TerminalCapabilities noAcs = xterm();
  // With the map zeroed no line drawing character can be found, although the sequences that enter
  // and leave the set are still there.
  noAcs.acs.fill(0);
  struct Row {
    const char* what;
    const char* locale;
    const TerminalCapabilities caps;
    std::string want;
  };
  const Row rows[] = {
      {"UTF-8", "C.UTF-8", xterm(), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xc3\xa9"},
      {"ASCII with line drawing", "C", xterm(), "\x1b(0lqk\x1b(Be"},
      {"ASCII without line drawing", "C", noAcs, "+=+e"},
  };
  for (const Row& r : rows) {
    Terminal t(r.caps, r.locale);
    ScreenModel screen = textScreen();
    t.renderer.frame(screen);
    screen.write("\xc9\xcd\xbb\x82");  // ╔═╗é
    EXPECT_EQ(t.renderer.frame(screen), r.want) << r.what;
  }
}

TEST(FrameRenderer, WithoutColoursLightBackgroundsAreReverseVideo) {
  TerminalCapabilities caps = xterm();
  caps.colours = 0;
  Terminal t(caps);
  ScreenModel screen = textScreen();
  t.renderer.frame(screen);
  // Black on white turns into reverse video and white on blue into bold. Going from one attribute
  // to the other takes a reset each time, also before the H, as the first frame left bold on.
  screen.setColours(0, 15);
  screen.write("H");
  screen.setColours(15, 1);
  screen.write("w");
  EXPECT_EQ(t.renderer.frame(screen), Reset + "\x1b[7mH" + Reset + "\x1b[1mw");
}

TEST(FrameRenderer, BottomRightCellIsLeftOutWhereWritingItWouldScroll) {
  TerminalCapabilities caps = xterm();
  // Without this flag the terminal wraps as soon as the last column is written, and in the bottom
  // row that scrolls the whole screen up.
  caps.eatNewlineGlitch = false;
  Terminal t(caps);
  ScreenModel screen;
  t.renderer.frame(screen);
  screen.setCell(25, 79, Cell{'a', {}});
  // Only the very last cell is given up: the a next to it must still be sent.
  screen.setCell(25, 80, Cell{'b', {}});
  const std::string bytes = t.renderer.frame(screen);
  EXPECT_NE(bytes.find('a'), std::string::npos);
  EXPECT_EQ(bytes.find('b'), std::string::npos);
}

TEST(TerminalDisplay, SmallWindowShowsTheNoticeOnceThenTheWholeScreen) {
  const TerminalCapabilities caps = xterm();
  const LocaleGlyphs glyphs = glyphsIn("C.UTF-8");
  ScreenModel screen = textScreen();
  TerminalDisplay display(screen, caps, glyphs);
  display.resized(25, 80);
  const std::string whole = display.show();
  EXPECT_EQ(display.show(), "");

  // Rows come first here, while the notice and smallWindowNotice put columns first: 20 rows by 60
  // columns reads as 60 x 20.
  display.resized(20, 60);
  EXPECT_FALSE(display.fits());
  EXPECT_EQ(display.show(), Reset + OwnColours + Clear + cup(0, 0) + "This window is 60 x 20." +
                                cup(1, 0) + "The screen needs 80 x 25:" + cup(2, 0) +
                                "please make the window larger." + Hide);
  // The screen model goes on changing behind the notice. None of it is sent until the window fits,
  // and then the whole repaint brings it along.
  screen.write("typed meanwhile");
  EXPECT_EQ(display.show(), "") << "the notice stays until the window is large enough";

  display.resized(25, 80);
  const std::string back = display.show();
  EXPECT_EQ(back.substr(0, Reset.size() + OwnColours.size() + Clear.size()),
            Reset + OwnColours + Clear);
  EXPECT_NE(back.find("typed meanwhile"), std::string::npos);
  EXPECT_NE(whole, back);
}

TEST(TerminalDisplay, TheSmallWindowNoticeFitsEveryWindowFrom20x5) {
  using Lines = std::vector<std::string>;
  struct Case {
    int cols, rows;
    Lines lines;
  };
  // At 20 columns, "This window is 20 x 24." is too long for one line, so it breaks before the
  // size. With 24 rows each sentence part starts a new line, which takes six lines; with 5 rows
  // the parts run on into each other to fit in five.
  const Case cases[] = {
      {60,
       20,
       {"This window is 60 x 20.", "The screen needs 80 x 25:", "please make the window larger."}},
      {30,
       5,
       {"This window is 30 x 5.", "The screen needs 80 x 25:", "please make the window larger."}},
      {20,
       24,
       {"This window is", "20 x 24.", "The screen needs", "80 x 25:", "please make the",
        "window larger."}},
      {20,
       5,
       {"This window is", "20 x 5. The screen", "needs 80 x 25:", "please make the",
        "window larger."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(smallWindowNotice(c.cols, c.rows), c.lines) << c.cols << " x " << c.rows;

  // Every window too small for the screen, from 20 x 5 up: the whole text,
  // every line within the window, the sizes never split.
  for (int cols = 20; cols <= 130; ++cols) {
    for (int rows = 5; rows <= 60; ++rows) {
      // Skips windows that hold the whole screen. One that is short in a single direction, such as
      // 130 x 24, is still tested.
      if (cols >= 80 && rows >= 25) continue;
      const Lines lines = smallWindowNotice(cols, rows);
      const std::string size = std::to_string(cols) + " x " + std::to_string(rows) + ".";
      std::string all;
      bool sizeWhole = false;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << cols << " x " << rows;
        // Joined with single spaces, the lines must give the full text again, so a word lost,
        // doubled or cut in two is caught.
        all += (all.empty() ? "" : " ") + line;
        // The size must be found inside one line, full stop included; a break within it would
        // leave sizeWhole false.
        sizeWhole = sizeWhole || line.find(size) != std::string::npos;
      }
      EXPECT_LE(lines.size(), static_cast<std::size_t>(rows)) << cols << " x " << rows;
      EXPECT_EQ(all, "This window is " + size +
                         " The screen needs 80 x 25: please make the window larger.");
      EXPECT_TRUE(sizeWhole) << cols << " x " << rows;
    }
  }
}

}  // namespace
}  // namespace quillory
