// The stored screens of the library QLRY against the programs that draw over
// them: every command a program sends finds its screen, and the pictures keep
// free every cell the programs write into, with the items the programs rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/screen_commands.h"
#include "core/startup.h"
#include "platform/cp437.h"
#include "platform/screen_library.h"
#include "platform/screen_manager.h"
#include "programs/program_registry.h"
#include "tests/support/program_harness.h"

namespace quillory {
namespace {

// Loaded at the first call and shared by the tests below. If loading throws, the static stays
// unset and the next call tries again.
const ScreenLibrary& library() {
  static const ScreenLibrary lib =
      loadScreenLibrary(ScreenManager::libraryFile(testing::sourceLibraryDir(), "QLRY"));
  return lib;
}

// Throws for a missing screen, so a test fails with the name instead of following a null pointer.
const StoredScreen& screen(const std::string& name) {
  const StoredScreen* s = library().find(name);
  if (!s) throw std::runtime_error("no screen " + name);
  return *s;
}

// The cell at row, col, counted from 1.
const Cell& cellAt(const StoredScreen& s, int row, int col) {
  return s.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

// The characters of `count` cells from row, col (counted from 1), as UTF-8.
std::string text(const StoredScreen& s, int row, int col, int count) {
  // The cells hold code page 437 bytes. They are gathered first and converted together, and one
  // cell can become several bytes, so the result may be longer than count.
  std::string bytes;
  for (int c = col; c < col + count; ++c) bytes += static_cast<char>(cellAt(s, row, c).ch);
  return cp437::toUtf8(bytes);
}

// Each row ends with a newline, so a search in the result never finds a word that runs from one
// row into the next. Both corners belong to the rectangle.
std::string allText(const StoredScreen& s, int r1 = 1, int c1 = 1, int r2 = 25, int c2 = 80) {
  std::string out;
  for (int r = r1; r <= r2; ++r) out += text(s, r, c1, c2 - c1 + 1) + "\n";
  return out;
}

Colours at(const StoredScreen& s, int row, int col) {
  return cellAt(s, row, col).colours;
}

// Every command string the three programs send: the shared ones and each
// program's own, read from the programs themselves.
std::vector<std::string> everyCommand() {
  std::vector<std::string> all;
  // The result may name a command more than once; the tests that need each screen once put the
  // names in a set.
  for (const ScreenCommand& c : screens::Shared) all.push_back(c.text());
  for (const ProgramProfile* p : labelPrograms()) {
    for (const ScreenCommand& c : {p->screens.menu, p->screens.label, p->screens.save,
                                   p->screens.load, p->screens.loadStrip, p->review.command})
      all.push_back(c.text());
    // Only some heights bring a label screen of their own; the others are passed over.
    for (const HeightRow& h : p->heights)
      if (h.labelScreen) all.push_back(h.labelScreen->text());
  }
  return all;
}

TEST(ScreenPictures, EveryCommandFindsItsScreenAndEveryScreenIsUsed) {
  // Gathers the names of the screens that the commands ask for, to be compared with the library's
  // own list at the end.
  std::set<std::string> sent;
  for (const std::string& command : everyCommand()) {
    SCOPED_TRACE(command);
    std::string error;
    auto cmd = parseScreenCommand(command, &error);
    ASSERT_TRUE(cmd) << error;
    switch (cmd->kind) {
      // This command names a library, not a screen, so its file is looked for and nothing goes
      // into the set.
      case ScreenCommand::Kind::LoadLibrary:
        EXPECT_TRUE(std::filesystem::exists(
            ScreenManager::libraryFile(testing::sourceLibraryDir(), cmd->name)));
        break;
      case ScreenCommand::Kind::WholeScreen:
        EXPECT_NE(library().find(cmd->name), nullptr);
        sent.emplace(cmd->name);
        break;
      case ScreenCommand::Kind::Part: {
        const StoredScreen* s = library().find(cmd->name);
        ASSERT_NE(s, nullptr);
        sent.emplace(cmd->name);
        // The last row and column after the move must still be on the screen. For 350B, (1,49) to
        // (6,80) moved to (18,16), they are 18 + 6 - 1 = 23 and 16 + 80 - 49 = 47.
        EXPECT_LE(cmd->r3 + cmd->r2 - cmd->r1, 25);
        EXPECT_LE(cmd->c3 + cmd->c2 - cmd->c1, 80);
        // The part holds a picture, not blank cells.
        std::string part = allText(*s, cmd->r1, cmd->c1, cmd->r2, cmd->c2);
        // The newlines that allText adds are left out of account, or a blank part would seem to
        // hold something.
        EXPECT_NE(part.find_first_not_of(" \n"), std::string::npos) << "the part is blank";
        break;
      }
      // These use the saved screen, which is not stored in the library.
      case ScreenCommand::Kind::SaveScreen:
      case ScreenCommand::Kind::RestoreScreen:
        break;
    }
  }
  // The sets must be equal, so the test also fails for a screen in the library that no command
  // asks for.
  EXPECT_EQ(sent, std::set<std::string>(library().order.begin(), library().order.end()));
}

// A walk through each program: new label, help, review refused and accepted,
// a test label, a job with a pause, save, load, exit. The screen manager of
// the test face stops the run at a command whose screen is missing.
TEST(ScreenPictures, AWalkThroughEachProgramFindsEveryScreen) {
  struct Walk {
    const ProgramProfile& kind;
    const char* stock;  // keys of the stock selection up to the confirmation
  };
  for (const Walk& w : {Walk{stripaProfile(), "{Enter}{Enter}"},
                        Walk{stripbProfile(), "{Left}{Enter}"}, Walk{stripcProfile(), "{Enter}"}}) {
    testing::ProgramRun run(w.kind);
    SCOPED_TRACE(run.program.name);
    // One script for all three programs; only the keys that choose the stock differ. The steps
    // depend on each other, so a change to a menu's order or to a prompt can send all later keys
    // to the wrong place.
    std::string keys = std::string("{Enter}") + w.stock + "Y" + "AB{AltH}{Esc}{Ins}N{Ins}Y" +
                       "0{Enter}" + "2{Enter}{Home}x{none}" + "{Right}{Right}{Enter}WALK{Enter}" +
                       "{Right}{Enter}WALK{Enter}{Esc}" + "{Left}{Enter}";
    ASSERT_NO_THROW(run.run(keys));
    // Commands checked after a walk that stopped early would prove little, so the exit must have
    // been reached exactly once.
    EXPECT_EQ(run.t.launcher.starts, 1) << "the walk did not reach the exit";
    for (const std::string& command : run.t.commands) {
      auto cmd = parseScreenCommand(command);
      ASSERT_TRUE(cmd) << command;
      if (cmd->kind == ScreenCommand::Kind::WholeScreen || cmd->kind == ScreenCommand::Kind::Part) {
        EXPECT_NE(library().find(cmd->name), nullptr) << command;
      }
    }
    const ProgramProfile& p = run.program;
    // The loop above accepts a walk that sent few commands. These must have been sent, which shows
    // that the walk came through the confirmation, help, review, printing, pause, save, load and
    // exit.
    for (const ScreenCommand& c : {screens::StockConfirmation, screens::HelpPage, p.review.command,
                                   screens::PrintScreen, screens::PrintingPanel, screens::PauseBox,
                                   p.screens.save, p.screens.loadStrip, screens::LeavingBox})
      EXPECT_TRUE(run.sent(c)) << "the walk did not send " << c.text();
  }
}

TEST(ScreenPictures, MenuBarsHoldTheItemsAndTheStock) {
  struct Item {
    const char* screen;
    int row;
    int col;
    std::string text;
  };
  // Holds the menu items for each of the three menu screens, then the stock sizes, which differ
  // from screen to screen.
  std::vector<Item> items;
  for (const char* name : {"10FORMAT", "35FORMAT", "50FORMAT"})
    for (const MenuItem& m : MenuItems) items.push_back({name, m.row, m.col, std::string(m.text)});
  const std::vector<Item> stock = {
      {"10FORMAT", 15, 30, "2 1/2 "},  {"10FORMAT", 15, 39, "   3   "},
      {"10FORMAT", 15, 49, "3 1/2 "},  {"10FORMAT", 15, 58, "   4   "},
      {"10FORMAT", 15, 68, "   5   "}, {"10FORMAT", 19, 30, " 5/16 "},
      {"10FORMAT", 19, 39, " 7/16  "}, {"10FORMAT", 19, 49, " 15/16"},
      {"10FORMAT", 19, 58, " 1 7/16"}, {"10FORMAT", 19, 68, "1 15/16"},
      {"35FORMAT", 19, 30, " 1/2  "},  {"35FORMAT", 19, 39, "   1   "},
      {"35FORMAT", 19, 49, "1 1/2 "},  {"35FORMAT", 19, 58, "  2    "},
      {"35FORMAT", 19, 68, "   3   "}, {"50FORMAT", 19, 30, " 1/2  "},
      {"50FORMAT", 19, 39, "   1  "},  {"50FORMAT", 19, 49, " 1 1/2"},
  };
  items.insert(items.end(), stock.begin(), stock.end());
  for (const Item& i : items) {
    SCOPED_TRACE(std::string(i.screen) + " '" + i.text + "'");
    const StoredScreen& s = screen(i.screen);
    // The length in bytes serves as the number of cells, which holds only while the texts have one
    // byte per character.
    EXPECT_EQ(text(s, i.row, i.col, static_cast<int>(i.text.size())), i.text);
    // The blanks around a text belong to the item too: its whole width must be in these colours,
    // not just the letters.
    for (int c = i.col; c < i.col + static_cast<int>(i.text.size()); ++c)
      EXPECT_EQ(at(s, i.row, c), (Colours{15, 4}));
  }
}

// Rectangles that a program writes into: blank in the picture, with the
// background (and, where it matters, the colours) that suits what is written.
TEST(ScreenPictures, CellsTheProgramsWriteStayBlank) {
  // The corners are counted from 1 and both belong to the area. The background is always checked,
  // by default against 0; the foreground only where one is given.
  struct Area {
    std::string screen;
    int r1, c1, r2, c2;
    const char* what;
    int fg = -1;  // -1: any
    int bg = 0;
  };
  std::vector<Area> areas;
  for (const char* name : {"10FORMAT", "35FORMAT", "50FORMAT"})
    areas.push_back({name, 24, 29, 24, 80, "the data line", 15, 0});
  for (const char* name : {"100", "135", "135A", "150"})
    areas.push_back({name, 1, 30, 1, 80, "the header", 15, 1});
  const Area fixed[] = {
      {"100", 3, 17, 14, 69, "STRIPA's lines, markers and outline"},
      {"100", 15, 25, 20, 56, "STRIPA's review box"},
      {"135", 3, 17, 17, 46, "STRIPB's lines, markers and outline"},
      {"135", 18, 16, 23, 47, "STRIPB's review box"},
      {"135A", 3, 17, 4, 46, "lines 1 and 2 of a 3 inch label"},
      {"135A", 7, 17, 17, 46, "lines 5 to 15 of a 3 inch label"},
      {"135A", 18, 16, 23, 47, "STRIPB's review box"},
      {"150", 5, 17, 12, 44, "STRIPC's lines, prompt and outline"},
      {"150", 14, 4, 14, 78, "STRIPC's last line"},
      {"150", 16, 25, 20, 56, "STRIPC's review box"},
      {"PRTMEN", 17, 8, 17, 64, "the printer", 15, 2},
      {"PRTMEN", 17, 65, 17, 78, "the printer's caption", 15, 2},
      {"PRTMEN", 20, 53, 20, 56, "the number of labels", 15, 0},
      {"PRTMEN", 22, 53, 22, 58, "the copy number", 15, 0},
  };
  areas.insert(areas.end(), std::begin(fixed), std::end(fixed));
  // The file screens are named by kind and number, SAVE100 to LOAD300, and share one layout, so
  // their areas are given once for each kind.
  for (const std::string n : {"100", "200", "300"}) {
    for (const std::string kind : {"SAVE", "LOAD"}) {
      areas.push_back({kind + n, 2, 5, 2, 80, "the path line", 14, 0});
      areas.push_back({kind + n, 3, 1, 18, 72, "the listing and the messages", 14, 0});
    }
    // Eight cells, columns 58 to 65, for the name; the LOAD screens have them one row lower.
    areas.push_back({"SAVE" + n, 21, 58, 21, 65, "the name to save"});
    areas.push_back({"SAVE" + n, 22, 10, 22, 51, "the file being saved"});
    areas.push_back({"LOAD" + n, 22, 58, 22, 65, "the name to load"});
    areas.push_back({"LOAD" + n, 24, 30, 24, 45, "PLEASE STAND BY"});
  }
  for (const Area& a : areas) {
    SCOPED_TRACE(a.screen + ": " + a.what);
    const StoredScreen& s = screen(a.screen);
    for (int r = a.r1; r <= a.r2; ++r)
      for (int c = a.c1; c <= a.c2; ++c) {
        // Adds the cell to the message, since one area can hold hundreds of them.
        SCOPED_TRACE("row " + std::to_string(r) + ", column " + std::to_string(c));
        EXPECT_EQ(cellAt(s, r, c).ch, ' ');
        EXPECT_EQ(at(s, r, c).bg, a.bg);
        if (a.fg >= 0) {
          EXPECT_EQ(at(s, r, c).fg, a.fg);
        }
      }
  }
}

TEST(ScreenPictures, ReviewBoxComesBelowTheLabelText) {
  struct Case {
    const ProgramProfile& kind;
    int lastTextRow;  // STRIPA's line 12 on row 14, STRIPB's line 15, STRIPC's last line
  };
  for (const Case& c :
       {Case{stripaProfile(), 14}, Case{stripbProfile(), 17}, Case{stripcProfile(), 14}}) {
    // r3 is the row where the top of the review box is laid. STRIPB's text ends on row 17, so its
    // box may begin on row 18 at the earliest; on row 17 it would cover the last line.
    EXPECT_GT(c.kind.review.command.r3, c.lastTextRow) << c.kind.name;
  }
}

// What the pictures must say, where the user needs it.
TEST(ScreenPictures, EachScreenTellsWhatTheKeysDo) {
  // The words are looked for inside the rectangle only, so a word elsewhere on the screen does not
  // count.
  struct Says {
    const char* screen;
    int r1, c1, r2, c2;
    std::vector<const char*> words;
  };
  const std::vector<const char*> entryKeys = {"ENTER", "ALT-H", "HOME", "INS",
                                              "DEL",   "END",   "ESC",  "BKSP"};
  // For screens shown in parts the rectangle is the part itself, such as rows 11 to 14 of PRTMEN,
  // since the user sees nothing else of the picture. Blanks around a key, as in " Y ", keep a
  // letter inside a longer word from passing for it.
  std::vector<Says> cases = {
      {"MISC", 9, 1, 16, 40, {" Y ", " N "}},
      {"350B", 1, 49, 6, 80, {"PRINT", " Y ", " N "}},
      {"350A", 14, 49, 17, 80, {"MENU"}},
      {"PRTMEN", 1, 1, 4, 20, {"PAUSED", "KEY"}},
      {"PRTMEN", 11, 1, 14, 80, {" END ", "STOP", " HOME ", "PAUSE", " ESC "}},
      {"PRTMEN", 20, 1, 20, 52, {" 0 ", "TEST LABEL", " ESC "}},
      {"003", 1, 1, 8, 51, {"NOT ANSWER", "NO KEY"}},
      {"004", 1, 1, 8, 51, {"FAULT", "PAPER", "NO KEY"}},
      {"135A", 5, 20, 6, 44, {"3 AND 4"}},
      {"150", 13, 3, 13, 79, {"LAST LINE", "75"}},
      {"HELP1", 1, 1, 25, 80, {"FULL STOP", "ESC"}},
  };
  for (const char* name : {"100", "135", "135A", "150"})
    cases.push_back({name, 1, 1, 25, 80, entryKeys});
  cases.push_back({"HELP1", 1, 1, 25, 80, entryKeys});
  // The keys are listed in columns 73 to 80, just right of the listing, which ends at column 72.
  for (const char* name : {"SAVE100", "SAVE200", "SAVE300", "LOAD100", "LOAD200", "LOAD300"})
    cases.push_back({name, 3, 73, 18, 80, {"ENTER", "Q", "ESC"}});
  for (const Says& c : cases) {
    SCOPED_TRACE(c.screen);
    std::string said = allText(screen(c.screen), c.r1, c.c1, c.r2, c.c2);
    for (const char* w : c.words)
      EXPECT_NE(said.find(w), std::string::npos) << "no '" << w << "' in\n" << said;
  }
}

TEST(ScreenPictures, FileScreensKeepThePromptsThatARetryDoesNotWriteAgain) {
  struct Prompt {
    const char* kind;
    int row;
    const char* text;
  };
  for (const Prompt& p : {Prompt{"SAVE", 21, "NAME OF FILE TO BE SAVED ?"},
                          Prompt{"LOAD", 22, "NAME OF FILE TO BE LOADED ?"}})
    for (const char* n : {"100", "200", "300"}) {
      const StoredScreen& s = screen(std::string(p.kind) + n);
      SCOPED_TRACE(s.name);
      int width = static_cast<int>(std::string(p.text).size());
      EXPECT_EQ(text(s, p.row, 10, width), p.text);
      // The whole prompt must be in reversed colours, its blanks included: the 26 characters of
      // the SAVE prompt fill columns 10 to 35.
      for (int c = 10; c < 10 + width; ++c) EXPECT_EQ(at(s, p.row, c), (Colours{0, 15}));
    }
}

TEST(ScreenPictures, FileScreensDifferOnlyInProgramAndFileType) {
  // Puts as many stars in place of the program's name and file type as they have letters, so the
  // columns after them do not shift and the rest can be compared as it stands.
  auto normalised = [](const StoredScreen& s, const std::string& program, const std::string& type) {
    std::string t = allText(s);
    for (const std::string& from : {program, type})
      for (std::size_t at = t.find(from); at != std::string::npos; at = t.find(from, at))
        t.replace(at, from.size(), std::string(from.size(), '*'));
    return t;
  };
  for (const char* kind : {"SAVE", "LOAD"}) {
    const StoredScreen& a = screen(std::string(kind) + "100");
    for (auto [number, program, type] :
         {std::tuple{"200", "STRIPB", "LB2"}, std::tuple{"300", "STRIPC", "LB3"}}) {
      const StoredScreen& other = screen(std::string(kind) + number);
      SCOPED_TRACE(other.name);
      // A screen that still named STRIPA or LB1 by mistake would fail here, as only its own
      // program and type become stars.
      EXPECT_EQ(normalised(other, program, type), normalised(a, "STRIPA", "LB1"));
      // The comparison would also pass if no screen named its program at all, so both names must
      // be there.
      EXPECT_NE(allText(other).find(program), std::string::npos);
      EXPECT_NE(allText(other).find(type), std::string::npos);
      // allText carries characters only, so the colours are compared cell by cell.
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
          EXPECT_EQ(cellAt(other, r, c).colours, cellAt(a, r, c).colours);
    }
  }
}

TEST(ScreenPictures, WordingIsInCapitals) {
  for (const std::string& name : library().order) {
    std::string t = allText(screen(name));
    // Looks for the letters a to z only; small accented letters of code page 437 would not be
    // noticed.
    EXPECT_EQ(t.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace quillory
