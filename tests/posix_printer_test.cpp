// The host printer face against real targets: files, /dev/full, FIFOs and
// commands, with the failure number of each fault and no descriptor left
// behind.
#include "platform/posix/posix_printer.h"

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

TEST_F(PosixPrinterTest, CommandThatStopsReadingBeforeTheEndIsAFailureOfItsOwn) {
  // Whatever its exit status: the rest of the job never reached the printer.
  for (std::string cmd :
       {"|head -c 10 >" + path("head"), std::string("|true"), std::string("|exec 0<&-; sleep 1")}) {
    PosixPrinter p(Devices{{"LPT1", cmd}});
    int r = job(p, "LPT1", std::string(3'000'000, 'y'));
    EXPECT_NE(r, 0) << cmd;
    EXPECT_NE(r, 24) << cmd;
    EXPECT_NE(r, 25) << cmd;
    EXPECT_NE(r, 27) << cmd;
  }
  EXPECT_EQ(contents(path("head")), std::string(10, 'y'));
}

// A clock that the waits move on instead of sleeping: a device that takes
// nothing reaches the stall limit in no real time.
struct SteppingWaits : DeviceWaits {
  explicit SteppingWaits(TestClock& c) : clock(c) {}
  bool waitFor(int fd, short events, std::int64_t untilMs) override {
    ++waits;
    pollfd p{fd, events, 0};
    if (fd >= 0 && ::poll(&p, 1, 0) > 0) return true;
    clock.advance(std::max<std::int64_t>(1, untilMs - clock.nowMs()));
    return false;
  }
  TestClock& clock;
  int waits = 0;
};

TEST_F(PosixPrinterTest, CommandThatNeverReadsOrNeverEndsIsATimeOut) {
  TestClock clock;
  SteppingWaits waits(clock);
  PosixPrinter p({{"LPT1", "|sleep 30"}}, PosixPrinter::DefaultStallLimit, &clock, &waits);
  const std::int64_t start = clock.nowMs();
  EXPECT_EQ(job(p, "LPT1", std::string(3'000'000, 'z')), 24) << "stuck write";
  EXPECT_EQ(clock.nowMs() - start, 5000);
  EXPECT_EQ(job(p, "LPT1", "small"), 24) << "no end after its input closed";
  EXPECT_EQ(clock.nowMs() - start, 10000);
}

TEST_F(PosixPrinterTest, ACommandStillRunningEndsWithItsWholeGroup) {
  // The command starts a child of its own that would outlive it.
  std::string pidFile = path("pid");
  for (int way = 0; way < 2; ++way) {
    fs::remove(pidFile);
    auto p = std::make_unique<PosixPrinter>(
        Devices{{"LPT1", "|sleep 300 & echo $! >" + pidFile + "; wait"}});
    ASSERT_EQ(p->open("LPT1"), 0);
    for (int i = 0; i < 200 && !fs::exists(pidFile); ++i) {
      pollfd none{-1, 0, 0};
      ::poll(&none, 0, 10);
    }
    pid_t child = std::atoi(contents(pidFile).c_str());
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
    _exit(r);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 27);
}

TEST_F(PosixPrinterTest, FifoWithoutReaderIsATimeOutAtOnce) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  PosixPrinter p({{"LPT1", path("fifo")}});
  EXPECT_EQ(p.open("LPT1"), 24);
  EXPECT_FALSE(p.isOpen());
}

TEST_F(PosixPrinterTest, FifoWithAReaderGetsTheBytes) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PosixPrinter p({{"LPT1", path("fifo")}});
  EXPECT_EQ(job(p, "LPT1", std::string("A\0B\r\n", 5)), 0);
  char buf[16];
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), std::string("A\0B\r\n", 5));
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
