// The data path check and the save's and load's failure tables: every row's
// message, screen, pause or Space-bar wait and outcome, the catch-alls, and
// the check failing on a missing directory, a drive without a mount and a
// write-protected disk.
#include "core/disk_failures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/label_files.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/step_session.h"

namespace quillory {
namespace {

using testing::ScratchMount;
using testing::StepSession;
using enum FailureOutcome;

constexpr ToneEvent FailureTone{37, 50};
// Keys pending when a table runs: a wait for the Space bar takes the first
// three and leaves "Z"; every other row leaves all four.
constexpr std::string_view Keys = "x{Esc}{Space}Z";

struct RowCase {
  int number;
  std::string message;  // at row 18, column 20
  int pauseMs;          // 0: none
  bool spaceBar;
  FailureOutcome outcome;
};

using Table = FailureOutcome (*)(Session&, int, int, const std::string&);

void checkMessageRows(Table table, std::string_view screen, const std::vector<RowCase>& rows) {
  for (const RowCase& c : rows) {
    SCOPED_TRACE(c.number);
    StepSession t;
    t.t.console.writeAt(5, 1, "MARK");
    t.t.keyboard.type(Keys);
    EXPECT_EQ(table(t.s, c.number, 11, "ABC"), c.outcome);
    EXPECT_EQ(t.t.tone.log, std::vector<ToneEvent>{FailureTone});
    EXPECT_EQ(t.t.commands.back(), screen);
    EXPECT_NE(t.text(5, 1, 4), "MARK");  // the screen was cleared first
    EXPECT_EQ(t.text(18, 20, static_cast<int>(c.message.size()) + 1), c.message + " ");
    EXPECT_EQ(t.colours(18, 20), (Colours{14, 0}));
    EXPECT_EQ(t.t.clock.pauses,
              c.pauseMs ? std::vector<std::int64_t>{c.pauseMs} : std::vector<std::int64_t>{});
    EXPECT_EQ(t.t.keyboard.pending(), c.spaceBar ? 1u : 4u);
  }
}

TEST(SaveFailureTable, EveryMessageRow) {
  checkMessageRows(handleSaveFailure, "~X:S=SAVE100/",
                   {
                       {53, "C:ABC FILE NOT FOUND ON DISK ", 2000, false, MenuBar},
                       {57, " FILE FORMATION ERROR", 0, false, RetryListing},
                       {64, " BAD FILE NAME", 0, false, RetryListing},
                       {70, " DISK WRITE PROTECTED", 0, true, RetryListing},
                       {71, "C: DISK DRIVE NOT READY", 0, true, RetryListing},
                       {72, " BAD DISK", 0, true, RetryListing},
                       {75, " PATH / FILE ACCESS ERROR ", 0, false, RetryListing},
                       {76, " PATH NOT FOUND ", 0, false, RetryListing},
                   });
}

TEST(LoadFailureTable, EveryMessageRow) {
  checkMessageRows(handleLoadFailure, "~X:S=LOAD100/",
                   {
                       {53, "C:ABC FILE NOT FOUND ON DISK ", 2000, false, RetryListing},
                       {57, " FILE FORMATION ERROR", 2000, false, RetryListing},
                       {62, " INPUT PAST END - FILE FORMATION ERROR", 2000, false, RetryListing},
                       {64, " BAD FILE NAME", 2000, false, RetryListing},
                       {70, " DISK WRITE PROTECTED", 0, true, RetryListing},
                       {71, "C: DISK DRIVE NOT READY", 0, true, RetryListing},
                       {72, " BAD DISK", 0, true, RetryListing},
                       {75, " PATH / FILE ACCESS ERROR ", 2000, false, RetryListing},
                       {76, " PATH NOT FOUND ", 2000, false, RetryListing},
                   });
}

TEST(FailureTables, TheScreenCommandIsTheProgramsOwn) {
  for (const ProgramProfile* program : {&stripbProfile(), &stripcProfile()}) {
    StepSession t(*program);
    handleSaveFailure(t.s, 64, 10, "A");
    EXPECT_EQ(t.t.commands.back(), t.s.profile.screens.save);
    handleLoadFailure(t.s, 64, 8, "A");
    EXPECT_EQ(t.t.commands.back(), t.s.profile.screens.load);
  }
}

TEST(SaveFailureTable, PrinterFailuresGoToThePrinterNoticeUntouched) {
  for (int number : {24, 25, 27}) {
    StepSession t;
    t.t.console.writeAt(5, 1, "MARK");
    std::size_t commands = t.t.commands.size();
    EXPECT_EQ(handleSaveFailure(t.s, number, 11, "PRN"), PrinterFault);
    EXPECT_EQ(t.t.tone.log, std::vector<ToneEvent>{FailureTone});
    EXPECT_EQ(t.text(5, 1, 4), "MARK");
    EXPECT_EQ(t.t.commands.size(), commands);
    EXPECT_TRUE(t.t.clock.pauses.empty());
  }
}

TEST(FailureLine, NumberAndPlaceEachWithOneLeadingBlank) {
  EXPECT_EQ(failureLine(61, 11), "ERROR  61 IN LINE 11");
  EXPECT_EQ(failureLine(1027, 9), "ERROR  1027 IN LINE 9");
}

TEST(SaveFailureTable, CatchAllKeepsTheScreenAndEndsAtTheMenuBar) {
  for (int number : {61, 62, 1005}) {
    StepSession t;
    t.t.console.writeAt(5, 1, "MARK");
    EXPECT_EQ(handleSaveFailure(t.s, number, 11, "ABC"), MenuBar);
    std::string line = failureLine(number, 11);
    EXPECT_EQ(t.text(5, 1, 4), "MARK");
    EXPECT_EQ(t.text(8, 15, static_cast<int>(line.size())), line);
    EXPECT_EQ(t.text(10, 15, 31), " RETURNING TO START OF PROGRAM ");
    EXPECT_EQ(t.t.tone.log, std::vector<ToneEvent>{FailureTone});
    EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{3000});
  }
}

TEST(LoadFailureTable, CatchAllClearsTheScreenAndEndsAtTheMenuBar) {
  for (int number : {61, 24, 1005}) {
    StepSession t;
    t.t.console.writeAt(5, 1, "MARK");
    EXPECT_EQ(handleLoadFailure(t.s, number, 9, "ABC"), MenuBar);
    std::string line = failureLine(number, 9);
    EXPECT_EQ(t.text(5, 1, 4), "    ");
    EXPECT_EQ(t.text(1, 1, static_cast<int>(line.size()) + 1), line + " ");
    EXPECT_EQ(t.text(10, 15, 31), " RETURNING TO START OF PROGRAM ");
    EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{3000});
  }
}

