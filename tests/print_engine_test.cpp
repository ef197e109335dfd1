// The print engine on its own, with labels that differ from one another (a
// merge's), checks from a script or a stop that stays, and the test
// printer: what is cut off and built again, what counts as handed over, and
// how a job ends.
#include "core/print_engine.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure_numbers.h"
#include "platform/testing/test_devices.h"

namespace quillory {
namespace {

// Bodies are given ready-made; the label end is "|", the job "<" ... ">".
class MarkedBytes : public JobBytes {
 public:
  std::string jobStart() override { return "<"; }
  std::string labelBody(const LabelDesign& d) override { return d.lines.at(0); }
  std::string labelEnd() override { return "|"; }
  std::string jobEnd() override { return ">"; }
};

// Bytes that may not be dropped once made, as a document's: the job's end
// comes also after a stop.
class DocumentBytes : public MarkedBytes {
 public:
  std::string stopEnd() override { return jobEnd(); }
  bool cutsAhead() const override { return false; }
  int made = 0;  // bodies made
  std::string labelBody(const LabelDesign& d) override {
    ++made;
    return MarkedBytes::labelBody(d);
  }
};

// Checks in order from a script; what comes while the device is waited for
// is given when the device has taken so many bytes.
class ScriptedControl : public JobControl {
 public:
  std::deque<LabelCheck> checks;
  std::deque<LabelCheck> whileWaiting;
  bool stop = false;
  int pauses = 0;
  std::function<void()> onPause;

  LabelCheck check() override {
    if (checks.empty()) return LabelCheck::GoOn;
    LabelCheck k = checks.front();
    checks.pop_front();
    return k;
  }
  std::optional<LabelCheck> cameWhileWaiting() override {
    if (whileWaiting.empty()) return std::nullopt;
    LabelCheck k = whileWaiting.front();
    whileWaiting.pop_front();
    return k;
  }
  bool stopped() const override { return stop; }
  void pause() override {
    ++pauses;
    if (onPause) onPause();
  }
};

struct Handed : JobProgress {
  std::vector<long> labels;
  void handedOver(long label) override { labels.push_back(label); }
};

struct EngineBench {
  TestClock clock;
  TestPrinter printer;
  MarkedBytes bytes;
  ScriptedControl control;
  Handed progress;
  PrintEngine job{printer, bytes, control, progress};

