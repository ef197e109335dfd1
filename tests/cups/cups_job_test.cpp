// Print spooler targets. How the spooler's job and printer states become
// failure numbers, on a clock the test moves; and whole jobs through the
// printer face against a real cupsd with the test printer, run by
// run_spooler_tests.sh (skipped without it).
#include "platform/posix/cups_job.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure_numbers.h"
#include "platform/posix/posix_printer.h"
#include "platform/testing/test_devices.h"
#include "tests/support/file_bytes.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cups::JobFollower;
using cups::SpoolerReport;
using testing::bytesOf;

constexpr int Still = JobFollower::StillPrinting;

SpoolerReport report(int jobState, std::vector<std::string> printerReasons = {"none"},
                     int printerState = IPP_PSTATE_PROCESSING) {
  SpoolerReport r;
  r.answered = true;
  r.jobState = jobState;
  r.printerState = printerState;
  r.printerReasons = std::move(printerReasons);
  return r;
}

SpoolerReport noAnswer() {
  return {};
}

struct Verdict {
  const char* what;
  SpoolerReport report;
  int verdict;
};

class JobFollowerAtOneLook : public ::testing::TestWithParam<Verdict> {};

TEST_P(JobFollowerAtOneLook, GivesItsVerdict) {
  JobFollower f(5000ms);
  EXPECT_EQ(f.judge(GetParam().report, 0), GetParam().verdict) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, JobFollowerAtOneLook,
    ::testing::Values(
        Verdict{"printed", report(IPP_JSTATE_COMPLETED), 0},
        Verdict{"printed, whatever the printer says now",
                report(IPP_JSTATE_COMPLETED, {"media-empty-error"}, IPP_PSTATE_STOPPED), 0},
        Verdict{"printing", report(IPP_JSTATE_PROCESSING), Still},
        Verdict{"behind other jobs of a working printer", report(IPP_JSTATE_PENDING), Still},
        Verdict{"held", report(IPP_JSTATE_HELD), Still},
        Verdict{"a warning is no failure", report(IPP_JSTATE_PROCESSING, {"media-low-warning"}),
                Still},
        Verdict{"out of paper", report(IPP_JSTATE_PROCESSING, {"media-empty-error"}), 27},
        Verdict{"paper needed, queue stopped",
                report(IPP_JSTATE_PENDING, {"paused", "media-needed"}, IPP_PSTATE_STOPPED), 27},
        Verdict{"paper out reported", report(IPP_JSTATE_PENDING, {"media-empty-report"}), 27},
        Verdict{"almost out of paper", report(IPP_JSTATE_PROCESSING, {"media-empty-warning"}),
                Still},
        Verdict{"aborted", report(IPP_JSTATE_ABORTED, {"none"}, IPP_PSTATE_IDLE), 25},
        Verdict{"stopped", report(IPP_JSTATE_STOPPED), 25},
        Verdict{"paper jam", report(IPP_JSTATE_PROCESSING, {"media-jam-error"}), 25},
        Verdict{"door open, no suffix", report(IPP_JSTATE_PROCESSING, {"door-open"}), 25},
        Verdict{"any other printer error",
                report(IPP_JSTATE_PENDING, {"cups-missing-filter-error"}), 25},
        Verdict{"queue stopped", report(IPP_JSTATE_PENDING, {"paused"}, IPP_PSTATE_STOPPED), 25},
        Verdict{"cancelled by someone else", report(IPP_JSTATE_CANCELED), 57},
        Verdict{"off-line, not yet for long", report(IPP_JSTATE_PROCESSING, {"offline-report"}),
                Still},
        Verdict{"no answer, not yet for long", noAnswer(), Still}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(JobFollower, HeldForAPasswordIsNoPermission) {
  SpoolerReport r = report(IPP_JSTATE_HELD);
  r.jobReasons = {"cups-held-for-authentication"};
  EXPECT_EQ(JobFollower().judge(r, 0), 70);
}

// Off-line, no device or no answer becomes a time-out only once it has
// lasted the limit without a break.
TEST(JobFollower, UnreachableForTheLimitIsATimeOut) {
  struct Case {
    const char* what;
    SpoolerReport report;
  };
  for (const Case& c : {Case{"off-line", report(IPP_JSTATE_PROCESSING, {"offline-report"})},
                        Case{"no device", report(IPP_JSTATE_PROCESSING, {"connecting-to-device"})},
                        Case{"timed out", report(IPP_JSTATE_PENDING, {"timed-out-error"})},
                        Case{"no answer", noAnswer()}}) {
    JobFollower f(5000ms);
    EXPECT_EQ(f.judge(c.report, 1000), Still) << c.what;
    EXPECT_EQ(f.judge(c.report, 5999), Still) << c.what;
    EXPECT_EQ(f.judge(c.report, 6000), 24) << c.what;
  }
}

TEST(JobFollower, AnAnswerInBetweenStartsTheLimitAgain) {
  JobFollower f(5000ms);
  const SpoolerReport offline = report(IPP_JSTATE_PROCESSING, {"offline-report"});
  EXPECT_EQ(f.judge(offline, 0), Still);
  EXPECT_EQ(f.judge(report(IPP_JSTATE_PROCESSING), 4000), Still);
  EXPECT_EQ(f.judge(noAnswer(), 4500), Still);
  EXPECT_EQ(f.judge(offline, 9000), Still);
  EXPECT_EQ(f.judge(offline, 9499), Still);
  EXPECT_EQ(f.judge(offline, 9500), 24);
}

TEST(JobFollower, AnIdlePrintersReasonsAreLeftOver) {
  JobFollower f(5000ms);
  EXPECT_EQ(f.judge(report(IPP_JSTATE_PENDING, {"media-empty-error"}, IPP_PSTATE_IDLE), 0), Still);
  EXPECT_EQ(f.judge(report(IPP_JSTATE_PENDING, {"offline-report"}, IPP_PSTATE_IDLE), 9000), Still);
}

// Reasons left over from before the job do not fail it; the same reasons
// taken back and reported again do, and so does a queue stopped with them.
TEST(JobFollower, ReasonsFromBeforeTheJobAreLeftOver) {
  const std::vector<std::string> before{"media-empty-error"};
  const SpoolerReport printing = report(IPP_JSTATE_PROCESSING, before);
  {
    JobFollower f(5000ms, before);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PENDING, before, IPP_PSTATE_IDLE), 0), Still);
    EXPECT_EQ(f.judge(printing, 100), Still);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_COMPLETED, before, IPP_PSTATE_IDLE), 200), 0);
  }
  {
    // A new reason is the news.
    JobFollower f(5000ms, before);
    const SpoolerReport offline =
        report(IPP_JSTATE_PROCESSING, {"media-empty-error", "offline-report"});
    EXPECT_EQ(f.judge(offline, 0), Still);
    EXPECT_EQ(f.judge(offline, 4999), Still);
    EXPECT_EQ(f.judge(offline, 5000), 24);
  }
  {
    JobFollower f(5000ms, before);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PROCESSING), 0), Still);
    EXPECT_EQ(f.judge(printing, 10), 27);
  }
  {
    // Reported again during the job: the printer still has no paper.
    JobFollower f(5000ms, before);
    SpoolerReport again = printing;
    EXPECT_EQ(f.judge(again, 0), Still);
    again.jobPrinterReasons = before;
    EXPECT_EQ(f.judge(again, 10), 27);
  }
  {
    JobFollower f(5000ms, before);
    EXPECT_EQ(
        f.judge(report(IPP_JSTATE_PENDING, {"media-empty-error", "paused"}, IPP_PSTATE_STOPPED), 0),
        27);
  }
}

