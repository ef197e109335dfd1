// The host printer face against real targets: files, /dev/full, FIFOs and
// commands, with the failure number of each fault and no descriptor left
// behind.
#include "platform/posix/posix_printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/failure_numbers.h"
#include "platform/testing/test_devices.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Devices = std::vector<std::pair<std::string, std::string>>;

class PosixPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quillory-printer-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // One job: open, write, close; the first failure number, 0 when it all worked.
  static int job(PosixPrinter& p, std::string_view name, std::string_view bytes) {
    if (int r = p.open(name)) return r;
    int r = p.write(bytes);
    int c = p.close();
    return r != 0 ? r : c;
  }

  fs::path dir;
};

// Bytes a printer control string may hold: NUL, CR, LF, ESC and the top half.
std::string awkwardBytes(std::size_t size) {
  std::string s;
  for (std::size_t i = 0; i < size; ++i) s.push_back(static_cast<char>(i * 7 % 256));
  s += std::string("\0\r\n\x1b", 4);
  return s;
}

TEST_F(PosixPrinterTest, RegularFileIsAppendedJobAfterJobUnderAnyCaseOfTheName) {
  PosixPrinter p({{"LPT1", path("PRINTER.PRN")}});
  std::string first = awkwardBytes(300), second("second\r\n");
  EXPECT_EQ(job(p, "LPT1:", first), 0);
  EXPECT_FALSE(p.isOpen());
  EXPECT_EQ(job(p, "lpt1", second), 0);
  EXPECT_EQ(contents(path("PRINTER.PRN")), first + second);
}

TEST_F(PosixPrinterTest, AFileTakesEachOfferWholeAtOnce) {
  PosixPrinter p({{"LPT1", path("out")}});
  ASSERT_EQ(p.open("LPT1"), 0);
  std::string big(1'000'000, 'x');
  std::size_t n = 0;
  EXPECT_EQ(p.offer(big, n), 0);
  EXPECT_EQ(n, big.size());
  EXPECT_EQ(p.delivered(), big.size());
  EXPECT_EQ(contents(path("out")), big);
  EXPECT_GE(p.batchSize(), 64u * 1024) << "a file is fed in large batches";
  EXPECT_EQ(p.close(), 0);
}

TEST_F(PosixPrinterTest, NamesWithoutADeviceLine) {
  PosixPrinter p({{"LPT1", path("mapped")}});
  // An absolute name is a host path.
  EXPECT_EQ(job(p, path("direct"), "abc"), 0);
  EXPECT_EQ(contents(path("direct")), "abc");
  // Anything else cannot be opened; its number is none of 24, 25, 27.
  int r = p.open("LPT2:");
  EXPECT_NE(r, 0);
  EXPECT_NE(r, 24);
  EXPECT_NE(r, 25);
  EXPECT_NE(r, 27);
  EXPECT_FALSE(p.isOpen());
  std::size_t n = 0;
  EXPECT_NE(p.offer("x", n), 0) << "writing without a device is a failure";
  EXPECT_EQ(n, 0u);
}

struct FaultCase {
  std::string name;
  std::string target;  // "@" stands for the test directory
  int expected;        // 0: some number other than 24, 25, 27
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.target;
}