  // Labels "A1" .. "An" (2 bytes each); false once the job took no more.
  bool labels(int n) {
    EXPECT_TRUE(job.open("LPT1:"));
    for (int i = 1; i <= n; ++i)
      if (!job.labelBody("A" + std::string(1, static_cast<char>('0' + i)))) return false;
    return true;
  }
  std::string printed() const { return printer.jobs.empty() ? "" : printer.jobs.back(); }
};

TEST(PrintEngine, APauseWhileTheDeviceIsSlowCutsAtTheLabelAndBuildsTheRestAgainInOrder) {
  EngineBench b;
  // Three bytes a step, two queued ahead: the pause comes at the first wait.
  b.printer.slow(b.clock, 3, 10, 2);
  b.control.whileWaiting = {LabelCheck::Pause};
  std::string atPause;
  b.control.onPause = [&] { atPause = b.printer.bytes; };
  EXPECT_TRUE(b.labels(6));
  const JobResult r = b.job.finish();
  EXPECT_TRUE(r.printed());
  EXPECT_EQ(r.lastLabel, 6);
  EXPECT_EQ(b.control.pauses, 1);
  // The device had "<A" when the pause came: label 1's body was going.
  EXPECT_EQ(atPause, "<A1");
  EXPECT_EQ(b.printed(), "<A1|A2|A3|A4|A5|A6|>");
  EXPECT_EQ(b.progress.labels, (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

TEST(PrintEngine, AStopThatStaysIsLookedAtAgainBeforeEachLabelEnd) {
  EngineBench b;
  b.printer.batch = 1;  // each label its own batch
  b.printer.whenDelivered(6, [&] { b.control.stop = true; });
  EXPECT_FALSE(b.labels(5));
  const JobResult r = b.job.finish();
  EXPECT_TRUE(r.stopped());
  EXPECT_EQ(r.lastLabel, 2);
  EXPECT_EQ(b.printed(), "<A1|A2");
  EXPECT_EQ(b.printer.abandons, 1);
}

TEST(PrintEngine, TheLabelCutAtAStopCountsAsHandedOver) {
  EngineBench b;
  // Two bytes a step, four ahead; the stop comes while label 2's body goes.
  b.printer.slow(b.clock, 2, 10, 4);
  b.printer.whenDelivered(4, [&] { b.control.stop = true; });
  b.control.whileWaiting = {LabelCheck::Abandon};
  EXPECT_TRUE(b.labels(6));
  const JobResult r = b.job.finish();
  EXPECT_TRUE(r.stopped());
  EXPECT_EQ(b.printed(), "<A1|A2");
  EXPECT_EQ(b.progress.labels, (std::vector<long>{1, 2}));
  EXPECT_EQ(b.job.labelsHandedOver(), 2);
}

TEST(PrintEngine, ADeviceThatTakesNothingAfterAStopEndsTheJobAsTheStopDoes) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    EngineBench b;
    b.printer.slow(b.clock, 0, 1000, 3);  // takes nothing at all
    b.control.stop = false;
    EXPECT_TRUE(b.labels(3));
    b.control.stop = stop;
    const JobResult r = b.job.finish();
    if (stop) {
      EXPECT_TRUE(r.stopped());
      EXPECT_EQ(b.printer.abandons, 1);
    } else {
      EXPECT_TRUE(r.failed());
      EXPECT_EQ(r.failure, failures::DeviceTimeout);
      EXPECT_TRUE(b.printer.isOpen()) << "the caller closes after a failure";
    }
  }
}

TEST(PrintEngine, EndStopsAfterTheLabelWithItsEndAndTheJobEnd) {
  EngineBench b;
  b.control.checks = {LabelCheck::GoOn, LabelCheck::Stop};
  EXPECT_FALSE(b.labels(5));
  EXPECT_FALSE(b.job.labelBody("A9")) << "no label after the stop";
  EXPECT_TRUE(b.job.finish().printed());
  EXPECT_EQ(b.printed(), "<A1|A2|>");
}

TEST(PrintEngine, SendBuiltEndsTheLastLabelWithoutTheJobEnd) {
  EngineBench b;
  EXPECT_TRUE(b.labels(2));
  EXPECT_TRUE(b.job.sendBuilt());
  EXPECT_TRUE(b.printer.isOpen());
  EXPECT_EQ(b.printed(), "<A1|A2|");
}

TEST(PrintEngine, AFailureIsTheJobsResultAndEndsIt) {
  EngineBench b;
  b.printer.batch = 1;
  b.printer.failWrite(2, failures::OutOfPaper);
  EXPECT_FALSE(b.labels(4));
  const JobResult r = b.job.finish();
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.failure, failures::OutOfPaper);
  EXPECT_EQ(b.printed(), "<A1");
}

TEST(PrintEngine, BytesThatMayNotBeDroppedTakeAKeyWhileFedAsTheLastLabelsCheck) {
  for (LabelCheck key : {LabelCheck::Abandon, LabelCheck::Stop}) {
    SCOPED_TRACE(static_cast<int>(key));
    TestClock clock;
    TestPrinter printer;
    DocumentBytes bytes;
    ScriptedControl control;
    Handed progress;
    PrintEngine job(printer, bytes, control, progress);
    printer.batch = 6;  // "<A1|A2": two labels a batch
    printer.slow(clock, 1, 10, 2);
    control.whileWaiting = {key};
    ASSERT_TRUE(job.open("LPT1:"));
    LabelDesign d(1);
    int given = 0;
    for (; given < 8; ++given) {
      d.lines[0] = "A" + std::to_string(given + 1);
      if (!job.label(d)) break;
    }
    const JobResult r = job.finish();
    // Nothing built was dropped: the key came while the first batch was
    // fed, and the job ended after its last label, with the end.
    EXPECT_EQ(bytes.made, 2);
    EXPECT_EQ(given, 2);
    EXPECT_EQ(printer.jobs.at(0), key == LabelCheck::Abandon ? "<A1|A2>" : "<A1|A2|>");
    EXPECT_EQ(r.kind,
              key == LabelCheck::Abandon ? JobResult::Kind::Stopped : JobResult::Kind::Printed);
  }
}

}  // namespace
}  // namespace quillory
