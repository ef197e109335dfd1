// The screen-manager commands: each form, save and restore, and the faults
// of an installation (bad commands, missing screens, missing library).
#include "platform/screen_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/console.h"
#include "platform/fatal_error.h"

namespace quillory {
namespace {

// Each test starts with a blank screen and a manager that has loaded a library of one screen, PIC,
// from a directory of its own. The process number in its name keeps test processes that run side
// by side apart.
class ScreenManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("qlry-sm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ScreenLibrary lib;
    StoredScreen a;
    a.name = "PIC";
    // The letters run on by one per cell to the right and per row down, so a part that lands one
    // cell off shows a wrong letter. The foreground follows the row: index 24 gives 24 % 16 = 8.
    for (std::size_t r = 0; r < 25; ++r)
      for (std::size_t c = 0; c < 80; ++c)
        a.cells[r][c] = Cell{static_cast<std::uint8_t>('A' + (r + c) % 26),
                             Colours{static_cast<std::uint8_t>(r % 16), 1}};
    lib.order.push_back("PIC");
    lib.screens["PIC"] = a;
    // The temporary stream closes here, before the next line loads the file.
    std::ofstream(dir / "LIB.screens") << formatScreenLibrary(lib);
    // Without a loaded library every command that shows a screen would throw.
    manager.execute("~X:L=LIB/");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  // Declared before the manager, since members are built in this order and the manager is given
  // the screen.
  ScreenModel screen;
  ScreenManager manager;
  // The letter SetUp put at a row and column counted from 1: at(9, 1) is 'A' + 8, an 'I'.
  char at(int r, int c) const { return static_cast<char>('A' + (r - 1 + c - 1) % 26); }

 public:
  // The member dir is still empty here, as SetUp fills it later, so the path is written out again.
  // Both must stay the same, or the library is written where the manager does not look.
  ScreenManagerTest()
      : manager(screen, std::filesystem::temp_directory_path() /
                            ("qlry-sm-" + std::to_string(::getpid()))) {}
};

TEST_F(ScreenManagerTest, WholeScreenBringsCharactersAndColours) {
  manager.execute("~X:S=PIC/");
  EXPECT_EQ(screen.cell(1, 1).ch, 'A');
  EXPECT_EQ(screen.cell(25, 80).ch, at(25, 80));
  EXPECT_EQ(screen.cell(25, 80).colours, (Colours{8, 1}));
}

TEST_F(ScreenManagerTest, PartInPlaceAndMovedLeaveTheRestAlone) {
  manager.execute("~X:S=PIC,(2,3),(3,5)/");
  EXPECT_EQ(screen.cell(2, 3).ch, at(2, 3));
  EXPECT_EQ(screen.cell(3, 5).ch, at(3, 5));
  EXPECT_EQ(screen.cell(2, 2).ch, ' ');
  EXPECT_EQ(screen.cell(4, 5).ch, ' ');
  // The first part is wiped with the grid of a new model, so that the blank cells checked below
  // are not left over from it.
  ScreenModel fresh;
  screen.setGrid(fresh.grid());
  manager.execute("~X:S=PIC,(9,1),(16,40),(3,20)/");
  EXPECT_EQ(screen.cell(3, 20).ch, at(9, 1));
  // The part has 8 rows and 40 columns. Moved to (3,20) it ends at row 3 + 16 - 9 = 10 and column
  // 20 + 40 - 1 = 59.
  EXPECT_EQ(screen.cell(10, 59).ch, at(16, 40));
  EXPECT_EQ(screen.cell(3, 20).colours, (Colours{8, 1}));
  EXPECT_EQ(screen.cell(3, 19).ch, ' ');
  EXPECT_EQ(screen.cell(11, 59).ch, ' ');
}

TEST_F(ScreenManagerTest, RestoreBringsBackTheLastSave) {
  Console console(screen, manager);
  console.writeAt(5, 5, "first");
  console.command(ScreenCommand::saveScreen());
  console.writeAt(5, 5, "other");
  console.command(ScreenCommand::saveScreen());
  console.command(ScreenCommand::whole("PIC"));
  console.command(ScreenCommand::restoreScreen());
  // There is one saved screen only: the second save replaces the first, so "other" comes back.
  EXPECT_EQ(screen.text(5, 5, 5), "other");
}

TEST_F(ScreenManagerTest, CommandsAreNeverShownAndLabelTextIsNeverACommand) {
  Console console(screen, manager);
  console.writeAt(1, 1, "x");
  // The part lands at (20,20), far from row 1, so any of the command's text shown after the x
  // would be seen there.
  console.command(ScreenCommand::part("PIC", {1, 1}, {1, 1}, {20, 20}), LineEnd::Yes);
  EXPECT_EQ(screen.text(1, 1, 2), "x ");
  console.writeAt(4, 1, "~X:S=PIC/");
  EXPECT_EQ(screen.text(4, 1, 9), "~X:S=PIC/");
  // Had the text been carried out as a command, PIC would have put an E in this cell.
  EXPECT_EQ(screen.cell(5, 1).ch, ' ');
}

// A command built in code is written as the screen manager reads it, and
// reads back as the same command: the command log shows what was sent.
TEST(ScreenCommand, IsWrittenAsItIsRead) {
  struct Case {
    ScreenCommand command;
    std::string_view text;
  };
  const Case cases[] = {
      {ScreenCommand::loadLibrary("QLRY"), "~X:L=QLRY/"},
      {ScreenCommand::saveScreen(), "~X:B=#1/"},
      {ScreenCommand::restoreScreen(), "~X:S=#1/"},
      {ScreenCommand::whole("10FORMAT"), "~X:S=10FORMAT/"},
      {ScreenCommand::part("PRTMEN", {11, 1}, {14, 80}), "~X:S=PRTMEN,(11,1),(14,80)/"},
      {ScreenCommand::part("PRTMEN", {15, 1}, {24, 80}, {15, 1}),
       "~X:S=PRTMEN,(15,1),(24,80),(15,1)/"},
      {ScreenCommand::part("350A", {14, 49}, {17, 80}, {10, 25}),
       "~X:S=350A,(14,49),(17,80),(10,25)/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.text(), c.text);
    // For a part without a third position, reading must fill in the same target as building does,
    // or the two commands would not be equal.
    EXPECT_EQ(parseScreenCommand(c.text), c.command) << c.text;
  }
}

// A part built in code that does not fit the screen stops as one read
// from text does.
TEST_F(ScreenManagerTest, APartBuiltOutsideTheScreenStops) {
  try {
    // Six rows from row 21 on would end at row 26. The columns, 70 to 80, do fit.
    manager.execute(ScreenCommand::part("PIC", {20, 70}, {25, 80}, {21, 70}));
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "bad screen command ~X:S=PIC,(20,70),(25,80),(21,70)/: moved part does not fit the "
              "25 x 80 screen");
  }
}

TEST_F(ScreenManagerTest, FaultsStopWithAClearMessage) {
  // Some of these are well formed but do not fit: a part of 5 rows at row 22 ends at row 26, one
  // of 40 columns at column 42 ends at column 81. NOPE and NOLIB are correct commands for things
  // that do not exist.
  for (const char* bad :
       {"~X:S=PIC", "~X:S=PIC/x", "~X:Q=PIC/", "X:S=PIC/", "~X:S=/", "~X:S=PIC,(1,1)/",
        "~X:S=PIC,(0,1),(2,2)/", "~X:S=PIC,(1,1),(26,80)/", "~X:S=PIC,(1,1),(2,81)/",
        "~X:S=PIC,(3,1),(2,5)/", "~X:S=PIC,(1,1),(5,40),(22,1)/", "~X:S=PIC,(1,1),(5,40),(1,42)/",
        "~X:S=PIC,( 1,1),(2,2)/", "~X:S=PIC,(1,1),(2,2),/", "~X:S=NOPE/", "~X:L=NOLIB/",
        "~X:S=PIC,(0001,1),(2,2)/"}) {
    EXPECT_THROW(manager.execute(bad), FatalError) << bad;
  }
}

TEST(ScreenCommandParser, TheFormsOfTheCommands) {
  auto c = parseScreenCommand("~X:S=350B,(1,49),(6,80),(18,16)/");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->kind, ScreenCommand::Kind::Part);
  EXPECT_EQ(c->name, "350B");
  EXPECT_EQ(std::tie(c->r1, c->c1, c->r2, c->c2, c->r3, c->c3),
            std::make_tuple(1, 49, 6, 80, 18, 16));
  c = parseScreenCommand("~X:S=PRTMEN,(11,1),(14,80)/");
  ASSERT_TRUE(c);
  // Without a third position the part stays in place, so the target is its own top left corner.
  EXPECT_EQ(std::tie(c->r3, c->c3), std::make_tuple(11, 1));
  EXPECT_EQ(parseScreenCommand("~X:L=QLRY/")->kind, ScreenCommand::Kind::LoadLibrary);
  EXPECT_EQ(parseScreenCommand("~X:B=#1/")->kind, ScreenCommand::Kind::SaveScreen);
  // The name #1 after S means the saved screen; any other name alone means a stored one.
  EXPECT_EQ(parseScreenCommand("~X:S=#1/")->kind, ScreenCommand::Kind::RestoreScreen);
  EXPECT_EQ(parseScreenCommand("~X:S=HELP1/")->kind, ScreenCommand::Kind::WholeScreen);
}

// The first command fails for want of a library, the second because the directory has no such
// file.
TEST(ScreenManager, ScreenBeforeAnyLibraryIsAFault) {
  ScreenModel s;
  ScreenManager m(s, "/nonexistent");
  EXPECT_THROW(m.execute("~X:S=PIC/"), FatalError);
  EXPECT_THROW(m.execute("~X:L=QLRY/"), FatalError);
}

}  // namespace
}  // namespace quillory
