// qlry-print's inputs from FIFOs: a data file that cannot be read twice is
// kept while it is checked, within the limits of the check; a stop signal
// ends a wait for bytes that do not come, for the data file and for the
// hand-over file alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>

#include "qlry_print/csv_records.h"
#include "qlry_print/input_file.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

using Records = std::vector<std::vector<std::string>>;

// The writer of a FIFO: it opens the FIFO once a reader has (unless
// `opens` is false), writes `bytes` (as much as the reader takes), then
// sets `*stop` to `signal` when one is given, and holds the FIFO open
// until release(). A reader that never stops is let go after a while (the
// writer opens the FIFO and closes it), so that a fault fails the test
// instead of hanging it.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string bytes, bool opens, volatile std::sig_atomic_t* stop,
             int signal)
      : path_(std::move(path)), thread_([=, this] { run(bytes, opens, stop, signal); }) {}
  ~FifoWriter() {
    release();
    thread_.join();
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  // The bytes the reader took, once the writer has ended.
  std::size_t written() {
    thread_.join();
    thread_ = std::thread([] {});
    return written_;
  }

 private:
  // A write end, once there is a reader; -1 if none comes soon.
  int openForWriting() {
    for (int tries = 0; tries < 5000; ++tries) {
      int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        return fd;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
  }

  void run(const std::string& bytes, bool opens, volatile std::sig_atomic_t* stop, int signal) {
    int fd = opens ? openForWriting() : -1;
    for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;  // EPIPE: the reader has gone
      done += static_cast<std::size_t>(n);
      written_ = done;
    }
    if (signal) *stop = signal;
    {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    if (fd < 0) fd = openForWriting();
    if (fd >= 0) ::close(fd);
  }

  std::string path_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  std::size_t written_ = 0;
  std::thread thread_;
};

struct FifoTest : ::testing::Test {
  void SetUp() override {
    fifo = q.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A write to a FIFO whose reader has gone is EPIPE, not the end of the test.
    oldPipe = std::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override { std::signal(SIGPIPE, oldPipe); }

  // The records of `data`'s check and of its second pass.
  static std::pair<Records, Records> bothPasses(qprint::DataFile& data) {
    std::pair<Records, Records> got;
    qprint::CsvReader check("f", [&](const auto& f, long) { got.first.push_back(f); });
    data.check(check);
    qprint::CsvReader again("f", [&](const auto& f, long) { got.second.push_back(f); });
    data.reread(again);
    return got;
  }

  QprintRun q;
  std::string fifo;
  void (*oldPipe)(int) = nullptr;
  volatile std::sig_atomic_t stop = 0;
};

TEST_F(FifoTest, DataFromAFifoIsKeptWhileItIsCheckedAndReadAgainFromThere) {
  std::string csv = "name,n\n";
  for (int i = 0; i < 40000; ++i) csv += "\"Ann, " + std::to_string(i) + "\"," + "x\n";
  FifoWriter writer(fifo, csv, true, nullptr, 0);
  qprint::DataFile data(fifo, &stop);
  const auto [checked, printed] = bothPasses(data);
  ASSERT_EQ(checked.size(), 40001u);
  EXPECT_EQ(checked[40000], (std::vector<std::string>{"Ann, 39999", "x"}));
  EXPECT_TRUE(printed == checked);
  EXPECT_TRUE(data.unchanged());
}

TEST_F(FifoTest, AFaultEndsTheCopyOfAFifoAtOnce) {
  // Far more than the limits allow, which a copy made before the check
  // would take whole.
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const std::size_t Lots = 64 << 20;
  const Case kCases[] = {
      {"zero bytes without end", "v\n" + std::string(Lots, '\0'),
       "f: record 2, field 1: longer than 1048576 bytes"},
      {"separators without end", "v\n" + std::string(Lots, ','),
       "f: record 2: longer than 16777216 bytes"},
      {"a record too long for its line, then more", "v\nann\n" + std::string(100, 'x') + "\n" +
                                                        std::string(Lots, 'y'),
       "record 3: line 1 of "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    put(q.labelsDir() / "A.LB2", "{v}\r\n" + std::string(14, '\n') + "1\r\n");
    FifoWriter writer(fifo, c.bytes, true, nullptr, 0);
    {
      qprint::DataFile data(fifo, &stop);
      qprint::CsvReader reader("f", [](const auto&, long) {});
      if (c.error.starts_with("record")) {
        EXPECT_EQ(q.run({"-H", q.handover(), "-m", fifo, "A"}), 2);
        EXPECT_NE(q.err.str().find(c.error), std::string::npos) << q.err.str();
        EXPECT_EQ(q.printer.opens, 0);
      } else {
        try {
          data.check(reader);
          ADD_FAILURE() << "no fault";
        } catch (const qprint::BadInput& e) {
          EXPECT_EQ(std::string(e.what()), c.error);
        }
      }
    }
    EXPECT_LT(writer.written(), Lots / 2);
  }
}

TEST_F(FifoTest, AStopSignalEndsAWaitForTheDataFile) {
  struct Case {
    const char* what;
    bool opens;
    std::string bytes;
  };
  const Case kCases[] = {
      {"no writer has opened the FIFO", false, ""},
      {"the writer sends the header and then nothing", true, "name\n"},
      {"the writer sends part of a record and then nothing", true, "name\nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    stop = 0;
    qprint::DataFile data(fifo, &stop);
    FifoWriter writer(fifo, c.bytes, c.opens, &stop, SIGTERM);
    qprint::CsvReader reader("f", [](const auto&, long) {});
    try {
      data.check(reader);
      ADD_FAILURE() << "not stopped";
    } catch (const qprint::StopSignalled& s) {
      EXPECT_EQ(s.signal, SIGTERM);
    }
  }
}

TEST_F(FifoTest, AStopSignalWhileTheHandoverFileIsReadEndsTheRunWithItsStatus) {
  struct Case {
    const char* what;
    bool opens;
    std::string bytes;
    int signal;
  };
  const Case kCases[] = {
      {"no writer has opened it", false, "", SIGINT},
      {"the writer sends a line and then nothing", true, "0=C\n1=1\n", SIGTERM},
  };
  put(q.labelsDir() / "A.LB2", "A\r\n" + std::string(14, '\n') + "1\r\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    stop = 0;
    FifoWriter writer(fifo, c.bytes, c.opens, &q.stop, c.signal);
    EXPECT_EQ(q.run({"-H", fifo, "A"}), 128 + c.signal);
    EXPECT_EQ(q.err.str(), "");
    EXPECT_EQ(q.printer.opens, 0);
    q.stop = 0;
  }
}

}  // namespace
}  // namespace quillory
