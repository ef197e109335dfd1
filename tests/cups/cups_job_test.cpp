// Print spooler targets. How the spooler's job and printer states become
// failure numbers, on a clock the test moves; and whole jobs through the
// printer face against a real cupsd with the test printer, run by
// run_spooler_tests.sh (skipped without it).
#include "platform/posix/cups_job.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

SpoolerReport held(std::vector<std::string> jobReasons) {
  SpoolerReport r = report(IPP_JSTATE_HELD);
  r.jobReasons = std::move(jobReasons);
  return r;
}

SpoolerReport gone() {
  SpoolerReport r;
  r.answered = true;
  r.jobGone = true;
  return r;
}

// A change of the printer alone, as the server tells it.
SpoolerReport printerChange(std::vector<std::string> reasons,
                            int printerState = IPP_PSTATE_PROCESSING) {
  SpoolerReport r;
  r.answered = true;
  r.printerState = printerState;
  r.printerReasons = std::move(reasons);
  return r;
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
        Verdict{"held by a backend error or an operator", report(IPP_JSTATE_HELD), 25},
        Verdict{"held while its document comes in", held({"job-incoming"}), Still},
        Verdict{"held for a password", held({"cups-held-for-authentication"}), 70},
        Verdict{"no longer known to the server", gone(), 0},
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
    // Taken back and reported again between two looks: the changes the
    // server told, in order, show it.
    JobFollower f(5000ms, before);
    EXPECT_EQ(f.judge(printing, 0), Still);
    EXPECT_EQ(f.judge(printerChange({"none"}), 10), Still);
    EXPECT_EQ(f.judge(printerChange(before), 10), 27);
  }
  {
    // The job at the printer, the leftover reason on it all along, as the
    // server copies it into every job: the job prints.
    JobFollower f(5000ms, before);
    for (std::int64_t t = 0; t < 4000; t += 200) EXPECT_EQ(f.judge(printing, t), Still) << t;
    EXPECT_EQ(f.judge(printerChange({"none"}), 4000), Still);
    EXPECT_EQ(f.judge(gone(), 4200), 0);
  }
  {
    JobFollower f(5000ms, before);
    EXPECT_EQ(
        f.judge(report(IPP_JSTATE_PENDING, {"media-empty-error", "paused"}, IPP_PSTATE_STOPPED), 0),
        27);
  }
}

// A server that keeps no job history forgets the job once it is done: its
// end is what the server told last, and with no failure told it printed.
TEST(JobFollower, AJobTheServerForgotEndsAsLastTold) {
  {
    JobFollower f(5000ms);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PROCESSING), 0), Still);
    EXPECT_EQ(f.judge(gone(), 200), 0);
  }
  {
    JobFollower f(5000ms);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_PROCESSING), 0), Still);
    EXPECT_EQ(f.judge(report(IPP_JSTATE_ABORTED), 100), 25);
  }
}

// Changes of the printer alone keep the off-line time; a look at the job
// that tells nothing of the printer neither starts nor ends it.
TEST(JobFollower, ChangesOfThePrinterAloneAreJudged) {
  JobFollower f(5000ms);
  SpoolerReport jobOnly = report(IPP_JSTATE_PROCESSING);
  jobOnly.printerState = 0;
  jobOnly.printerReasons.clear();
  EXPECT_EQ(f.judge(printerChange({"offline-report"}), 0), Still);
  EXPECT_EQ(f.judge(jobOnly, 3000), Still);
  EXPECT_EQ(f.judge(printerChange({"offline-report"}), 5000), 24);
  JobFollower g(5000ms);
  EXPECT_EQ(g.judge(printerChange({"media-needed"}), 0), 27);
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
    if (const char* pid = std::getenv("QUILLORY_TEST_SPOOLER_PID")) serverPid_ = std::atoi(pid);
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

  // The state of every job the server knows of the queue, by number.
  std::vector<std::pair<int, int>> jobStates() {
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue_.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(jobs[i].id, jobs[i].state);
    cupsFreeJobs(n, jobs);
    std::sort(out.begin(), out.end());
    return out;
  }
  int lastJobId() {
    auto all = jobStates();
    return all.empty() ? 0 : all.back().first;
  }

  // Waits (up to `seconds`) until the server has a job numbered above
  // `after` and every such job has ended; their states, by number.
  std::vector<std::pair<int, int>> endedJobsAfter(int after, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      std::vector<std::pair<int, int>> later;
      for (const auto& j : jobStates()) {
        if (j.first > after) later.push_back(j);
      }
      const bool ended = !later.empty() && std::all_of(later.begin(), later.end(), [](auto& j) {
        return j.second >= IPP_JSTATE_CANCELED;
      });
      if (ended || std::chrono::steady_clock::now() >= until) return later;
      std::this_thread::sleep_for(100ms);
    }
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
  pid_t serverPid_ = 0;
};

