// Program entry, the refusal notice, the menu bar and the hand-over at Exit.
#include "core/startup.h"

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

// The leading blank is part of the notice: the text is 50 characters long with it, which is the
// length the test reads from row 8.
constexpr const char* Refusal1 = " THIS PROGRAM MUST BE ACCESSED FROM QUILLORY MENU.";
constexpr const char* Refusal2 = "TO RUN QUILLORY ENTER QLRY OR QLRYX AT PROMPT.";

struct RefusalCase {
  const ProgramProfile* program;
  int col;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its program
// name instead of a raw dump of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.program->name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Slot 1 holds the menu mark. The run must end before its first key read, so the one scripted
// Enter is still pending, no printer command has gone out and the labels directory is still empty.
TEST_P(Refusal, EmptyMenuMarkShowsTheNoticeAndTouchesNothing) {
  ProgramRun r(*GetParam().program);
  r.block.slots[1] = "";
  r.run("{Enter}");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.text(8, GetParam().col, 50), Refusal1);
  EXPECT_EQ(r.text(10, 20, 46), Refusal2);
  EXPECT_EQ(r.colours(8, GetParam().col), (Colours{7, 0}));
  EXPECT_TRUE(r.t.commands.empty());
  EXPECT_EQ(r.t.keyboard.pending(), 1u) << "no key is read";
  EXPECT_TRUE(std::filesystem::is_empty(r.t.labelsDir()));
}

INSTANTIATE_TEST_SUITE_P(Programs, Refusal,
                         ::testing::Values(RefusalCase{&stripaProfile(), 18},
                                           RefusalCase{&stripbProfile(), 15},
                                           RefusalCase{&stripcProfile(), 18}));

// A single blank is enough, since only an empty mark is refused. The order matters here: the
// library command comes before the first screen command. The size assertion stops the test before
// the two index reads could run past the end.
TEST(Startup, AnyNonEmptyMenuMarkRunsAndLoadsTheLibraryFirst) {
  ProgramRun r;
  r.block.slots[1] = " ";
  r.run("");
  EXPECT_TRUE(r.scriptEnded);
  ASSERT_GE(r.t.commands.size(), 2u);
  EXPECT_EQ(r.t.commands[0], "~X:L=QLRY/");
  EXPECT_EQ(r.t.commands[1], "~X:S=10FORMAT/");
}

TEST(Startup, MenuScreenPerProgram) {
  for (auto [program, command] : {std::pair{&stripaProfile(), "~X:S=10FORMAT/"},
                                  std::pair{&stripbProfile(), "~X:S=35FORMAT/"},
                                  std::pair{&stripcProfile(), "~X:S=50FORMAT/"}}) {
    ProgramRun r(*program);
    r.run("");
    EXPECT_TRUE(r.sent(command)) << command;
  }
}

TEST(Startup, DataLineWithAndWithoutADirectory) {
  struct Case {
    const char* drive;
    const char* dir;
    const char* line;
  };
  for (auto c : {Case{"C", "JOBS", " DATA FILES - C:\\JOBS\\"}, Case{"A", "", " DATA FILES - A:\\"},
                 Case{"C", "LABELS", " DATA FILES - C:\\LABELS\\"}}) {
    ProgramRun r;
    r.block.slots[0] = c.drive;
    r.block.slots[3] = c.dir;
    r.run("");
    std::string line = c.line;
    // Reading one cell more than the expected text and wanting a blank there catches a line that
    // runs on too long.
    EXPECT_EQ(r.text(24, 29, static_cast<int>(line.size()) + 1), line + " ") << c.line;
    EXPECT_EQ(r.colours(24, 29), (Colours{15, 0}));
  }
}

// Which item is highlighted (0,15) after a run of keys on the menu bar.
int highlightedItem(const ProgramRun& r) {
  // Stays -1 when no item is highlighted, so a caller comparing with 0 to 3 fails then too.
  int found = -1;
  for (int i = 0; i < 4; ++i) {
    const MenuItem& m = MenuItems[i];
    Colours c = r.colours(m.row, m.col);
    if (c == Colours{0, 15}) {
      EXPECT_EQ(found, -1) << "two items highlighted";
      found = i;
    } else {
      EXPECT_EQ(c, (Colours{15, 4})) << "item " << i;
    }
    EXPECT_EQ(r.text(m.row, m.col, static_cast<int>(m.text.size())), m.text);
  }
  return found;
}