class PosixPrinterFaults : public PosixPrinterTest,
                           public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PosixPrinterFaults, GiveTheirFailureNumber) {
  std::string target = GetParam().target;
  if (auto at = target.find('@'); at != std::string::npos) target.replace(at, 1, dir.string());
  PosixPrinter p({{"PRN", target}});
  int r = job(p, "PRN", awkwardBytes(100'000));
  if (GetParam().expected != 0) {
    EXPECT_EQ(r, GetParam().expected);
  } else {
    EXPECT_NE(r, 0);
    EXPECT_NE(r, 24);
    EXPECT_NE(r, 25);
    EXPECT_NE(r, 27);
  }
  EXPECT_FALSE(p.isOpen());
  // The next job on a good target works.
  PosixPrinter good({{"PRN", path("good")}});
  EXPECT_EQ(job(good, "PRN", "ok"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PosixPrinterFaults,
    ::testing::Values(FaultCase{"DevFullIsOutOfPaper", "/dev/full", 27},
                      FaultCase{"MissingDirectory", "@/no/such/dir/PRINTER.PRN", 0},
                      FaultCase{"DirectoryAsTarget", "@", 0},
                      FaultCase{"CommandFalse", "|false", 25},
                      FaultCase{"CommandExit3", "|exit 3", 25},
                      FaultCase{"CommandThatCannotRedirect", "|cat >@/no/such/dir/x", 25},
                      FaultCase{"CommandKilledBySignal", "|kill -9 $$", 25},
                      FaultCase{"CommandNotFound", "|no-such-command-here", 25}),
    [](const auto& p) { return p.param.name; });

TEST_F(PosixPrinterTest, FalseIsAFaultWhateverTheJobSize) {
  // Small enough to fit the pipe, or so large that the command's exit breaks
  // it: always 25, never another number.
  for (std::size_t size : {0u, 10u, 3'000'000u}) {
    PosixPrinter p(Devices{{"PRN", "|false"}});
    EXPECT_EQ(job(p, "PRN", std::string(size, 'x')), 25) << size;
  }
}

TEST_F(PosixPrinterTest, CommandGetsTheBytesExactlyOnItsInput) {
  PosixPrinter p({{"LPT1", "|cat >" + path("piped")}});
  std::string bytes = awkwardBytes(2'000'000);
  EXPECT_EQ(job(p, "LPT1", bytes), 0);
  EXPECT_EQ(contents(path("piped")), bytes);
}

TEST_F(PosixPrinterTest, CommandThatEndsOrStopsReadingWithBytesUnreadIsAFailureOfItsOwn) {
  // Exit status 0 or none yet: the rest of the job never reached the
  // printer, however small the job. A job of a few bytes, one that fits the
  // pipe's first page whole, and one far larger than any pipe.
  const std::string commands[] = {"|true", "|cat /etc/hostname >/dev/null",
                                  "|dd bs=1 count=3 of=/dev/null 2>/dev/null",
                                  "|exec 0<&-; sleep 1"};
  for (const std::string& cmd : commands) {
    for (std::size_t size : {std::size_t{11}, std::size_t{4000}, std::size_t{3'000'000}}) {
      PosixPrinter p(Devices{{"LPT1", cmd}});
      EXPECT_EQ(job(p, "LPT1", std::string(size, 'y')), failures::DeviceIoError)
          << cmd << ", " << size << " bytes";
    }
  }
  // One that reads some of a large job and ends well (what a reader takes
  // whole and drops cannot be told from a job printed).
  PosixPrinter head(Devices{{"LPT1", "|head -c 10 >" + path("head")}});
  EXPECT_EQ(job(head, "LPT1", std::string(3'000'000, 'y')), failures::DeviceIoError);
  EXPECT_EQ(contents(path("head")), std::string(10, 'y'));
  // Taking every byte and then ending well is printed, also when the
  // command has nothing more to read.
  for (std::size_t size : {std::size_t{1}, std::size_t{4000}}) {
    PosixPrinter p(Devices{{"LPT1", "|head -c " + std::to_string(size) + " >" + path("whole")}});
    EXPECT_EQ(job(p, "LPT1", std::string(size, 'w')), 0) << size;
    EXPECT_EQ(contents(path("whole")), std::string(size, 'w'));
  }
}

// A clock that the waits move on instead of sleeping: a device that takes
// nothing reaches the stall limit in no real time. `realMs` of real waiting
// at most (0: none) lets a command run meanwhile without a busy loop.
struct SteppingWaits : DeviceWaits {
  explicit SteppingWaits(TestClock& c, int real = 0) : clock(c), realMs(real) {}
  bool waitFor(int fd, short events, std::int64_t untilMs) override {
    ++waits;
    longest = std::max(longest, untilMs - clock.nowMs());
    pollfd p{fd, events, 0};
    if (::poll(&p, fd >= 0 ? 1 : 0, realMs) > 0) return true;
    clock.advance(std::max<std::int64_t>(1, untilMs - clock.nowMs()));
    return false;
  }
  TestClock& clock;
  int realMs;
  int waits = 0;
  std::int64_t longest = 0;  // the longest wait asked for, on the clock
};

TEST_F(PosixPrinterTest, CommandThatNeverReadsIsATimeOutWhateverTheJobSize) {
  TestClock clock;
  SteppingWaits waits(clock);
  PosixPrinter p({{"LPT1", "|sleep 30"}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  const std::int64_t start = clock.nowMs();
  EXPECT_EQ(job(p, "LPT1", std::string(3'000'000, 'z')), 24) << "stuck write";
  EXPECT_EQ(clock.nowMs() - start, 5000);
  EXPECT_EQ(job(p, "LPT1", "small"), 24) << "a job in the pipe, never read";
  EXPECT_EQ(clock.nowMs() - start, 10000);
}

// Waits in real time (a command runs meanwhile) until `done`, at most 5 s.
template <class Done>
bool realWaitUntil(Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    ::poll(nullptr, 0, 10);
  }
  return done();
}

// A command that has taken the whole job works on (spools, converts) until
// the test lets it end: the file GO, made once the clock is far past the
// stall limit. Waiting for its end has no time limit.
TEST_F(PosixPrinterTest, ACommandThatHasTakenTheJobMayTakeAsLongAsItNeedsToEnd) {
  TestClock clock;
  SteppingWaits waits(clock, 1);
  const std::string go = path("GO"), taken = path("job"), bytes = "HELLO\r\n\r\n";
  PosixPrinter p({{"LPT1", "|cat >" + taken + "; until [ -e " + go + " ]; do sleep 0.01; done"}},
                 PosixPrinter::DefaultStallLimit, &clock, &waits);
  ASSERT_EQ(p.open("LPT1"), 0);
  ASSERT_EQ(p.write(bytes), 0);
  // The command has read the job before the job ends: the test clock runs
  // far faster than the command does.
  ASSERT_TRUE(realWaitUntil([&] { return contents(taken) == bytes; }));
  const std::int64_t start = clock.nowMs();
  p.setCancelCheck([&] {
    if (clock.nowMs() - start >= 60'000) std::ofstream{go};
    return false;
  });
  EXPECT_EQ(p.close(), 0);
  EXPECT_GE(clock.nowMs() - start, 60'000);
  EXPECT_FALSE(p.isOpen());
}

// The cancel check (Esc, SIGINT or SIGTERM) while a job ends: a command
// that takes nothing of it, or one that works on after taking it, is ended
// with its group at once, no printer failure; a child it started goes too.
TEST_F(PosixPrinterTest, TheCancelCheckEndsACommandWithItsGroupWhileTheJobEnds) {
  const std::string pid = path("pid");
  for (std::string cmd : {"sleep 300 & echo $! >" + pid + "; wait",
                          "cat >/dev/null; sleep 300 & echo $! >" + pid + "; wait"}) {
    SCOPED_TRACE(cmd);
    fs::remove(pid);
    PosixPrinter p({{"LPT1", "|" + cmd}});
    ASSERT_EQ(p.open("LPT1"), 0);
    ASSERT_EQ(p.write("HELLO\r\n\r\n"), 0);
    int asked = 0;
    // The child is known once echo has written its number (the file exists
    // from the shell's redirection on).
    p.setCancelCheck(
        [&] { return fs::exists(pid) && std::atoi(contents(pid).c_str()) > 0 && ++asked == 3; });
    EXPECT_EQ(p.close(), 0) << "no printer failure";
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(p.isOpen());
    pid_t child = std::atoi(contents(pid).c_str());
    ASSERT_GT(child, 0);
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = ::kill(child, 0) != 0;
      if (!gone) ::poll(nullptr, 0, 10);
    }
    EXPECT_TRUE(gone);
  }
}

// Esc (or a signal) stopped the job: a command gets what it was handed if it
// takes it, and is ended soon when it takes nothing; neither is a failure.
TEST_F(PosixPrinterTest, AStoppedJobLeavesACommandWhatItTakesAndEndsOneThatTakesNothing) {
  PosixPrinter cat({{"CAT", "|cat >" + path("cut")}});
  const std::string handed = awkwardBytes(3000);
  ASSERT_EQ(cat.open("CAT"), 0);
  ASSERT_EQ(cat.write(handed), 0);
  EXPECT_EQ(cat.abandon(), 0);
  EXPECT_EQ(contents(path("cut")), handed);

  TestClock clock;
  SteppingWaits waits(clock, 1);
  PosixPrinter p({{"SLEEP", "|sleep 300"}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  ASSERT_EQ(p.open("SLEEP"), 0);
  ASSERT_EQ(p.write("HELLO\r\n"), 0);
  const std::int64_t start = clock.nowMs();
  EXPECT_EQ(p.abandon(), 0);
  EXPECT_LE(clock.nowMs() - start, 1000);
  EXPECT_FALSE(p.isOpen());
  EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0) << "the command was left unreaped";
}

TEST_F(PosixPrinterTest, APrinterCommandGetsNoneOfTheSuitesHandOverVariables) {
  ::setenv("QUILLORY_TYPED_AHEAD", "1:0041:", 1);
  ::setenv("PRINTER_TEST_SETTING", "kept", 1);
  PosixPrinter p(Devices{{"LPT1", "|cat >/dev/null; env >" + path("env")}});
  EXPECT_EQ(job(p, "LPT1", "x"), 0);
  ::unsetenv("QUILLORY_TYPED_AHEAD");
  ::unsetenv("PRINTER_TEST_SETTING");
  const std::string env = contents(path("env"));
  EXPECT_NE(env.find("PRINTER_TEST_SETTING=kept\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("QUILLORY_"), std::string::npos) << env;
}

TEST_F(PosixPrinterTest, ACommandStillRunningEndsWithItsWholeGroup) {
  // The command starts a child of its own that would outlive it.
  std::string pidFile = path("pid");
  for (int way = 0; way < 2; ++way) {
    fs::remove(pidFile);
    auto p = std::make_unique<PosixPrinter>(
        Devices{{"LPT1", "|sleep 300 & echo $! >" + pidFile + "; wait"}});
    ASSERT_EQ(p->open("LPT1"), 0);
    // The file exists from the shell's redirection on, its number only
    // once echo has written it.
    pid_t child = 0;
    for (int i = 0; i < 200 && child <= 0; ++i) {
      if (fs::exists(pidFile)) child = std::atoi(contents(pidFile).c_str());
      if (child <= 0) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
      }
    }
    ASSERT_GT(child, 0);
    if (way == 0) {
      endPrinterCommand();  // what the signal handlers do
    } else {
      p.reset();  // the program's own way out
    }
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      gone = ::kill(child, 0) != 0;
      if (!gone) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 10);
      }
    }
    EXPECT_TRUE(gone) << "way " << way;
  }
}

TEST_F(PosixPrinterTest, AFileSizeLimitIsOutOfPaperAndNeverEndsTheProgram) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    PosixPrinter p({{"LPT1", path("limited")}});
    int r = job(p, "LPT1", std::string(100'000, 'f'));
    // To a file it is a full disk, in words.
    if (p.failureWords(r) != "disk full (or the file-size limit reached)") _exit(1);
    _exit(r);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 27);
}

// Where the number alone would mislead: a device that is full is out of
// paper, a file is on a full disk, and a spooler that no one answers for
// is not a printer's time-out.
TEST_F(PosixPrinterTest, FailuresInWordsWhereTheNumberWouldMislead) {
  PosixPrinter full(Devices{{"PRN", "/dev/full"}});
  EXPECT_EQ(job(full, "PRN", "x"), 27);
  EXPECT_EQ(full.failureWords(27), "");

  // Nothing listens on port 1 of this host.
  const char* before = std::getenv("CUPS_SERVER");
  const std::string saved = before ? before : "";
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  cupsSetServer(nullptr);
  PosixPrinter spooler(Devices{{"PRN", "cups:NOQUEUE"}}, 200ms);
  EXPECT_EQ(spooler.open("PRN"), 24);
  EXPECT_EQ(spooler.failureWords(24).rfind("no print spooler answers at 127.0.0.1", 0), 0u)
      << spooler.failureWords(24);
  if (before)
    ::setenv("CUPS_SERVER", saved.c_str(), 1);
  else
    ::unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);

  PosixPrinter file({{"PRN", path("out.prn")}});
  EXPECT_EQ(job(file, "PRN", "x"), 0);
  EXPECT_EQ(file.failureWords(24), "");
}

TEST_F(PosixPrinterTest, FifoWithoutReaderIsATimeOutAtOnce) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  PosixPrinter p({{"LPT1", path("fifo")}});
  EXPECT_EQ(p.open("LPT1"), 24);
  EXPECT_FALSE(p.isOpen());
}

// The reader of a FIFO, read a few bytes at each wait of the printer.
struct ReadingWaits : SteppingWaits {
  ReadingWaits(TestClock& c, int fd) : SteppingWaits(c), reader(fd) {}
  bool waitFor(int fd, short events, std::int64_t untilMs) override {
    char buf[2];
    if (ssize_t n = ::read(reader, buf, sizeof buf); n > 0)
      got.append(buf, static_cast<std::size_t>(n));
    return SteppingWaits::waitFor(fd, events, untilMs);
  }
  int reader;
  std::string got;
};

TEST_F(PosixPrinterTest, AFifoJobEndsWhenItsReaderHasTakenEveryByte) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TestClock clock;
  ReadingWaits waits(clock, reader);
  PosixPrinter p({{"LPT1", path("fifo")}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  const std::string bytes("A\0B\r\nC\r\n", 8);
  EXPECT_EQ(job(p, "LPT1", bytes), 0);
  EXPECT_EQ(waits.got, bytes) << "all of it taken when the job ended";
  // A reader that leaves with bytes unread did not take the job.
  ASSERT_EQ(p.open("LPT1"), 0);
  ASSERT_EQ(p.write(bytes), 0);
  ::close(reader);
  EXPECT_EQ(p.close(), failures::DeviceIoError);
  EXPECT_FALSE(p.isOpen());
}

// A slow reader takes a little of what is queued ahead of it: the pipe
// tells only when it has room again, so the waits stay short and what the
// reader took is known at once.
TEST_F(PosixPrinterTest, WhileBytesAreQueuedAheadOfAReaderTheWaitsAreShort) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TestClock clock;
  SteppingWaits waits(clock);
  PosixPrinter p({{"LPT1", path("fifo")}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  ASSERT_EQ(p.open("LPT1"), 0);
  std::size_t n = 0;
  ASSERT_EQ(p.offer(std::string(64 * 1024, 'q'), n), 0);
  ASSERT_GT(n, 2u);
  char buf[2];
  ASSERT_EQ(::read(reader, buf, sizeof buf), 2);
  for (int i = 0; i < 3; ++i) {
    std::size_t more = 0;
    ASSERT_EQ(p.offer(std::string(64 * 1024, 'q'), more), 0);
    ASSERT_EQ(p.wait(), 0);
  }
  EXPECT_LE(waits.longest, 50);
  EXPECT_EQ(p.delivered(), 2u);
  // Likewise at the end of the job while it drains, to the stall limit.
  waits.longest = 0;
  EXPECT_EQ(p.close(), failures::DeviceTimeout);
  EXPECT_GT(waits.waits, 50);
  EXPECT_LE(waits.longest, 50);
  ::close(reader);
}

TEST_F(PosixPrinterTest, FifoReaderThatLeavesIsNotAPrinterFaultAndNeverEndsTheProgram) {
  signal(SIGPIPE, SIG_DFL);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PosixPrinter p({{"LPT1", path("fifo")}});
  ASSERT_EQ(p.open("LPT1"), 0);
  ::close(reader);
  int r = p.write(std::string(10, 'x'));
  EXPECT_NE(r, 0);
  EXPECT_NE(r, 24);
  EXPECT_NE(r, 25);
  EXPECT_NE(r, 27);
  p.close();
}

TEST_F(PosixPrinterTest, FifoWhoseReaderStopsReadingTimesOutAfterFiveSecondsOfItsClock) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TestClock clock;
  SteppingWaits waits(clock);
  PosixPrinter p({{"LPT1", path("fifo")}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  ASSERT_EQ(p.open("LPT1"), 0);
  // Little is queued ahead of a reader that has not shown itself fast.
  std::size_t n = 0;
  ASSERT_EQ(p.offer(std::string(64 * 1024, 'q'), n), 0);
  EXPECT_GT(n, 0u);
  EXPECT_LE(n, 4096u);
  EXPECT_EQ(p.delivered(), 0u);
  std::string got(n, '\0');
  ASSERT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(n));
  EXPECT_EQ(p.delivered(), n) << "what the reader took";
  clock.advance(4000);
  // The reader takes no more: 5 seconds after its last progress, a time-out
  // (more than any pipe holds, however fast the reader looked).
  const std::int64_t start = clock.nowMs();
  int r = p.write(std::string(2 << 20, 'q'));
  EXPECT_EQ(r, 24);
  EXPECT_EQ(clock.nowMs() - start, 5000);
  EXPECT_EQ(p.close(), 0) << "the failure was reported once";
  EXPECT_FALSE(p.isOpen());
  ::close(reader);
}

std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(PosixPrinterTest, NoDescriptorOutlivesAJobOnAnyPath) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  PosixPrinter p({{"FILE", path("many")},
                  {"FULL", "/dev/full"},
                  {"FIFO", path("fifo")},
                  {"CAT", "|cat >/dev/null"},
                  {"FALSE", "|false"}});
  std::size_t before = openDescriptors();
  for (int i = 0; i < 2000; ++i) {
    job(p, "FILE", "label\r\n");
    job(p, "FULL", "label\r\n");
    job(p, "FIFO", "label\r\n");
    // A job left in the middle: closed by the next open.
    p.open("FILE");
    std::size_t n = 0;
    p.offer("x", n);
  }
  p.close();
  for (int i = 0; i < 100; ++i) {
    job(p, "CAT", "label\r\n");
    job(p, "FALSE", "label\r\n");
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(contents(path("many")).size(), 2000u * 8);
}

}  // namespace
}  // namespace quillory
