// The parts of the benchmarks that their figures rest on: the paired
// figures and their goals, the screen grid's erased blanks (what the curses
// peer is asked to draw), the FIFO reader's check of the bytes, and the
// merge peers writing qlry-print's very bytes, tricky fields included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/merge_peers.h"
#include "bench/paired_runs.h"
#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

Paired pairs(const std::vector<double>& ours, const std::vector<double>& theirs) {
  Paired p;
  for (std::size_t i = 0; i < ours.size(); ++i) p.add(ours[i], theirs[i]);
  return p;
}

TEST(BenchPairedRuns, RatioIsTakenPairByPairNotAsTheRatioOfMedians) {
  // The medians are 2 and 3 (0.67x); the pairs are 1x, 0.5x and 3x.
  const Paired p = pairs({1, 2, 9}, {1, 4, 3});
  ASSERT_TRUE(p.ratioDefined());
  const Spread r = p.ratio();
  EXPECT_DOUBLE_EQ(r.median, 1.0);
  EXPECT_DOUBLE_EQ(r.min, 0.5);
  EXPECT_DOUBLE_EQ(r.max, 3.0);
  const Spread d = p.difference();
  EXPECT_DOUBLE_EQ(d.median, 0.0);
  EXPECT_DOUBLE_EQ(d.min, -2.0);
  EXPECT_DOUBLE_EQ(d.max, 6.0);
}

TEST(BenchPairedRuns, MarginIsTakenWithinEachRoundOnEachSide) {
  const Paired many = pairs({10, 20, 14}, {5, 9, 7});
  const Paired one = pairs({2, 8, 4}, {1, 3, 2});
  const Paired m = many.marginOver(one);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_DOUBLE_EQ(m.ours().min, 8.0);
  EXPECT_DOUBLE_EQ(m.ours().median, 10.0);
  EXPECT_DOUBLE_EQ(m.ours().max, 12.0);
  EXPECT_DOUBLE_EQ(m.theirs().median, 5.0);
  // 8/4, 12/6 and 10/5: every round 2x, although the medians of the raw
  // runs (14 and 7 less 4 and 2) say the same only by chance.
  EXPECT_DOUBLE_EQ(m.ratio().min, 2.0);
  EXPECT_DOUBLE_EQ(m.ratio().max, 2.0);
}

TEST(BenchPairedRuns, GoalsAreMetOnlyAsStated) {
  struct Case {
    const char* what;
    Goal goal;
    bool met;
  };
  const Paired fast = pairs({1.0, 1.2, 1.1}, {1.0, 1.0, 1.0});
  const Paired slow = pairs({2.0, 2.2, 2.1}, {1.0, 1.0, 1.0});
  // A comparison at zero in one round: no ratio, so only the slack can meet.
  const Paired noisy = pairs({3.0, 3.5, 3.2}, {2.0, 0.0, 2.5});
  const Paired farOver = pairs({9.0, 9.0, 9.0}, {2.0, 0.0, 2.0});
  const Case cases[] = {
      {"ratio under", ratioGoal(fast, 1.3), true},
      {"ratio over", ratioGoal(slow, 1.3), false},
      {"ratio undefined", ratioGoal(noisy, 1.3), false},
      {"ratio or slack, by the ratio", ratioOrSlackGoal(fast, 1.3, 0.01), true},
      {"ratio or slack, by the slack", ratioOrSlackGoal(slow, 1.3, 2.0), true},
      {"ratio or slack, neither", ratioOrSlackGoal(slow, 1.3, 0.5), false},
      {"ratio or slack, no ratio, in the slack", ratioOrSlackGoal(noisy, 1.3, 2.0), true},
      {"ratio or slack, no ratio, over", ratioOrSlackGoal(farOver, 1.3, 2.0), false},
      {"under, below", underGoal(slow, 2.2, Unit::Ms), true},
      {"under, at", underGoal(slow, 2.1, Unit::Ms), false},
      {"at most, at", atMostGoal(slow, 2.1, Unit::Ms), true},
      {"under MiB given KiB", underGoal(pairs({8191}, {1}), 8.0, Unit::KiBAsMiB), true},
      {"under MiB given KiB, at", underGoal(pairs({8192}, {1}), 8.0, Unit::KiBAsMiB), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.goal.met.has_value());
    EXPECT_EQ(*c.goal.met, c.met);
  }
  EXPECT_FALSE(noGoal().met.has_value());
  EXPECT_EQ(underGoal(slow, 8.0, Unit::KiBAsMiB).text, "< 8.00 MiB");
}

