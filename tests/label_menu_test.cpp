// LABEL's menu on the test face: which keys choose which program or quit,
// the highlight as the arrows move it, the data directory line, and the
// command line each choice starts with the hand-over file LABEL was given.
#include "label/label_menu.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"
#include "tests/support/program_harness.h"

namespace quillory {
namespace {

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

const char* nameOf(MenuChoice c) {
  switch (c) {
    case MenuChoice::StripA:
      return "STRIPA";
    case MenuChoice::StripB:
      return "STRIPB";
    case MenuChoice::StripC:
      return "STRIPC";
    case MenuChoice::Quit:
      return "QUIT";
  }
  return "?";
}

TEST(LabelMenu, KeysChooseAProgramOrQuit) {
  struct Case {
    const char* keys;
    MenuChoice choice;
  };
  using C = MenuChoice;
  for (auto c :
       {Case{"1", C::StripA}, Case{"2", C::StripB}, Case{"3", C::StripC},
        Case{"{Enter}", C::StripA}, Case{"{Down}{Enter}", C::StripB},
        Case{"{Right}{Right}{Enter}", C::StripC}, Case{"{Down}{Down}{Down}{Enter}", C::Quit},
        Case{"{Tab}{Enter}", C::StripB}, Case{"{Up}{Enter}", C::Quit},
        Case{"{Left}{Enter}", C::Quit}, Case{"{Down}{Down}{Down}{Down}{Enter}", C::StripA},
        Case{"{Down}{Up}{Enter}", C::StripA}, Case{"{End}{Enter}", C::Quit},
        Case{"{End}{Home}{Enter}", C::StripA}, Case{"q", C::Quit}, Case{"Q", C::Quit},
        Case{"{Esc}", C::Quit},
        // A digit chooses its program wherever the highlight is.
        Case{"{Down}{Down}1", C::StripA}, Case{"{Down}3", C::StripC},
        // Other keys change nothing.
        Case{"x40{F1}{BS} 2", C::StripB}, Case{"{Home}{c:0}{Enter}", C::StripA}}) {
    MenuRun r;
    std::optional<MenuChoice> got = r.choose(c.keys);
    ASSERT_TRUE(got) << c.keys << ": still waiting";
    EXPECT_EQ(nameOf(*got), std::string(nameOf(c.choice))) << c.keys;
    EXPECT_EQ(r.t.keyboard.pending(), 0u) << c.keys;
  }
}

TEST(LabelMenu, ArrowsMoveTheHighlightAndWaitForAChoice) {
  MenuRun r;
  EXPECT_FALSE(r.choose("{Down}{Down}"));
  EXPECT_EQ(r.colours(11, 23), (Colours{0, 15})) << "STRIPC highlighted";
  EXPECT_EQ(r.t.screen.text(11, 23, 9), "3  STRIPC");
  for (int row : {9, 10, 13}) EXPECT_EQ(r.colours(row, 23), (Colours{15, 1})) << row;
  MenuRun first;
  EXPECT_FALSE(first.choose(""));
  EXPECT_EQ(first.colours(9, 23), (Colours{0, 15})) << "the menu opens on STRIPA";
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
  EXPECT_EQ(r.t.screen.text(16, 23, 13), std::string(13, ' ')) << "no drive, no line";
}

TEST(LabelMenu, EachChoiceStartsItsProgramWithTheSameHandOverFile) {
  const std::filesystem::path dir = "/opt/quillory/bin";
  const std::string handover = "/home/u/.local/share/quillory/handover";
  EXPECT_EQ(programCommandLine(MenuChoice::StripA, dir, handover),
            (std::vector<std::string>{"/opt/quillory/bin/stripa", handover}));
  EXPECT_EQ(programCommandLine(MenuChoice::StripB, dir, handover),
            (std::vector<std::string>{"/opt/quillory/bin/stripb", handover}));
  EXPECT_EQ(programCommandLine(MenuChoice::StripC, dir, "h"),
            (std::vector<std::string>{"/opt/quillory/bin/stripc", "h"}));
  EXPECT_TRUE(programCommandLine(MenuChoice::Quit, dir, handover).empty());
}

}  // namespace
}  // namespace quillory