// The spooler's cupsd stopped (SIGSTOP), as a server that does not answer,
// until resume() or the end of the scope.
class StoppedServer {
 public:
  explicit StoppedServer(pid_t pid) : pid_(pid) {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  ~StoppedServer() { resume(); }
  StoppedServer(const StoppedServer&) = delete;
  StoppedServer& operator=(const StoppedServer&) = delete;
  void resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = 0;
  }

 private:
  pid_t pid_;
};

// Esc typed `after` the first time the job asks for it; the time it came.
class LateEsc {
 public:
  explicit LateEsc(std::chrono::milliseconds after) : state_(std::make_shared<State>()) {
    state_->after = after;
  }
  std::function<bool()> check() const {
    return [s = state_] {
      const auto now = std::chrono::steady_clock::now();
      if (!s->first) s->first = now;
      if (now - *s->first < s->after) return false;
      if (!s->typed) s->typed = now;
      return true;
    };
  }
  bool typed() const { return state_->typed.has_value(); }
  // Seconds from the Esc until now.
  double secondsSince() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - *state_->typed).count();
  }

 private:
  struct State {
    std::chrono::milliseconds after{};
    std::optional<std::chrono::steady_clock::time_point> first, typed;
  };
  std::shared_ptr<State> state_;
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

TEST_F(Spooler, AJobOfPagesIsAPdfWithTheLabelsSizeAsItsMedia) {
  PosixPrinter p = printer();
  const std::string pdf = "%PDF-1.4\n% a document of pages\n%%EOF\n";
  ASSERT_EQ(p.openForPages("LPT1", {4, 1.5}), 0);
  ASSERT_EQ(p.write(pdf), 0);
  ASSERT_EQ(p.close(), 0);
  EXPECT_EQ(lastPrinted(), pdf);
  // What the server holds of the job: its document's type and its media.
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(lastJobId());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
  ASSERT_NE(answer, nullptr);
  ipp_attribute_t* format = ippFindAttribute(answer, "document-format", IPP_TAG_MIMETYPE);
  if (!format) format = ippFindAttribute(answer, "document-format-supplied", IPP_TAG_MIMETYPE);
  ASSERT_NE(format, nullptr);
  EXPECT_STREQ(ippGetString(format, 0, nullptr), "application/pdf");
  ipp_attribute_t* media = ippFindAttribute(answer, "media-col", IPP_TAG_BEGIN_COLLECTION);
  ASSERT_NE(media, nullptr);
  ipp_attribute_t* size =
      ippFindAttribute(ippGetCollection(media, 0), "media-size", IPP_TAG_BEGIN_COLLECTION);
  ASSERT_NE(size, nullptr);
  ipp_t* dimensions = ippGetCollection(size, 0);
  EXPECT_EQ(ippGetInteger(ippFindAttribute(dimensions, "x-dimension", IPP_TAG_INTEGER), 0), 10160);
  EXPECT_EQ(ippGetInteger(ippFindAttribute(dimensions, "y-dimension", IPP_TAG_INTEGER), 0), 3810);
  ippDelete(answer);
}

TEST_F(Spooler, BareCupsIsTheDefaultDestination) {
  PosixPrinter p = printer("cups:");
  ASSERT_EQ(job(p, {"default\r\n"}), 0);
  EXPECT_EQ(lastPrinted(), "default\r\n");
}

