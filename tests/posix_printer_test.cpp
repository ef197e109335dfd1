// The host printer face against real targets: files, /dev/full, FIFOs and
// commands, with the failure number of each fault and no descriptor left
// behind.
#include "platform/posix/posix_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    if (r == 0) r = p.flush();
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

TEST_F(PosixPrinterTest, BytesReachTheDeviceAtFlushNotBefore) {
  PosixPrinter p({{"LPT1", path("out")}});
  ASSERT_EQ(p.open("LPT1"), 0);
  EXPECT_EQ(p.write("label one\r\n"), 0);
  EXPECT_EQ(contents(path("out")), "");
  EXPECT_EQ(p.flush(), 0);
  EXPECT_EQ(contents(path("out")), "label one\r\n");
  // A buffer's worth goes out on its own.
  std::string big(PosixPrinter::BufferSize, 'x');
  EXPECT_EQ(p.write(big), 0);
  EXPECT_EQ(contents(path("out")).size(), 11 + big.size());
  EXPECT_EQ(p.write("tail"), 0);
  EXPECT_EQ(p.close(), 0);
  EXPECT_EQ(contents(path("out")), "label one\r\n" + big + "tail");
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
  EXPECT_NE(p.write("x"), 0) << "writing without a device is a failure";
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
    [](const auto& info) { return info.param.name; });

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

TEST_F(PosixPrinterTest, CommandThatEndsWellWithoutReadingEverythingIsAJobDone) {
  PosixPrinter p({{"LPT1", "|head -c 10 >" + path("head")}});
  EXPECT_EQ(job(p, "LPT1", std::string(3'000'000, 'y')), 0);
  EXPECT_EQ(contents(path("head")), std::string(10, 'y'));
  PosixPrinter t(Devices{{"LPT1", "|true"}});
  EXPECT_EQ(job(t, "LPT1", std::string(3'000'000, 'y')), 0);
}

TEST_F(PosixPrinterTest, CommandThatNeverReadsOrNeverEndsIsATimeOut) {
  auto start = std::chrono::steady_clock::now();
  PosixPrinter p({{"LPT1", "|sleep 30"}}, 200ms);
  EXPECT_EQ(job(p, "LPT1", std::string(3'000'000, 'z')), 24) << "stuck write";
  EXPECT_EQ(job(p, "LPT1", "small"), 24) << "no end after its input closed";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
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
  if (r == 0) r = p.flush();
  EXPECT_NE(r, 0);
  EXPECT_NE(r, 24);
  EXPECT_NE(r, 25);
  EXPECT_NE(r, 27);
  p.close();
}

// The one test that takes real time: the device time-out is 5 seconds.
TEST_F(PosixPrinterTest, FifoWhoseReaderStopsReadingTimesOutAfterFiveSeconds) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PosixPrinter p({{"LPT1", path("fifo")}});
  ASSERT_EQ(p.open("LPT1"), 0);
  std::string chunk(64 * 1024, 'q');
  ASSERT_EQ(p.write(chunk), 0);
  ASSERT_EQ(p.flush(), 0);
  std::string got(chunk.size(), '\0');
  ASSERT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(got.size()));
  // The reader takes no more.
  auto start = std::chrono::steady_clock::now();
  int r = 0;
  for (int i = 0; i < 16 && r == 0; ++i) r = p.write(chunk);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r, 24);
  EXPECT_GE(waited, 4900ms);
  EXPECT_LT(waited, 8s);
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
    p.write("x");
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