TEST(MenuBar, ArrowsMoveTheHighlightAndOtherKeysAreIgnored) {
  struct Case {
    const char* keys;
    int item;
  };
  // The four items form a ring: Left from item 0 lands on 3, and four steps either way come back
  // to 0. Down appears only after a move to items 1 to 3, where it is ignored, because on item 0
  // it starts a new label.
  const Case cases[] = {
      {"", 0},
      {"{Right}", 1},
      {"{Right}{Right}", 2},
      {"{Right}{Right}{Right}", 3},
      {"{Right}{Right}{Right}{Right}", 0},
      {"{Left}", 3},
      {"{Left}{Left}", 2},
      {"{Left}{Left}{Left}{Left}", 0},
      {"{Right}{Down}", 1},
      {"{Right}{Right}{Down}", 2},
      {"{Left}{Down}", 3},
      {"{Up}{Esc}xQ{F1}{Home}{Tab}", 0},
      {"{Right}{Up}{Esc}x{F1}{End}", 1},
      {"{Left}{Up}{Esc}{c:0}", 3},
      {"{Right}{AltA}{Alt1}{AltH}{CtrlRight}{CtrlLeft}{CtrlEnd}{ShiftTab}{F12}", 1},
  };
  for (auto& c : cases) {
    ProgramRun r;
    r.run(c.keys);
    // True here means that the run stopped because the keys ran out, not because the program left
    // through Exit.
    EXPECT_TRUE(r.scriptEnded) << c.keys;
    EXPECT_EQ(highlightedItem(r), c.item) << c.keys;
    EXPECT_TRUE(r.t.tone.log.empty()) << c.keys;
  }
}

TEST(MenuBar, ExitShowsTheLeavingBoxAndStartsTheMenuProgram) {
  ProgramRun r;
  std::vector<std::string> shownAtStart;
  // The screen is copied inside the callback because the test is about what stands there at the
  // moment of the start, not after the run. Each row is 32 cells: two border characters around 30
  // inner ones.
  r.t.launcher.onStart = [&] {
    for (int row = 10; row <= 13; ++row) shownAtStart.push_back(r.text(row, 25, 32));
  };
  r.run("{Left}{Enter}");
  EXPECT_EQ(shownAtStart, (std::vector<std::string>{
                              "\xC9" + std::string(30, '\xCD') + "\xBB",
                              "\xBA  BACK TO THE QUILLORY MENU   \xBA",
                              "\xBA   ONE MOMENT, PLEASE . . .   \xBA",
                              "\xC8" + std::string(30, '\xCD') + "\xBC",
                          }))
      << "the box stands on the screen when the menu program starts";
  EXPECT_FALSE(r.scriptEnded);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.t.launcher.starts, 1);
  ASSERT_FALSE(r.t.commands.empty());
  EXPECT_EQ(r.t.commands.back(), "~X:S=350A,(14,49),(17,80),(10,25)/");
}

TEST(MenuBar, EveryReturnHighlightsTheFirstItem) {
  // Stock selection refused with N comes back to the menu bar at item 1.
  ProgramRun r;
  r.run("{Enter}{Enter}{Enter}n");
  // Once for the first menu bar and once more for the return after N.
  EXPECT_EQ(r.countSent("~X:S=10FORMAT/"), 2u);
  EXPECT_EQ(highlightedItem(r), 0);
}

TEST(MenuBar, DownOnTheFirstItemStartsANewLabelLikeEnter) {
  ProgramRun r;
  r.run("{Down}");
  EXPECT_EQ(r.text(15, 4, 24), "ENTER LABEL WIDTH       ");
}

// Many round trips through the menu bar run in a thread with a small fixed
// stack: the steps hand back where to go next instead of calling each other.
TEST(MenuBar, RoundTripsKeepTheStackFlat) {
  ProgramRun r;
  std::string keys;
  // Right and Left cancel out, so each trip enters at item 0. Half the trips take six keys and
  // half take four, 500,000 keys in all, with both cases of the refusing letter used.
  for (int i = 0; i < 100000; ++i)
    keys += i % 2 ? "{Enter}{Enter}{Enter}N" : "{Right}{Left}{Enter}{Enter}{Enter}n";
  r.t.keyboard.type(keys);
  r.t.console.setCommandObserver(nullptr);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 524,288 bytes over 100,000 trips is about five bytes a trip, so even one stack frame left
  // behind by each trip would overflow it.
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    static_cast<ProgramRun*>(arg)->run("");
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &r), 0);
  // The thread works on r, which lives on this test's stack, so it must be joined before r is read
  // or destroyed.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(r.scriptEnded);
  EXPECT_EQ(r.t.keyboard.pending(), 0u);
}

}  // namespace
}  // namespace quillory::testing
