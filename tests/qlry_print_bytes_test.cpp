// qlry-print sends the bytes the label programs send: the same label file
// loaded and printed by each program's own steps on the test face, and by
// qlry-print on a captured printer, compared byte for byte for copies and
// the test label; and how a run stops on a signal or a printer failure.
#include <gtest/gtest.h>

#include "tests/qlry_print_harness.h"
#include "tests/support/control_strings.h"
#include "tests/support/program_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

// Control strings as a printer would have them: a form feed between labels,
// an escape sequence before the last line.
HandoverBlock printerBlock() {
  return testing::withControlStrings({.boundary = "\x0c", .line = "<L>", .lastLine = "\x1b(s3B"});
}

// One label file of each program, tall enough to show each program's own
// rules: STRIPA's line 12 on the test label, STRIPB's tallest stock (lines 3
// and 4 never printed), STRIPC's last line.
struct LabelFile {
  const ProgramProfile& (*profile)();
  std::string name;
  std::string bytes;
};

std::string lines(std::initializer_list<std::string_view> records) {
  std::string out;
  for (std::string_view r : records) (out += r) += "\r\n";
  return out;
}

const LabelFile kFiles[] = {
    {stripaProfile, "ACME.LB1",
     lines({"ONE", "TWO", "THREE", "4", "5", "6", "7", "8", "9", "10", "ELEVEN", "TWELVE", "RES",
            "5", "33"})},
    {stripaProfile, "SMALL.LB1",
     lines({"ONLY", "", "", "", "", "", "", "", "", "", "", "", "", "1", "23"})},
    {stripbProfile, "ACME.LB2",
     lines({"ONE", "TWO", "GONE3", "GONE4", "5", "6", "ONE", "8", "9", "10", "11", "12", "13", "14",
            "FIFTEEN", "6"})},
    {stripbProfile, "MID.LB2",
     lines({"ONE", "TWO", "3", "4", "5", "", "", "", "", "", "", "", "", "", "", "2"})},
    {stripcProfile, "ACME.LB3",
     lines({"ONE", "TWO", "3", "4", "5", "6", "7", "LAST LINE", "2", "23"})},
};

// The program's own road: load the file from the menu bar, review with Ins,
// Y, then the quantity (and Esc to leave after a test label).
std::vector<std::string> printedByProgram(const LabelFile& f, const std::string& quantity) {
  testing::ProgramRun r(f.profile());
  r.block = printerBlock();
  put(r.t.labelsDir() / f.name, f.bytes);
  const std::string base = f.name.substr(0, f.name.find('.'));
  r.run("{Right}{Enter}" + base + "{Enter}{Ins}Y" + quantity + "{Enter}" +
        (quantity == "0" ? "{Esc}" : ""));
  return r.t.printer.jobs;
}

TEST(QlryPrintBytes, EqualThoseOfEachProgramsPrintStep) {
  struct Run {
    std::string quantity;  // what is typed at the print screen
    std::vector<std::string> args;
  };
  const Run kRuns[] = {{"1", {}}, {"3", {"-n", "3"}}, {"0", {"-t"}}};
  for (const LabelFile& f : kFiles) {
    for (const Run& run : kRuns) {
      SCOPED_TRACE(f.name + " quantity " + run.quantity);
      const std::vector<std::string> expected = printedByProgram(f, run.quantity);
      ASSERT_EQ(expected.size(), 1u);

      QprintRun q;
      q.writeHandover(printerBlock());
      put(q.labelsDir() / f.name, f.bytes);
      std::vector<std::string> args{"-H", q.handover()};
      args.insert(args.end(), run.args.begin(), run.args.end());
      args.push_back(f.name.substr(0, f.name.find('.')));
      ASSERT_EQ(q.run(args), 0) << q.err.str();
      EXPECT_EQ(q.printer.jobs, expected);
      EXPECT_EQ(q.printer.opened, std::vector<std::string>{"LPT1:"});
      EXPECT_EQ(q.err.str(), "");
    }
  }
}