// A job at the printer with no word from it: printing, for as long as its
// size takes at the slowest printer's speed, plus the off-line limit.
TEST(JobFollower, AJobThatStaysAtThePrinterTooLongHasStalled) {
  struct Case {
    std::size_t bytes;
    std::int64_t stallsAtMs;
  };
  for (const Case& c : {Case{0, 5000}, Case{100, 7000}, Case{1'000'000, 5000 + 20'000'000}}) {
    const std::vector<std::string> leftOver{"media-empty-error"};
    JobFollower f(5000ms, leftOver);
    f.setJobSize(c.bytes);
    // Waiting behind other jobs does not count.
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PENDING, leftOver), 0), Still);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PENDING, leftOver), 100'000'000), Still);
    const std::int64_t t0 = 100'000'000;
    const SpoolerReport printing = report(IPP_JSTATE_PROCESSING, leftOver);
    EXPECT_EQ(f.judge(printing, t0), Still) << c.bytes;
    EXPECT_EQ(f.judge(printing, t0 + c.stallsAtMs - 1), Still) << c.bytes;
    EXPECT_EQ(f.judge(printing, t0 + c.stallsAtMs), 24) << c.bytes;
  }
}

TEST(CupsStatus, RefusalsHaveTheirOwnNumbers) {
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_NOT_FOUND), 68);
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS), 68);
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_FORBIDDEN), 70);
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_NOT_AUTHORIZED), 70);
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE), 24);
  EXPECT_EQ(cups::failureOfStatus(IPP_STATUS_ERROR_INTERNAL), 57);
}