TEST(AwaitSpaceBar, AsksWaitsForTheSpaceBarAloneAndErasesTheAsk) {
  StepSession t;
  t.t.console.writeAt(10, 1, std::string(80, 'X'));
  t.t.console.writeAt(12, 1, std::string(80, 'X'));
  EXPECT_FALSE(t.run("a{Esc}{Enter}{End}", [](Session& s) {
    awaitSpaceBar(s);
    return Next::to(Step::MenuBar);
  }));
  EXPECT_EQ(t.text(10, 20, 22), "DISK DRIVE NOT READY X");
  EXPECT_EQ(t.text(12, 20, 27), "ENTER SPACE BAR WHEN READYX");
  EXPECT_TRUE(t.t.tone.log.empty());

  t.t.keyboard.type("{Space}");
  awaitSpaceBar(t.s);
  EXPECT_EQ(t.text(10, 19, 41), "X" + std::string(39, ' ') + "X");
  EXPECT_EQ(t.text(12, 19, 40), "X" + std::string(38, ' ') + "X");
}

TEST(CheckDataPath, CreatesTheEmptyTestFileOfTheProgramsType) {
  for (const ProgramProfile* program : {&stripaProfile(), &stripbProfile(), &stripcProfile()}) {
    StepSession t(*program);
    std::string name = "INTAL" + std::string(t.s.profile.fileType);
    std::ofstream(t.t.labelsDir() / name) << "OLD\r\n";
    EXPECT_TRUE(checkDataPath(t.s, t.s.profile.fileType));
    EXPECT_EQ(std::filesystem::file_size(t.t.labelsDir() / name), 0u);
    EXPECT_TRUE(t.t.clock.pauses.empty());
  }
}

void expectNotReady(StepSession& t) {
  t.t.console.writeAt(5, 1, "MARK");
  t.t.console.setColours(pens::YellowOnBlack);
  EXPECT_FALSE(checkDataPath(t.s, ".LB1"));
  EXPECT_EQ(t.text(17, 10, 23), "DISK OR DRIVE NOT READY");
  EXPECT_EQ(t.colours(17, 10), (Colours{14, 0}));
  EXPECT_EQ(t.t.screen.cursorRow(), 18);  // with its line end
  EXPECT_EQ(t.t.screen.cursorCol(), 1);
  EXPECT_EQ(t.text(5, 1, 4), "MARK");
  EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{3000});
  EXPECT_TRUE(t.t.tone.log.empty());
}

TEST(CheckDataPath, FailsOnAMissingDirectory) {
  StepSession t;
  std::filesystem::remove(t.t.labelsDir());
  expectNotReady(t);
}

TEST(CheckDataPath, FailsOnADriveWithoutAMount) {
  HandoverBlock b = TestPlatform::defaultBlock();
  b.slots[0] = "D";
  StepSession t(stripaProfile(), b);
  expectNotReady(t);
}

TEST(CheckDataPath, FailsOnAWriteProtectedDisk) {
  if (!ScratchMount::available()) GTEST_SKIP() << "mounting is not allowed here";
  StepSession t;
  ScratchMount disk = ScratchMount::readOnly(t.t.driveC());
  ASSERT_TRUE(disk.ok());
  expectNotReady(t);
}

TEST(CheckDataPath, AFailedCheckEndsBothStepsBeforeAnyName) {
  StepSession t;
  std::filesystem::remove(t.t.labelsDir());
  EXPECT_EQ(t.run("ABC{Enter}", saveLabelFile)->step, Step::MenuBar);
  EXPECT_EQ(t.run("", loadLabelFile)->step, Step::MenuBar);
  EXPECT_EQ(t.t.keyboard.pending(), 4u);
  EXPECT_EQ(t.t.clock.pauses, (std::vector<std::int64_t>{3000, 3000}));
}

}  // namespace
}  // namespace quillory