TEST(QlryPrintBytes, AMergeRunIsOneJobOfEveryRecordsLabelInTurn) {
  QprintRun q;
  q.writeHandover(printerBlock());
  put(q.labelsDir() / "SHIP.LB3",
      lines({"TO {name}", "{City}", "", "", "", "", "", "REF {ref}", "1", "23"}));
  q.putFile("a.csv", "name,city,ref\r\nANN,ROME,1\r\nBOB,OSLO,2\r\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "-n", "2", "-m", q.path("a.csv"), "SHIP"}), 0)
      << q.err.str();

  // The same as the program prints for two copies of each record's label,
  // with one job start and one job end around all of them.
  const std::string B = "\x0c", S = "\x1b(s3B";
  auto label = [&](std::string_view name, std::string_view ref) {
    return "<L>TO " + std::string(name) + "\r\n" + S + " REF " + std::string(ref) + "\r\n\r\n" + B;
  };
  EXPECT_EQ(q.printer.jobs, std::vector<std::string>{B + label("ANN", "1") + label("ANN", "1") +
                                                     label("BOB", "2") + label("BOB", "2") + B});
}

TEST(QlryPrintBytes, ASignalStopsAfterALabelsBodyAsEscDoes) {
  // STRIPB: a label end (CR LF) and a job end (B, CR LF) that must not come.
  for (int signal : {SIGINT, SIGTERM}) {
    QprintRun q;
    q.writeHandover(printerBlock());
    put(q.labelsDir() / "A.LB2",
        lines({"ONE", "TWO", "", "", "", "", "", "", "", "", "", "", "", "", "", "1"}));
    // A batch of one label: the signal comes while the second label's body
    // is being sent.
    q.printer.batch = 1;
    q.afterWrite = [&](int writes) {
      if (writes == 2) q.stop = signal;
    };
    EXPECT_EQ(q.run({"-H", q.handover(), "-n", "5", "A"}), 128 + signal);
    const std::string body = "\x0cONE\r\nTWO\r\n";
    EXPECT_EQ(q.printer.jobs, std::vector<std::string>{body + "\r\n" + body});
    EXPECT_EQ(q.printer.abandons, 1);
    EXPECT_FALSE(q.printer.isOpen());
  }
}

TEST(QlryPrintBytes, ASignalWhileASlowPrinterTakesABatchCutsItAtTheLabelBeingSent) {
  QprintRun q;
  q.writeHandover(printerBlock());
  put(q.labelsDir() / "A.LB2",
      lines({"ONE", "TWO", "", "", "", "", "", "", "", "", "", "", "", "", "", "1"}));
  // Each label is its body (11 bytes) and its end (CR LF). The printer
  // takes 10 bytes a step and holds 40 ahead; all 20 labels are one batch.
  TestClock clock;
  q.printer.slow(clock, 10, 100, 40);
  q.printer.whenDelivered(30, [&] { q.stop = SIGTERM; });
  EXPECT_EQ(q.run({"-H", q.handover(), "-n", "20", "A"}), 143);
  // When the signal came 60 bytes were handed over: the fifth label's body
  // was being sent. It goes whole; its end and the labels after it do not.
  const std::string body = "\x0cONE\r\nTWO\r\n", label = body + "\r\n";
  EXPECT_EQ(q.printer.jobs, std::vector<std::string>{label + label + label + label + body});
  EXPECT_EQ(q.printer.abandons, 1);
}

TEST(QlryPrintBytes, ASignalWhileASpoolerFollowsTheJobCancelsItThere) {
  for (int signal : {0, SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    QprintRun q;
    put(q.labelsDir() / "A.LB1", lines({"ONE"}) + std::string(12, '\n') + "1\n23\n");
    // Every byte has been sent; the spooler has not printed the job yet.
    q.whileFollowed = [&] { q.stop = signal; };
    EXPECT_EQ(q.run({"-H", q.handover(), "-n", "2", "A"}), signal ? 128 + signal : 0);
    EXPECT_EQ(q.printer.abandons, signal ? 1 : 0);
    EXPECT_EQ(q.printer.jobs, std::vector<std::string>{"ONE\r\n\r\nONE\r\n\r\n"});
    EXPECT_FALSE(q.printer.isOpen());
    // The test label's job likewise.
    q.stop = 0;
    EXPECT_EQ(q.run({"-H", q.handover(), "-t", "A"}), signal ? 128 + signal : 0);
    EXPECT_EQ(q.printer.abandons, signal ? 2 : 0);
  }
}

TEST(QlryPrintBytes, APrinterFailureIsOneLineWithThePrinterAndItsNumber) {
  struct Case {
    int number;
    bool atOpen;
    std::string line;
  };
  // A failure once the job has begun says how far it came.
  const std::string stopped = "qlry-print: stopped after 1 label; resume with -n 2\n";
  for (const Case& c : {Case{27, false, "qlry-print: printer LPT1: out of paper (27)\n" + stopped},
                        Case{25, false, "qlry-print: printer LPT1: device fault (25)\n" + stopped},
                        Case{24, true, "qlry-print: printer LPT1: device time-out (24)\n"},
                        Case{68, true, "qlry-print: printer LPT1: device not available (68)\n"}}) {
    QprintRun q;
    put(q.labelsDir() / "A.LB1", lines({"ONE"}) + std::string(12, '\n') + "1\n23\n");
    q.printer.batch = 1;  // a write per label
    if (c.atOpen)
      q.printer.failNextOpen(c.number);
    else
      q.printer.failWrite(2, c.number);
    EXPECT_EQ(q.run({"-H", q.handover(), "-n", "3", "A"}), 3);
    EXPECT_EQ(q.err.str(), c.line);
    EXPECT_FALSE(q.printer.isOpen());
  }
}

TEST(QlryPrintBytes, DashPPrintsToItsTargetInsteadOfTheHandoverPrinter) {
  QprintRun q;
  put(q.labelsDir() / "A.LB1", lines({"ONE"}) + std::string(12, '\n') + "1\n23\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "-p", "|lp -o raw", "A"}), 0) << q.err.str();
  ASSERT_FALSE(q.printer.opened.empty());
  HandoverFile table;
  table.devices = q.devices;
  auto target = table.deviceTarget(q.printer.opened.front());
  EXPECT_EQ(target, "|lp -o raw");
  q.printer.failNextOpen(57);
  EXPECT_EQ(q.run({"-H", q.handover(), "-p", "/dev/nowhere", "A"}), 3);
  EXPECT_EQ(q.err.str(), "qlry-print: printer /dev/nowhere: device input/output error (57)\n");
}

TEST(QlryPrintBytes, ProgressOnlyForATerminalAndNotWithDashQ) {
  QprintRun q;
  put(q.labelsDir() / "A.LB1", lines({"ONE"}) + std::string(12, '\n') + "1\n23\n");
  // A write per label, half a second each.
  q.printer.batch = 1;
  q.afterWrite = [&](int) { q.clock.advance(500); };
  ASSERT_EQ(q.run({"-H", q.handover(), "-n", "4", "A"}), 0);
  EXPECT_EQ(q.err.str(), "");
  q.terminal = true;
  ASSERT_EQ(q.run({"-H", q.handover(), "-n", "4", "-q", "A"}), 0);
  EXPECT_EQ(q.err.str(), "");
  ASSERT_EQ(q.run({"-H", q.handover(), "-n", "4", "A"}), 0);
  const std::string progress = q.err.str();
  EXPECT_NE(progress.find("\rqlry-print: 0 of 4 labels"), std::string::npos) << progress;
  EXPECT_NE(progress.find("\rqlry-print: 2 of 4 labels, 2/s, 0:01 left"), std::string::npos)
      << progress;
  EXPECT_TRUE(progress.ends_with("4 of 4 labels, 2/s\n")) << progress;
  // A failure's line starts on a line of its own.
  q.printer.failWrite(3, 27);
  EXPECT_EQ(q.run({"-H", q.handover(), "-n", "4", "A"}), 3);
  EXPECT_TRUE(
      q.err.str().ends_with(" left\nqlry-print: printer LPT1: out of paper (27)\n"
                            "qlry-print: stopped after 2 labels; resume with -n 2\n"))
      << q.err.str();
}

TEST(QlryPrintBytes, ASignalWhileTheDataFileIsCheckedPrintsNothing) {
  QprintRun q;
  put(q.labelsDir() / "A.LB1", lines({"{v}"}) + std::string(12, '\n') + "1\n23\n");
  q.putFile("a.csv", "v\nann\nbob\n");
  q.stop = SIGINT;
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 130);
  EXPECT_EQ(q.printer.opens, 0);
  EXPECT_EQ(q.err.str(), "");
}

TEST(QlryPrintBytes, APreviewThatCannotBeWrittenIsAFailure) {
  QprintRun q;
  put(q.labelsDir() / "A.LB1", lines({"ONE"}) + std::string(12, '\n') + "1\n23\n");
  q.out.setstate(std::ios::badbit);
  EXPECT_EQ(q.run({"-H", q.handover(), "--preview", "A"}), 3);
  EXPECT_EQ(q.err.str(), "qlry-print: standard output: write error\n");
}

}  // namespace
}  // namespace quillory