// A server that is not there is tried for the limit on the job's clock.
TEST(CupsJob, NoServerIsATimeOutAfterTheLimit) {
  const char* saved = std::getenv("CUPS_SERVER");
  std::string savedServer = saved ? saved : "";
  std::string missing = (fs::temp_directory_path() / "quillory-no-such-cupsd.sock").string();
  setenv("CUPS_SERVER", missing.c_str(), 1);
  cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
  TestClock clock;
  const std::int64_t start = clock.nowMs();
  {
    cups::CupsJob job(&clock, 5000ms);
    EXPECT_EQ(job.open("Q"), 24);
  }
  EXPECT_GE(clock.nowMs() - start, 5000);
  EXPECT_LE(clock.nowMs() - start, 5500);
  if (saved) {
    setenv("CUPS_SERVER", savedServer.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
  cupsSetServer(nullptr);
}

// ---- Against the spooler of run_spooler_tests.sh ----

class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* spool = std::getenv("QUILLORY_TEST_SPOOL");
    const char* queue = std::getenv("QUILLORY_TEST_QUEUE");
    if (!spool || !queue) GTEST_SKIP() << "no test spooler (run_spooler_tests.sh starts one)";
    spool_ = spool;
    queue_ = queue;
    fileTarget_ = spool_ / "file-target";
    setMode("print");
    for (const auto& e : fs::directory_iterator(spool_ / "out")) fs::remove(e.path());
  }

  void setMode(const std::string& mode) { testing::put(spool_ / "control" / "mode", mode + "\n"); }

  // Enables and accepts again, as after a user fixed the printer.
  void restartQueue() {
    std::string cmd = "cupsenable " + queue_ + " && cupsaccept " + queue_;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  int activeJobs() {
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue_.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, jobs);
    return n;
  }

  // The bytes of every job the test printer has printed, oldest first.
  std::vector<std::string> printed() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(spool_ / "out")) {
      if (e.path().filename().string().starts_with("job-") && e.path().extension() != ".part")
        files.push_back(e.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return std::stoi(a.filename().string().substr(4)) <
             std::stoi(b.filename().string().substr(4));
    });
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(bytesOf(f));
    return out;
  }

  std::string lastPrinted() {
    auto all = printed();
    return all.empty() ? std::string("(nothing printed)") : all.back();
  }

  PosixPrinter printer(std::string target = "") {
    return PosixPrinter(
        {{"LPT1", target.empty() ? "cups:" + queue_ : target}, {"FILE", fileTarget_.string()}});
  }

  // One job as the print loop runs it: open, the labels each handed over, close.
  static int job(PosixPrinter& p, const std::vector<std::string>& labels,
                 std::string_view name = "LPT1") {
    if (int r = p.open(name)) return r;
    for (const auto& l : labels) {
      if (int r = p.write(l)) return r;
    }
    return p.close();
  }

  static double secondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
  }

  fs::path spool_;
  std::string queue_;
  fs::path fileTarget_;
};

// Every byte value, and a job larger than the printer face's batches.
std::vector<std::string> awkwardLabels() {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::vector<std::string> labels{std::string("\x1b@\0\r\n", 5), all};
  labels.push_back(std::string(256 * 1024 + 17, 'x'));
  labels.push_back("\x0c\x1a");
  return labels;
}

TEST_F(Spooler, BytesArriveExactlyAsOnAFileTarget) {
  PosixPrinter p = printer();
  ASSERT_EQ(job(p, awkwardLabels(), "FILE"), 0);
  ASSERT_EQ(job(p, awkwardLabels(), "LPT1"), 0);
  EXPECT_EQ(lastPrinted(), bytesOf(fileTarget_));
  EXPECT_EQ(activeJobs(), 0);
}

TEST_F(Spooler, BareCupsIsTheDefaultDestination) {
  PosixPrinter p = printer("cups:");
  ASSERT_EQ(job(p, {"default\r\n"}), 0);
  EXPECT_EQ(lastPrinted(), "default\r\n");
}

TEST_F(Spooler, AJobBehindAnotherIsFollowedUntilItPrints) {
  setMode("slow");
  PosixPrinter first = printer(), second = printer();
  ASSERT_EQ(first.open("LPT1"), 0);
  ASSERT_EQ(first.write("first"), 0);
  ASSERT_EQ(second.open("LPT1"), 0);
  ASSERT_EQ(second.write("second"), 0);
  // The first job is at the printer (a second of work) before the second is queued.
  std::thread firstClose([&] { EXPECT_EQ(first.close(), 0); });
  EXPECT_EQ(second.close(), 0);
  firstClose.join();
  auto all = printed();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.back(), "second");
  EXPECT_EQ(activeJobs(), 0);
}