// What a terminal shows after `bytes`.
ScreenGrid shown(std::string_view bytes) {
  ScreenGrid g;
  g.feed(bytes);
  return g;
}

TEST(BenchScreenGridBlanks, ErasedBlanksKeepThePensColoursAndBoldButNoUnderline) {
  // White bold underlined on blue; each way of erasing leaves blanks at row
  // 1 (0-based) from column 3 on.
  const std::string pen = "\x1b[1;4;97;44m";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"erase to the line's end", "\x1b[2;4H" + pen + "\x1b[K"},
      {"erase the display", pen + "\x1b[2J"},
      {"erase characters", "\x1b[2;4H" + pen + "\x1b[10X"},
      {"delete characters", "\x1b[2;4HABCDEFGH" + pen + "\x1b[2;4H\x1b[80P"},
      {"insert characters", "\x1b[2;4HABC" + pen + "\x1b[2;4H\x1b[5@"},
      {"a line scrolled in", pen + "\x1b[25;1H\n\x1b[24;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenGrid g = shown(c.bytes);
    const Cell& blank = std::string_view(c.what) == "a line scrolled in" ? g.at(24, 5) : g.at(1, 5);
    EXPECT_EQ(blank.ch, U' ');
    EXPECT_EQ(blank.fg, 15);
    EXPECT_EQ(blank.bg, 4);
    EXPECT_TRUE(blank.bold);
    EXPECT_FALSE(blank.underline);
  }
}

TEST(BenchScreenGridBlanks, TextAndTheBlanksErasedAfterItInOnePenAreOneRun) {
  // What curses_screens writes as one string: cells alike in every field
  // it sets a pen by.
  const ScreenGrid g = shown("\x1b[97;44mNAME\x1b[K");
  const Cell& text = g.at(0, 3);
  const Cell& blank = g.at(0, 4);
  EXPECT_EQ(text.fg, blank.fg);
  EXPECT_EQ(text.bg, blank.bg);
  EXPECT_EQ(text.bold, blank.bold);
  EXPECT_EQ(text.reverse, blank.reverse);
  EXPECT_EQ(text.underline, blank.underline);
}

class BenchFifoReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillory-fifo-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fifo_ = dir_ / "FIFO";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the pieces, each through an open of its own, as a job that
  // reopens its device does.
  void write(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      const int fd = open(fifo_.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      std::string_view left = piece;
      while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        ASSERT_GT(n, 0);
        left.remove_prefix(static_cast<std::size_t>(n));
      }
      close(fd);
    }
  }

  fs::path dir_, fifo_;
};