// The user's own default destination comes before the server's, as every
// CUPS client reads it: LPDEST, then PRINTER (but "lp"), then the user's
// lpoptions. The queue that takes no one's jobs shows which one was used.
TEST_F(Spooler, BareCupsIsTheUsersDefaultFirst) {
  const std::string denied = queue_ + "_DENIED";
  const fs::path lpoptions = fs::path(std::getenv("HOME")) / ".cups" / "lpoptions";
  struct Case {
    const char* what;
    const char* lpdest;
    const char* printer;
    std::string lpoptionsLine;
    int failure;
  };
  for (const Case& c :
       {Case{"LPDEST", "QTEST_DENIED/copies", nullptr, "", 70},
        Case{"PRINTER", nullptr, "QTEST_DENIED", "", 70},
        Case{"PRINTER lp is none", nullptr, "lp", "", 0},
        Case{"lpoptions", nullptr, nullptr, "default " + denied + " sides=one", 70},
        Case{"LPDEST before lpoptions", queue_.c_str(), nullptr, "Default " + denied, 0}}) {
    if (c.lpdest) ::setenv("LPDEST", c.lpdest, 1);
    if (c.printer) ::setenv("PRINTER", c.printer, 1);
    if (!c.lpoptionsLine.empty()) {
      fs::create_directories(lpoptions.parent_path());
      std::ofstream(lpoptions) << c.lpoptionsLine << "\n";
    }
    PosixPrinter p = printer("cups:");
    EXPECT_EQ(job(p, {"default\r\n"}), c.failure) << c.what;
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    fs::remove(lpoptions);
  }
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
  // A failure the printer tells comes before the off-line limit (however
  // slow a loaded machine makes the spooler); one it does not tell, after.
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
    // A printer that stays out of paper and only says so again, which the
    // spooler does not pass on, tells nothing new: its job has stalled.
    ::testing::Values(Trouble{"media-empty", 27, 0, 4.5, false},
                      Trouble{"media-empty", 24, 4.5, 9, false},
                      Trouble{"media-stop", 27, 0, 4.5, true},
                      Trouble{"media-again", 27, 0, 4.5, false}, Trouble{"hold", 25, 0, 4.5, false},
                      Trouble{"offline", 24, 4.5, 9, false},
                      Trouble{"connecting", 24, 4.5, 9, false},
                      Trouble{"stall", 24, 4.5, 11, false}, Trouble{"silent", 24, 4.5, 9, false},
                      Trouble{"fail", 25, 0, 4.5, false}, Trouble{"jam", 25, 0, 4.5, false}),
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
  EXPECT_EQ(cups::failureWords(57), "cancelled by someone else");
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(activeJobs(), 0);
}

// A job an operator holds waits for someone to release it: a failure, and
// the job is cancelled.
TEST_F(Spooler, AJobHeldByAnOperatorFailsAndIsCancelled) {
  setMode("silent");
  PosixPrinter first = printer(), second = printer();
  ASSERT_EQ(first.open("LPT1"), 0);
  ASSERT_EQ(first.write("first"), 0);
  ASSERT_EQ(second.open("LPT1"), 0);
  ASSERT_EQ(second.write("held"), 0);
  const int heldId = lastJobId();
  bool held = false;
  second.setCancelCheck([&] {
    if (!held) {
      std::string cmd = "lp -i " + std::to_string(heldId) + " -H hold >/dev/null";
      held = std::system(cmd.c_str()) == 0;
    }
    return false;
  });
  EXPECT_EQ(second.close(), 25);
  EXPECT_TRUE(held);
  EXPECT_EQ(first.abandon(), 0);
  EXPECT_EQ(activeJobs(), 0);
  EXPECT_EQ(printed(), std::vector<std::string>{});
}

// A reason an earlier job left on the printer (out of paper, the job
// cancelled) does not fail a later job that prints, also when the printer
// reports other things meanwhile; reported afresh, it does.
TEST_F(Spooler, AReasonLeftByAnEarlierJobCountsOnlyWhenReportedAfresh) {
  setMode("media-empty");
  PosixPrinter p = printer();
  ASSERT_EQ(job(p, {"no paper\r\n"}), 27);
  for (const char* mode : {"busy", "slow", "paper-back"}) {
    setMode(mode);
    EXPECT_EQ(job(p, {std::string(mode) + "\r\n"}), 0) << mode;
    EXPECT_EQ(lastPrinted(), std::string(mode) + "\r\n");
  }
  setMode("media-empty");
  ASSERT_EQ(job(p, {"no paper\r\n"}), 27);
  setMode("media-again");
  EXPECT_EQ(job(p, {"still no paper\r\n"}), 27);
  EXPECT_EQ(activeJobs(), 0);
  // Paper again: the printer takes the reason back, and the tests after
  // this one meet a printer without it.
  setMode("paper-back");
  EXPECT_EQ(job(p, {"paper\r\n"}), 0);
}

// A server that does not answer: every call gives up at the limit, and the
// next job prints once it answers again.
TEST_F(Spooler, AServerThatDoesNotAnswerIsATimeOutAtTheLimit) {
  if (serverPid_ <= 0) GTEST_SKIP() << "no spooler process to stop";
  PosixPrinter p = printer();
  {
    StoppedServer stopped(serverPid_);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(p.open("LPT1"), 24);
    double took = secondsOf(std::chrono::steady_clock::now() - start);
    EXPECT_GE(took, 4.5);
    EXPECT_LE(took, 6.5);
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(cups::failureWords(24), "");
  }
  EXPECT_EQ(job(p, {"answers again"}), 0);
  EXPECT_EQ(printed(), std::vector<std::string>{"answers again"});
}

