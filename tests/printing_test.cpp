// The print step on the test face: the print screen and quantity, whole
// jobs byte for byte in each program, the key check between labels, and the
// printer notices with their way back to the print screen.
#include "core/printing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/screen_commands.h"
#include "tests/support/control_strings.h"
#include "tests/support/step_session.h"

namespace quillory {
namespace {

using testing::withControlStrings;

// One program's print step on the test face, with visible control strings
// and a design of height "1": lines "ONE", "TWO", last line "LAST".
struct PrintBench : testing::StepSession {
  explicit PrintBench(const ProgramProfile& program) : StepSession(program, withControlStrings()) {
    t.commands.clear();
    s.design.heightCode = "1";
    s.design.lines[0] = "ONE";
    s.design.lines[1] = "TWO";
    s.design.lastLine = "LAST";
  }

  // Runs the print step with the keys typed ahead; true when it ended in
  // the menu bar, false when it was still waiting for a key at the end.
  bool print(std::string_view keys) {
    std::optional<Next> n = run(keys, printStep);
    if (n) {
      EXPECT_EQ(n->step, Step::MenuBar);
    }
    return n.has_value();
  }

  std::size_t countSent(const ScreenCommand& command) const {
    return static_cast<std::size_t>(
        std::count(t.commands.begin(), t.commands.end(), command.text()));
  }
};

TEST(PrintStep, WorkedExamplesTwoCopiesOfTheSmallestLabel) {
  struct Case {
    const ProgramProfile& kind;
    std::string bytes;
  };
  for (const auto& c : {Case{stripaProfile(), "ONE\r\n\r\nONE\r\n\r\n"},
                        Case{stripbProfile(), "<B>ONE\r\nTWO\r\n\r\n<B>ONE\r\nTWO\r\n\r\n<B>\r\n"},
                        Case{stripcProfile(),
                             "<B><L>ONE\r\n<S> LAST\r\n\r\n<B><L>ONE\r\n<S> LAST\r\n\r\n<B><B>"}}) {
    PrintBench b(c.kind);
    EXPECT_TRUE(b.print("2{Enter}"));
    ASSERT_EQ(b.t.printer.jobs.size(), 1u);
    EXPECT_EQ(b.t.printer.jobs[0], c.bytes);
    EXPECT_EQ(b.t.printer.opened, std::vector<std::string>{"LPT1:"});
    EXPECT_FALSE(b.t.printer.isOpen());
    EXPECT_EQ(b.t.commands, (std::vector<std::string>{screens::PrintScreen.text(),
                                                      screens::PrintingPanel.text()}));
    EXPECT_EQ(b.text(22, 53, 3), " 2 ");
    EXPECT_EQ(b.t.screen.cell(22, 54).colours, (Colours{15, 0}));
  }
}

TEST(PrintStep, PrintScreenShowsThePortAndCaption) {
  PrintBench b(stripaProfile());
  b.block.slots[6] = "LPT2";
  b.block.slots[7] = "ROLL PRINTER";
  b.block.slots[15] = "";
  EXPECT_TRUE(b.print("{Esc}"));
  EXPECT_EQ(b.text(17, 8, 4), "LPT2");
  EXPECT_EQ(b.t.screen.cell(17, 8).colours, (Colours{15, 2}));
  EXPECT_EQ(b.text(17, 65, 12), "ROLL PRINTER");
  EXPECT_EQ(b.t.screen.cell(17, 76).colours, (Colours{15, 2}));
  // Esc in the quantity field: the device is never opened.
  EXPECT_TRUE(b.t.printer.opened.empty());
}

TEST(PrintStep, TestLabelAndEmptyQuantityAskAgain) {
  PrintBench b(stripcProfile());
  // "0" twice, End, an empty Enter, then a job of one copy.
  EXPECT_TRUE(b.print("0{Enter}0{Enter}{End}{Enter}1{Enter}"));
  const std::string testLabel = "<L>ONE\r\n<S> LAST\r\n\r\n<B>";
  EXPECT_EQ(b.t.printer.jobs,
            (std::vector<std::string>{testLabel, testLabel, "<B>" + testLabel + "<B>"}));
  EXPECT_EQ(b.countSent(screens::PrintScreen), 5u);
  EXPECT_EQ(b.countSent(screens::PrintingPanel), 1u);
  EXPECT_EQ(b.t.keyboard.pending(), 0u);
}

TEST(PrintStep, CountsBelowOneOpenAndCloseTheDeviceAndSendNoLabel) {
  struct Case {
    const ProgramProfile& kind;
    std::string bytes;
  };
  for (const auto& c : {Case{stripaProfile(), ""}, Case{stripbProfile(), "<B>\r\n"},
                        Case{stripcProfile(), "<B><B>"}}) {
    for (std::string q : {"00", " 0", "A", "-1", "-.9"}) {
      PrintBench b(c.kind);
      EXPECT_TRUE(b.print(q + "{Enter}")) << q;
      EXPECT_EQ(b.t.printer.jobs, std::vector<std::string>{c.bytes}) << q;
      EXPECT_EQ(b.t.printer.closes, 1) << q;
      EXPECT_EQ(b.countSent(screens::PrintingPanel), 1u) << q;
    }
  }
}

TEST(PrintStep, FractionPrintsItsWholePartAndTheLargestCountIsPrintedInFull) {
  PrintBench b(stripaProfile());
  EXPECT_TRUE(b.print("2.5{Enter}"));
  EXPECT_EQ(b.t.printer.jobs[0], "ONE\r\n\r\nONE\r\n\r\n");
  PrintBench big(stripaProfile());
  EXPECT_TRUE(big.print("9999{Enter}"));
  EXPECT_EQ(big.t.printer.jobs[0].size(), 9999u * 7);
  EXPECT_EQ(big.text(22, 53, 6), " 9999 ");
}

// Keys during a STRIPB job of 5 copies, which has both a label end and a job end.
struct KeyCase {
  std::string name;
  std::string keys;  // typed after the quantity: one look per label
  int fullLabels;    // labels with their label end
  bool cutLabel;     // one more label without its label end (Esc)
  bool jobEnd;
  bool paused;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class PrintKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PrintKeys, BetweenLabels) {
  const auto& c = GetParam();
  // Labels built one at a time, a few at a time, or the whole job at once:
  // each label's check is the same.
  for (std::size_t batch : {std::size_t{1}, std::size_t{40}, std::size_t{64 * 1024}}) {
    SCOPED_TRACE(batch);
    PrintBench b(stripbProfile());
    b.t.printer.batch = batch;
    EXPECT_TRUE(b.print("5{Enter}" + c.keys));
    const std::string body = "<B>ONE\r\nTWO\r\n", end = "\r\n";
    std::string expected;
    for (int i = 0; i < c.fullLabels; ++i) expected += body + end;
    if (c.cutLabel) expected += body;
    if (c.jobEnd) expected += "<B>\r\n";
    ASSERT_EQ(b.t.printer.jobs.size(), 1u);
    EXPECT_EQ(b.t.printer.jobs[0], expected);
    EXPECT_FALSE(b.t.printer.isOpen());
    EXPECT_EQ(b.t.printer.closes, 1);
    // Esc abandons the job, so that a spooler cancels it.
    EXPECT_EQ(b.t.printer.abandons, c.cutLabel ? 1 : 0);
    EXPECT_EQ(b.countSent(screens::PauseBox), c.paused ? 1u : 0u);
    if (c.paused) {
      auto at = std::find(b.t.commands.begin(), b.t.commands.end(), screens::PauseBox);
      EXPECT_EQ(*(at - 1), screens::SaveScreen);
      EXPECT_EQ(*(at + 1), screens::RestoreScreen);
    }
    EXPECT_EQ(b.t.keyboard.pending(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Job, PrintKeys,
    ::testing::Values(
        KeyCase{"NoKey", "", 5, false, true, false},
        KeyCase{"EndDuringCopy3", "{none}{none}{End}", 3, false, true, false},
        KeyCase{"EndDuringTheLastCopy", "{none}{none}{none}{none}{End}", 5, false, true, false},
        KeyCase{"EscDuringCopy3", "{none}{none}{Esc}", 2, true, false, false},
        KeyCase{"EscAfterTheFirstLabel", "{Esc}", 0, true, false, false},
        KeyCase{"HomeThenEscEndsThePause", "{none}{Home}{Esc}", 5, false, true, true},
        KeyCase{"OtherKeysAreDiscarded", "x{Enter}{F1}{Del}", 5, false, true, false},
        KeyCase{"TwoKeysInOneLabelAreTakenOnePerLabel", "x{End}", 2, false, true, false}),
    [](const auto& p) { return p.param.name; });

// A slow device: 5 bytes per 10 ms with 8 bytes queued ahead of it, and
// STRIPB labels of 15 bytes (a body of 13, a label end of 2). A key typed
// while the device takes label 3 (bytes 30 to 44) is acted on at that label,
// whether its body has all been handed over (at 40: bytes up to 48 are) or
// not yet (at 35: up to 43).
struct SlowCase {
  std::string name;
  std::string key;  // typed when the device has taken `at` bytes
  std::uint64_t at;
  int fullLabels;
  bool cutLabel;
  bool jobEnd;
  bool paused;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
  *os << c.name;
}

class SlowDevice : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowDevice, AKeyTypedWhileItPrintsIsTakenAtTheLabelItIsPrinting) {
  const auto& c = GetParam();
  PrintBench b(stripbProfile());
  b.t.printer.slow(b.t.clock, 5, 10, 8);
  b.t.printer.whenDelivered(c.at, [&] { b.t.keyboard.type(c.key); });
  EXPECT_TRUE(b.print("20{Enter}"));
  const std::string body = "<B>ONE\r\nTWO\r\n", end = "\r\n";
  std::string expected;
  for (int i = 0; i < c.fullLabels; ++i) expected += body + end;
  if (c.cutLabel) expected += body;
  if (c.jobEnd) expected += "<B>\r\n";
  ASSERT_EQ(b.t.printer.jobs.size(), 1u);
  EXPECT_EQ(b.t.printer.jobs[0], expected);
  EXPECT_EQ(b.t.printer.abandons, c.cutLabel ? 1 : 0);
  EXPECT_EQ(b.countSent(screens::PauseBox), c.paused ? 1u : 0u);
  EXPECT_EQ(b.t.keyboard.pending(), 0u);
  EXPECT_EQ(b.countSent(screens::TimeoutNotice) + b.countSent(screens::FaultNotice), 0u);
}

INSTANTIATE_TEST_SUITE_P(Job, SlowDevice,
                         ::testing::Values(SlowCase{"Esc", "{Esc}", 40, 2, true, false, false},
                                           SlowCase{"EscBeforeTheBodyIsAllHandedOver", "{Esc}", 35,
                                                    2, true, false, false},
                                           SlowCase{"End", "{End}", 40, 3, false, true, false},
                                           SlowCase{"EndBeforeTheBodyIsAllHandedOver", "{End}", 35,
                                                    3, false, true, false},
                                           SlowCase{"HomeThenAnyKey", "{Home}x", 40, 20, false,
                                                    true, true},
                                           SlowCase{"OtherKey", "x", 40, 20, false, true, false}),
                         [](const auto& p) { return p.param.name; });

TEST(PrintStep, TheCopyNumberShownBeforeEachWaitIsTheLastLabelTheDeviceTook) {
  PrintBench b(stripbProfile());
  b.t.printer.slow(b.t.clock, 5, 10, 8);
  std::vector<std::string> shown;
  // Label 3's body ends at byte 43, label 4's at 58.
  for (std::uint64_t at : {10u, 45u, 50u, 60u})
    b.t.printer.whenDelivered(at, [&] { shown.push_back(b.text(22, 53, 3)); });
  EXPECT_TRUE(b.print("5{Enter}"));
  // Each is what the screen showed during the wait in which the device got there.
  EXPECT_EQ(shown, (std::vector<std::string>{"   ", " 2 ", " 3 ", " 3 "}));
  EXPECT_EQ(b.text(22, 53, 3), " 5 ");
}

TEST(PrintStep, AfterTheLastByteIsHandedOverTheCopyNumberFollowsTheDeviceToTheEnd) {
  // 40 bytes queued ahead of the device: when the job end has been handed
  // over, the device is still at label 3 of 5 (bodies end at 13, 28, 43, 58
  // and 73; the job ends at 80).
  PrintBench b(stripbProfile());
  b.t.printer.slow(b.t.clock, 5, 10, 40);
  std::vector<std::string> shown;
  for (std::uint64_t at : {50u, 60u, 75u})
    b.t.printer.whenDelivered(at, [&] { shown.push_back(b.text(22, 53, 3)); });
  bool closedEarly = false;
  b.t.printer.whenDelivered(80, [&] { closedEarly = !b.t.printer.isOpen(); });
  EXPECT_TRUE(b.print("5{Enter}"));
  EXPECT_EQ(shown, (std::vector<std::string>{" 3 ", " 3 ", " 4 "}));
  EXPECT_EQ(b.text(22, 53, 3), " 5 ");
  EXPECT_FALSE(closedEarly) << "the job ended before the device had taken it";
  EXPECT_EQ(b.countSent(screens::TimeoutNotice) + b.countSent(screens::FaultNotice), 0u);
}

TEST(PrintStep, ADeviceThatStopsTakingBytesIsATimeOutAfterFiveSecondsOfTheClock) {
  PrintBench b(stripbProfile());
  b.t.printer.slow(b.t.clock, 5, 10, 8);
  // After 30 bytes (labels 1 and 2) the device takes nothing more.
  b.t.printer.whenDelivered(30, [&] { b.t.printer.slow(b.t.clock, 0, 100, 8); });
  const std::int64_t start = b.t.clock.nowMs();
  EXPECT_FALSE(b.print("20{Enter}"));
  EXPECT_EQ(b.countSent(screens::TimeoutNotice), 1u);
  EXPECT_EQ(b.t.clock.pauses, std::vector<std::int64_t>{3000});
  // The last progress, then the stall limit, then the 3-second notice.
  EXPECT_GE(b.t.clock.nowMs() - start, 5000 + 3000);
  EXPECT_LE(b.t.clock.nowMs() - start, 5000 + 3000 + 1000);
  EXPECT_EQ(b.t.printer.jobs[0].substr(0, 30), "<B>ONE\r\nTWO\r\n\r\n<B>ONE\r\nTWO\r\n\r\n");
  EXPECT_FALSE(b.t.printer.isOpen());
}

TEST(PrintStep, EscMidJobThenANewJobOpensWithoutANotice) {
  PrintBench b(stripcProfile());
  EXPECT_TRUE(b.print("3{Enter}{Esc}"));
  EXPECT_EQ(b.t.printer.jobs[0], "<B><L>ONE\r\n<S> LAST\r\n\r\n");
  EXPECT_TRUE(b.print("1{Enter}"));
  EXPECT_EQ(b.t.printer.jobs.size(), 2u);
  EXPECT_EQ(b.countSent(screens::TimeoutNotice) + b.countSent(screens::FaultNotice), 0u);
}

// Failures: the notice for the number, 3 seconds, the device closed, the
// print screen again; then a second try works.
struct FailureCase {
  std::string name;
  int number;
  ScreenCommand notice;
  void (*inject)(TestPrinter&, int);
  std::string keys;  // the failed try of 3 copies (one look per label sent), then 2 copies
  std::size_t jobsBeforeRetry;  // jobs opened by the failed try
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class PrintFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrintFailures, ShowTheirNoticeAndReturnToThePrintScreen) {
  const auto& c = GetParam();
  PrintBench b(stripbProfile());
  c.inject(b.t.printer, c.number);
  EXPECT_TRUE(b.print(c.keys));
  auto at = std::find(b.t.commands.begin(), b.t.commands.end(), c.notice);
  ASSERT_NE(at, b.t.commands.end());
  EXPECT_EQ(*(at - 1), screens::SaveScreen);
  EXPECT_EQ(*(at + 1), screens::RestoreScreen);
  EXPECT_EQ(*(at + 2), screens::PrintScreen);
  EXPECT_EQ(b.countSent(screens::TimeoutNotice) + b.countSent(screens::FaultNotice), 1u);
  EXPECT_EQ(b.t.clock.pauses, std::vector<std::int64_t>{3000});
  EXPECT_FALSE(b.t.printer.isOpen());
  EXPECT_EQ(b.t.printer.opens, b.t.printer.closes);
  ASSERT_EQ(b.t.printer.jobs.size(), c.jobsBeforeRetry + 1);
  EXPECT_EQ(b.t.printer.jobs.back(), "<B>ONE\r\nTWO\r\n\r\n<B>ONE\r\nTWO\r\n\r\n<B>\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Job, PrintFailures,
    ::testing::Values(FailureCase{"TimeOutAtOpen", 24, screens::TimeoutNotice,
                                  [](TestPrinter& p, int n) { p.failNextOpen(n); },
                                  "3{Enter}2{Enter}", 0},
                      FailureCase{"OtherAtOpen", 68, screens::TimeoutNotice,
                                  [](TestPrinter& p, int n) { p.failNextOpen(n); },
                                  "3{Enter}2{Enter}", 0},
                      FailureCase{"OutOfPaperAtTheSecondLabel", 27, screens::FaultNotice,
                                  [](TestPrinter& p, int n) { p.failAtByte(20, n); },
                                  "3{Enter}{none}{none}{none}2{Enter}", 1},
                      FailureCase{"FaultAtTheFirstWrite", 25, screens::FaultNotice,
                                  [](TestPrinter& p, int n) { p.failAtByte(0, n); },
                                  "3{Enter}{none}{none}{none}2{Enter}", 1},
                      FailureCase{"FaultAtClose", 25, screens::FaultNotice,
                                  [](TestPrinter& p, int n) { p.failNextClose(n); },
                                  "3{Enter}{none}{none}{none}2{Enter}", 1},
                      FailureCase{"OtherAtClose", 57, screens::TimeoutNotice,
                                  [](TestPrinter& p, int n) { p.failNextClose(n); },
                                  "3{Enter}{none}{none}{none}2{Enter}", 1}),
    [](const auto& p) { return p.param.name; });

TEST(PrintStep, FailureHandlingStaysInForceForEveryTry) {
  PrintBench b(stripaProfile());
  for (int n : {24, 25, 27, 24, 53}) b.t.printer.failNextOpen(n);
  // Five failed tries (the test label among them), then a job of one copy.
  EXPECT_TRUE(b.print("1{Enter}0{Enter}1{Enter}1{Enter}1{Enter}1{Enter}"));
  EXPECT_EQ(b.countSent(screens::TimeoutNotice), 3u);
  EXPECT_EQ(b.countSent(screens::FaultNotice), 2u);
  EXPECT_EQ(b.countSent(screens::PrintScreen), 6u);
  EXPECT_EQ(b.t.clock.pauses, std::vector<std::int64_t>(5, 3000));
  EXPECT_EQ(b.t.printer.jobs, std::vector<std::string>{"ONE\r\n\r\n"});
}

TEST(PrintStep, FailureInTheTestLabelAsksAgain) {
  PrintBench b(stripaProfile());
  b.t.printer.failAtByte(0, 27);
  EXPECT_FALSE(b.print("0{Enter}"));
  EXPECT_EQ(b.countSent(screens::FaultNotice), 1u);
  EXPECT_EQ(b.countSent(screens::PrintScreen), 2u);
  EXPECT_FALSE(b.t.printer.isOpen());
}

TEST(PrinterFailure, FromTheSaveStepTheDeviceIsNotOpen) {
  PrintBench b(stripaProfile());
  handlePrinterFailure(b.s, 24);
  EXPECT_EQ(b.t.commands,
            (std::vector<std::string>{screens::SaveScreen.text(), screens::TimeoutNotice.text(),
                                      screens::RestoreScreen.text()}));
  EXPECT_EQ(b.t.printer.closes, 0);
  EXPECT_EQ(b.t.clock.pauses, std::vector<std::int64_t>{3000});
}

TEST(PrintStep, FromTheReviewOfANewLabelToTheMenuBar) {
  testing::ProgramRun r(stripaProfile());
  // The smallest stock, one line typed, Y at the review, two copies.
  r.run(
      "{Enter}{Enter}{Enter}y"
      "HELLO{Enter}"
      "Y"
      "2{Enter}");
  EXPECT_EQ(r.t.printer.jobs, std::vector<std::string>{"HELLO\r\n\r\nHELLO\r\n\r\n"});
  EXPECT_TRUE(r.scriptEnded);
  auto printing = std::find(r.t.commands.begin(), r.t.commands.end(), screens::PrintingPanel);
  ASSERT_NE(printing, r.t.commands.end());
  EXPECT_NE(std::find(printing, r.t.commands.end(), r.program.screens.menu), r.t.commands.end())
      << "the menu bar follows the job";
}

// What the printer says of a failure beyond its number (a spooler job that
// may still print, one cancelled by someone else) is on the notice while it
// shows, in its capitals and between words; a failure without words leaves
// the notice's own lines.
TEST(PrintStep, TheNoticeSaysWhatThePrinterSaidOfTheFailure) {
  struct Case {
    int failure;
    std::string words;
    std::string row12, row13;
  };
  for (const auto& c : {
           Case{24, "the spooler stopped answering; the job may still print",
                "THE SPOOLER STOPPED ANSWERING; THE JOB MAY    ",
                "STILL PRINT (24)                              "},
           Case{57, "cancelled by someone else", "CANCELLED BY SOMEONE ELSE (57)                ",
                std::string(46, ' ')},
           Case{24, "", "THE PRINTER DOES NOT ANSWER, OR CANNOT BE     ",
                "OPENED. SEE THAT IT IS ON, ON LINE AND READY; "},
       }) {
    PrintBench b(stripaProfile());
    if (!c.words.empty()) b.t.printer.words[c.failure] = c.words;
    b.t.printer.failWrite(1, c.failure);
    std::string shown12, shown13;
    b.t.clock.onPause = [&](std::int64_t ms) {
      if (ms != 3000) return;
      shown12 = b.text(12, 18, 46);
      shown13 = b.text(13, 18, 46);
    };
    EXPECT_FALSE(b.print("2{Enter}"));
    EXPECT_EQ(b.countSent(screens::TimeoutNotice), 1u) << c.words;
    EXPECT_EQ(shown12, c.row12) << c.words;
    EXPECT_EQ(shown13, c.row13) << c.words;
  }
}

}  // namespace
}  // namespace quillory