TEST_F(BenchFifoReader, TellsWhetherTheBytesCameAsExpected) {
  const std::string big(300 * 1024, 'x');  // several 64 KiB reads
  struct Case {
    const char* what;
    std::string expected;
    std::vector<std::string> written;
    bool done, right;
  };
  const Case cases[] = {
      {"the very bytes", big + "END", {big + "END"}, true, true},
      {"through two opens", big + "END", {big, "END"}, true, true},
      {"one byte other", big + "END", {big + "ENX"}, true, false},
      {"more than expected", "ABC", {"ABCD"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FifoReader reader(fifo_, c.expected);
    std::thread writer([&] { write(c.written); });
    EXPECT_EQ(reader.waitDone(10'000), c.done);
    writer.join();
    EXPECT_EQ(reader.bytesRight(), c.right);
  }
}

TEST(BenchMeasuredRun, APeakIsTheProgramsNotTheSizeOfWhoStartedIt) {
  // This process made large and resident: a child spawned from it counts
  // all of it until it starts its program.
  std::vector<char> ballast(64 << 20);
  for (std::size_t i = 0; i < ballast.size(); i += 4096) ballast[i] = 1;
  const Finished f = runToFile({"true"}, "/dev/null");
  EXPECT_EQ(f.status, 0);
  EXPECT_GE(f.ms, 0);
  EXPECT_GT(f.maxRssKiB, 0);
  EXPECT_LT(f.maxRssKiB, 16 * 1024);
  EXPECT_LT(f.floorKiB, 4 * 1024);  // measured_run itself is small
  EXPECT_NE(ballast[4096], 0);
}

TEST(BenchMeasuredRun, ReportsTheStatusAndAppendsTheOutput) {
  const fs::path out =
      fs::temp_directory_path() / ("quillory-run-test-" + std::to_string(getpid()));
  std::ofstream(out) << "before\n";
  EXPECT_EQ(runToFile({"sh", "-c", "echo \"$GREETING\"; exit 3"}, out, {"GREETING=hello"}).status,
            3);
  EXPECT_EQ(runToFile({"sh", "-c", "kill -9 $$"}, "/dev/null").status, 128 + 9);
  EXPECT_LT(runToFile({"no-such-program-here"}, "/dev/null").ms, 0);
  EXPECT_EQ(readFile(out), "before\nhello\n");
  fs::remove(out);
}

// A merge's data with what a CSV file can hold: a byte order mark, a quoted
// comma, a doubled quote, an empty field, a field that reads as a number,
// letters of code page 437, and the columns in another order than the label
// names them, in another case.
constexpr std::string_view kData =
    "\xEF\xBB\xBF"
    "Ref,CITY,name,street\r\n"
    "R1,\"K\xC3\xB6ln 50667\",\"Doe, J.\",1 Main Street\r\n"
    "R2,M\xC3\xBCnchen,\"Said \"\"Hi\"\"\",\xC3\x89tage 2\r\n"
    "R3,,Empty City,0042\r\n";

class BenchMergePeers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillory-merge-test-" + std::to_string(getpid()));
    writeAddressLabel(dir_);
    data_ = dir_ / "data.csv";
    std::ofstream(data_, std::ios::binary) << kData;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_, data_;
};

TEST_F(BenchMergePeers, EveryPeerWritesQlryPrintsBytes) {
  const fs::path reference = dir_ / "reference.prn";
  ASSERT_EQ(runToFile(qlryPrintArgv(QUILLORY_BIN_DIR, dir_, data_, reference), "/dev/null").status,
            0);
  const std::string bytes = readFile(reference);
  // The job as the label gives it, the fields in code page 437.
  EXPECT_EQ(bytes,
            "\x0C"
            "Doe, J.\r\n1 Main Street\r\nK\x94ln 50667\r\n\r\n\x1B(s3B  REF R1\r\n\r\n\x0C"
            "Said \"Hi\"\r\n\x90tage 2\r\nM\x81nchen\r\n\r\n\x1B(s3B  REF R2\r\n\r\n\x0C"
            "Empty City\r\n0042\r\n\r\n\r\n\x1B(s3B  REF R3\r\n\r\n\x0C"
            "\x0C");
  std::vector<std::string> missing;
  const std::vector<MergePeer> peers =
      mergePeers(addressJob(), data_, QUILLORY_BIN_DIR, QUILLORY_BENCH_DIR, missing);
  ASSERT_FALSE(peers.empty());
  EXPECT_EQ(peers.front().name, "libcsv");
  for (const MergePeer& p : peers) {
    SCOPED_TRACE(p.name);
    const fs::path out = dir_ / "peer.prn";
    fs::remove(out);
    EXPECT_EQ(runToFile(p.argv, out, p.env).status, 0);
    EXPECT_TRUE(sameBytes(out, reference));
  }
  for (const std::string& m : missing) std::printf("skipped: %s\n", m.c_str());
}

TEST_F(BenchMergePeers, TheLibcsvPeerStopsAtAFieldItCannotWrite) {
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"a control character", "name,street,city,ref\r\nA\tB,s,c,r\r\n"},
      {"no such letter in code page 437", "name,street,city,ref\r\n\xE2\x82\xAC,s,c,r\r\n"},
      {"an overlong form", "name,street,city,ref\r\n\xC1\x81,s,c,r\r\n"},
      {"a record without the field", "name,street,city,ref\r\nA,s\r\n"},
      {"no such column", "name,street,town,ref\r\nA,s,c,r\r\n"},
      {"an unclosed quote", "name,street,city,ref\r\n\"A,s,c,r\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(data_, std::ios::binary | std::ios::trunc) << c.data;
    const MergePeer p = libcsvPeer(addressJob(), data_, QUILLORY_BIN_DIR);
    EXPECT_EQ(runToFile(p.argv, "/dev/null", p.env).status, 2);
  }
}

}  // namespace
}  // namespace quillory::bench