// Esc while a call waits for a server that does not answer ends the job at
// once and quietly, whichever call it is.
TEST_F(Spooler, EscWhileTheServerDoesNotAnswerActsAtOnce) {
  if (serverPid_ <= 0) GTEST_SKIP() << "no spooler process to stop";
  const int before = lastJobId();
  {
    // Looking the queue up.
    PosixPrinter p = printer();
    LateEsc esc(300ms);
    p.setCancelCheck(esc.check());
    StoppedServer stopped(serverPid_);
    EXPECT_EQ(p.open("LPT1"), 0);
    ASSERT_TRUE(esc.typed());
    EXPECT_LE(esc.secondsSince(), 0.5);
    EXPECT_EQ(p.write("never"), 0);
    EXPECT_EQ(p.close(), 0);
    EXPECT_LE(esc.secondsSince(), 0.5);
  }
  EXPECT_EQ(lastJobId(), before);
  {
    // Creating the job: the server creates it once it answers again, and
    // it is cancelled at once.
    LateEsc esc(300ms);
    cups::CupsJob job(nullptr, cups::DefaultOfflineLimit, esc.check());
    ASSERT_EQ(job.lookUp(queue_), 0);
    StoppedServer stopped(serverPid_);
    EXPECT_EQ(job.create(), 0);
    ASSERT_TRUE(esc.typed());
    EXPECT_LE(esc.secondsSince(), 0.5);
    EXPECT_TRUE(job.stopped());
    EXPECT_EQ(job.write("never"), 0);
    EXPECT_EQ(job.finish(), 0);
    EXPECT_EQ(job.poll(0), 0);
  }
  auto later = endedJobsAfter(before);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].second, IPP_JSTATE_CANCELED);
  EXPECT_EQ(printed(), std::vector<std::string>{});
}

// No answer to the creation of the job is a time-out; the job the server
// creates later is cancelled as soon as it answers.
TEST_F(Spooler, AJobCreatedAfterItsTimeOutIsCancelled) {
  if (serverPid_ <= 0) GTEST_SKIP() << "no spooler process to stop";
  const int before = lastJobId();
  {
    cups::CupsJob job(nullptr, 1000ms);
    ASSERT_EQ(job.lookUp(queue_), 0);
    StoppedServer stopped(serverPid_);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(job.create(), 24);
    EXPECT_LE(secondsOf(std::chrono::steady_clock::now() - start), 2);
  }
  auto later = endedJobsAfter(before);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].second, IPP_JSTATE_CANCELED);
  EXPECT_EQ(printed(), std::vector<std::string>{});
}

// A server that stops answering while the job's bytes go to it: a time-out
// within the limit that says the job may still print; the job is cancelled
// once the server answers again.
TEST_F(Spooler, AServerThatStopsAnsweringMidJobMayStillPrint) {
  if (serverPid_ <= 0) GTEST_SKIP() << "no spooler process to stop";
  setMode("silent");
  PosixPrinter p = printer();
  ASSERT_EQ(p.open("LPT1"), 0);
  ASSERT_EQ(p.write("label 1\r\n"), 0);
  {
    StoppedServer stopped(serverPid_);
    const std::string chunk(64 * 1024, 'x');
    auto start = std::chrono::steady_clock::now();
    int r = 0;
    for (int i = 0; i < 1024 && r == 0; ++i) r = p.write(chunk);
    EXPECT_EQ(r, 24);
    EXPECT_LE(secondsOf(std::chrono::steady_clock::now() - start), 6.5);
    EXPECT_EQ(cups::failureWords(24), "the spooler stopped answering; the job may still print");
  }
  auto later = endedJobsAfter(0);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.back().second, IPP_JSTATE_CANCELED);
  EXPECT_EQ(activeJobs(), 0);
  EXPECT_EQ(printed(), std::vector<std::string>{});
}

// ---- Against a spooler that keeps no job history ----

class SpoolerWithoutHistory : public Spooler {
 protected:
  void SetUp() override {
    if (!std::getenv("QUILLORY_TEST_NO_HISTORY"))
      GTEST_SKIP() << "the spooler keeps job history (run_spooler_tests.sh with "
                      "SPOOLER_JOB_HISTORY=No starts one that keeps none)";
    Spooler::SetUp();
  }
};

// The server forgets each job once it is done: the end it told last counts.
TEST_F(SpoolerWithoutHistory, EachJobEndsAsTheServerToldLast) {
  struct Case {
    const char* mode;
    int failure;
  };
  PosixPrinter p = printer();
  for (const Case& c :
       {Case{"print", 0}, Case{"busy", 0}, Case{"fail", 25}, Case{"hold", 25}, Case{"slow", 0}}) {
    setMode(c.mode);
    auto start = std::chrono::steady_clock::now();
    const std::string bytes = std::string(c.mode) + "\r\n";
    EXPECT_EQ(job(p, {bytes}), c.failure) << c.mode;
    EXPECT_LE(secondsOf(std::chrono::steady_clock::now() - start), 4) << c.mode;
    if (c.failure == 0) {
      EXPECT_EQ(lastPrinted(), bytes);
    }
    EXPECT_EQ(activeJobs(), 0) << c.mode;
  }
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
