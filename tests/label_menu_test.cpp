// LABEL's menu on the test face: which keys choose which program or quit,
// the highlight as the arrows move it, the data directory line, and the
// command line each choice starts with the hand-over file LABEL was given.
#include "label/label_menu.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"
#include "tests/support/program_harness.h"

namespace quillory {
namespace {

// One menu session on its own test platform. choose() queues the keys and runs the real menu loop;
// when the keys run out first, ScriptEnded breaks out of the loop and becomes an empty result. The
// screen outlives the call, so a test can read back what the menu drew last.
struct MenuRun {
  explicit MenuRun(HandoverBlock b = TestPlatform::defaultBlock()) : block(std::move(b)) {}

  // The choice made with `keys`; nothing when the menu still waits for a key.
  std::optional<MenuChoice> choose(std::string_view keys) {
    t.keyboard.type(keys);
    try {
      return runLabelMenu(t.console, t.keyboard, block);
    } catch (const ScriptEnded&) {
      return std::nullopt;
    }
  }
  Colours colours(int row, int col) const { return t.screen.cell(row, col).colours; }

  TestPlatform t{testing::sourceLibraryDir()};
  HandoverBlock block;
};

// A choice without a program counts as QUIT. Comparing names instead of choices makes a failed
// check print something readable.
std::string nameOf(MenuChoice c) {
  return c.program ? std::string(c.program->name) : "QUIT";
}

const MenuChoice A{programEntryNamed("STRIPA")}, B{programEntryNamed("STRIPB")},
    C{programEntryNamed("STRIPC")}, Quit = MenuChoice::Quit;

TEST(LabelMenu, KeysChooseAProgramOrQuit) {
  struct Case {
    const char* keys;
    MenuChoice choice;
  };
  // The highlight runs through the three programs and then QUIT, and wraps at both ends: four
  // times {Down} is back on STRIPA, and {Up} from STRIPA lands on QUIT. {Right} and {Tab} step as
  // {Down} does, {Left} as {Up}.
  for (auto c :
       {Case{"1", A}, Case{"2", B}, Case{"3", C}, Case{"{Enter}", A}, Case{"{Down}{Enter}", B},
        Case{"{Right}{Right}{Enter}", C}, Case{"{Down}{Down}{Down}{Enter}", Quit},
        Case{"{Tab}{Enter}", B}, Case{"{Up}{Enter}", Quit}, Case{"{Left}{Enter}", Quit},
        Case{"{Down}{Down}{Down}{Down}{Enter}", A}, Case{"{Down}{Up}{Enter}", A},
        Case{"{End}{Enter}", Quit}, Case{"{End}{Home}{Enter}", A}, Case{"q", Quit}, Case{"Q", Quit},
        Case{"{Esc}", Quit},
        // A digit chooses its program wherever the highlight is.
        Case{"{Down}{Down}1", A}, Case{"{Down}3", C},
        // Other keys change nothing; there is no fourth program.
        Case{"x40{F1}{BS} 2", B}, Case{"{Home}{c:0}{Enter}", A}, Case{"4{Enter}", A}}) {
    MenuRun r;
    std::optional<MenuChoice> got = r.choose(c.keys);
    ASSERT_TRUE(got) << c.keys << ": still waiting";
    EXPECT_EQ(nameOf(*got), nameOf(c.choice)) << c.keys;
    // No key may be left over: a choice made too early, say by the "4" in "x40{F1}{BS} 2", would
    // leave the rest of the script unread.
    EXPECT_EQ(r.t.keyboard.pending(), 0u) << c.keys;
  }
}

TEST(LabelMenu, ArrowsMoveTheHighlightAndWaitForAChoice) {
  MenuRun r;
  EXPECT_FALSE(r.choose("{Down}{Down}"));
  // The menu opens on row 9, so two steps down reach row 11. Colours 0 on 15 mark the highlighted
  // row, 15 on 1 the others.
  EXPECT_EQ(r.colours(11, 23), (Colours{0, 15})) << "STRIPC highlighted";
  EXPECT_EQ(r.t.screen.text(11, 23, 9), "3  STRIPC");
  // The other selectable rows must have gone back to the plain colours, so a highlight left behind
  // on row 9 or 10 fails here.
  for (int row : {9, 10, 13}) EXPECT_EQ(r.colours(row, 23), (Colours{15, 1})) << row;
  MenuRun first;
  EXPECT_FALSE(first.choose(""));
  EXPECT_EQ(first.colours(9, 23), (Colours{0, 15})) << "the menu opens on STRIPA";
}

TEST(LabelMenu, ListsTheProgramsInTheirOrderThenQuit) {
  MenuRun r;
  r.choose("");
  struct Case {
    int row;
    std::string text;  // from column 22, blanks after it to column 59
  };
  for (const Case& c :
       {Case{9, " 1  STRIPA   LABELS 2 1/2\" TO 5\" WIDE"},
        Case{10, " 2  STRIPB   LABELS 2 3/4\" LONG"}, Case{11, " 3  STRIPC   LABELS 5\" WIDE"},
        Case{12, ""}, Case{13, " Q  QUIT"}}) {
    // Padding to the full 38 columns makes the comparison cover the blanks too, so stray
    // characters after an item, or on the empty row 12, are noticed.
    std::string item = c.text;
    item.resize(38, ' ');
    EXPECT_EQ(r.t.screen.text(c.row, 22, 38), item) << c.row;
  }
  EXPECT_EQ(r.t.screen.text(21, 18, 46), "\x18 \x19 AND ENTER, OR 1 2 3: START A LABEL PROGRAM");
}

TEST(LabelMenu, ShowsTheDataDirectoryOfTheHandOverFile) {
  struct Case {
    const char* drive;
    const char* dir;
    const char* shows;
  };
  for (auto c :
       {Case{"C", "LABELS", "DATA FILES - C:\\LABELS\\"}, Case{"D", "", "DATA FILES - D:\\"}}) {
    HandoverBlock b = TestPlatform::defaultBlock();
    // Slot 0 holds the drive and slot 3 the directory. An empty directory must show as the root
    // "D:\", with one backslash and not two.
    b.slots[0] = c.drive;
    b.slots[3] = c.dir;
    MenuRun r(b);
    r.choose("");
    EXPECT_EQ(r.t.screen.text(16, 23, static_cast<int>(std::string(c.shows).size())), c.shows);
  }
  HandoverBlock none = TestPlatform::defaultBlock();
  none.slots[0] = "";
  MenuRun r(none);
  r.choose("");
  // Thirteen columns are just the length of the caption "DATA FILES - ", so the caption has to be
  // gone as well as the path.
  EXPECT_EQ(r.t.screen.text(16, 23, 13), std::string(13, ' ')) << "no drive, no line";
}

TEST(LabelMenu, EachChoiceStartsItsProgramWithTheSameHandOverFile) {
  const std::filesystem::path dir = "/opt/quillory/bin";
  const std::string handover = "/home/u/.local/share/quillory/handover";
  // The program's file name is in small letters although its entry is named STRIPA, and the
  // hand-over path is passed on unchanged as the only argument.
  EXPECT_EQ(programCommandLine(A, dir, handover),
            (std::vector<std::string>{"/opt/quillory/bin/stripa", handover}));
  EXPECT_EQ(programCommandLine(B, dir, handover),
            (std::vector<std::string>{"/opt/quillory/bin/stripb", handover}));
  EXPECT_EQ(programCommandLine(C, dir, "h"),
            (std::vector<std::string>{"/opt/quillory/bin/stripc", "h"}));
  // An empty command line is how QUIT says that there is nothing to start.
  EXPECT_TRUE(programCommandLine(MenuChoice::Quit, dir, handover).empty());
}

}  // namespace
}  // namespace quillory