// Each printer trouble gives its number within its time, leaves nothing of
// the job at the spooler, and the next job prints.
struct Trouble {
  const char* mode;
  int failure;
  double minSeconds, maxSeconds;
  bool queueStops;  // the printer stopped the queue: the user restarts it
};

class SpoolerTrouble : public Spooler, public ::testing::WithParamInterface<Trouble> {};

TEST_P(SpoolerTrouble, GivesItsNumberAndTheNextJobPrints) {
  const Trouble& t = GetParam();
  setMode(t.mode);
  PosixPrinter p = printer();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(job(p, {"doomed\r\n"}), t.failure);
  double took = secondsOf(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took, t.minSeconds);
  EXPECT_LE(took, t.maxSeconds);
  EXPECT_FALSE(p.isOpen());
  EXPECT_EQ(activeJobs(), 0);

  setMode("print");
  if (t.queueStops) restartQueue();
  EXPECT_EQ(job(p, {"next\r\n"}), 0);
  EXPECT_EQ(lastPrinted(), "next\r\n");
  for (const auto& bytes : printed()) EXPECT_NE(bytes, "doomed\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    // In this order, each trouble also meets the printer reasons that the
    // ones before it left behind.
    Modes, SpoolerTrouble,
    ::testing::Values(Trouble{"media-empty", 27, 0, 4, false},
                      Trouble{"media-stop", 27, 0, 4, true},
                      Trouble{"media-empty", 27, 0, 4, false},
                      Trouble{"offline", 24, 4.5, 9, false},
                      Trouble{"connecting", 24, 4.5, 9, false},
                      Trouble{"stall", 24, 4.5, 11, false}, Trouble{"silent", 24, 4.5, 9, false},
                      Trouble{"fail", 25, 0, 4, false}, Trouble{"jam", 25, 0, 4, false}),
    [](const auto& p) {
      std::string n = p.param.mode;
      std::erase(n, '-');
      return n + std::to_string(p.index);
    });

TEST_F(Spooler, RefusedJobsHaveTheirOwnNumbers) {
  PosixPrinter missing = printer("cups:NO_SUCH_QUEUE");
  EXPECT_EQ(missing.open("LPT1"), 68);
  EXPECT_FALSE(missing.isOpen());

  PosixPrinter denied = printer("cups:" + queue_ + "_DENIED");
  EXPECT_EQ(denied.open("LPT1"), 70);

  std::string reject = "cupsreject " + queue_;
  ASSERT_EQ(std::system(reject.c_str()), 0);
  PosixPrinter p = printer();
  EXPECT_EQ(p.open("LPT1"), 68);
  restartQueue();
  EXPECT_EQ(job(p, {"accepted again"}), 0);
  EXPECT_EQ(lastPrinted(), "accepted again");
}

TEST_F(Spooler, CancelledBySomeoneElse) {
  setMode("silent");
  PosixPrinter p = printer();
  bool cancelled = false;
  p.setCancelCheck([&] {
    if (!cancelled) {
      std::string cmd = "cancel -a " + queue_;
      cancelled = std::system(cmd.c_str()) == 0;
    }
    return false;
  });
  EXPECT_EQ(job(p, {"cancelled elsewhere"}), 57);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(activeJobs(), 0);
}

// Esc while the spooler holds the job and the printer takes nothing: the
// job is cancelled there, and nothing of it prints later.
TEST_F(Spooler, EscWhileTheJobIsFollowedCancelsIt) {
  setMode("silent");
  PosixPrinter p = printer();
  int asked = 0;
  p.setCancelCheck([&] { return ++asked == 3; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(job(p, {"stopped by Esc"}), 0);
  EXPECT_LE(secondsOf(std::chrono::steady_clock::now() - start), 4);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(activeJobs(), 0);
  setMode("print");
  EXPECT_EQ(job(p, {"after Esc"}), 0);
  EXPECT_EQ(printed(), std::vector<std::string>{"after Esc"});
}

// Esc between labels: the print loop abandons the job before its end.
TEST_F(Spooler, EscMidJobCancelsIt) {
  PosixPrinter p = printer();
  ASSERT_EQ(p.open("LPT1"), 0);
  ASSERT_EQ(p.write("label 1\r\n"), 0);
  EXPECT_EQ(p.abandon(), 0);
  EXPECT_FALSE(p.isOpen());
  EXPECT_EQ(activeJobs(), 0);
  EXPECT_EQ(job(p, {"after Esc"}), 0);
  EXPECT_EQ(printed(), std::vector<std::string>{"after Esc"});
}

}  // namespace
}  // namespace quillory
