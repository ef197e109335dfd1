// qlry-print's inputs from FIFOs and pipes: a data file that cannot be read
// twice is kept while it is checked, within the limits of the check; a stop
// signal ends a wait for bytes that do not come, for the data file and for
// the hand-over file alike; the job spool gives back what it was given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "qlry_print/csv_records.h"
#include "qlry_print/input_file.h"
#include "qlry_print/job_spool.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

using Records = std::vector<std::vector<std::string>>;

// How long a test waits for a reader that has gone wrong before it lets it
// go: a fault fails the test instead of hanging it. A sound reader never
// meets it.
constexpr auto HangGuard = std::chrono::seconds(30);

// The writer of a FIFO, in a thread. Unless `opens` is false it opens the
// FIFO (once a reader has) and writes `bytes`, as much as the reader takes.
// Without `then` it closes the FIFO: the end of the data. With it, it calls
// `then` (which stops the reader) and holds the FIFO open until it is
// destroyed, so that only the stop can end the reader's wait.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string bytes, bool opens, std::function<void()> then = {})
      : path_(std::move(path)),
        thread_([this, bytes, opens, then = std::move(then)] { run(bytes, opens, then); }) {}
  ~FifoWriter() {
    release();
    // A writer still waiting for a reader to open the FIFO is let go.
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0) ::close(reader);
    if (thread_.joinable()) thread_.join();
  }
  // The bytes the reader took, once the writer has ended.
  std::size_t written() {
    if (thread_.joinable()) thread_.join();
    return written_;
  }

 private:
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

  void run(const std::string& bytes, bool opens, const std::function<void()>& then) {
    // Blocks until a reader has opened the FIFO.
    const int fd = opens ? ::open(path_.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;  // EPIPE: the reader has gone
      done += static_cast<std::size_t>(n);
      written_ = done;
    }
    if (then) {
      then();
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, HangGuard, [this] { return released_; });
    }
    if (fd >= 0) {
      ::close(fd);
    } else if (then) {
      // Never opened: an end of the data for a reader still waiting.
      const int late = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (late >= 0) ::close(late);
    }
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
  FifoWriter writer(fifo, csv, true);
  qprint::DataFile data(fifo, &stop);
  const auto [checked, printed] = bothPasses(data);
  ASSERT_EQ(checked.size(), 40001u);
  EXPECT_EQ(checked[40000], (std::vector<std::string>{"Ann, 39999", "x"}));
  EXPECT_TRUE(printed == checked);
  EXPECT_TRUE(data.unchanged());
}

// A raw job from a FIFO is read once: its labels are kept in the job spool
// alone, and print as those of the same data from a file. Without room for
// that spool a FIFO, which cannot be read again, is bad input.
TEST_F(FifoTest, ARawJobFromAFifoIsReadOnceIntoTheJobSpool) {
  std::string csv = "name\n";
  for (int i = 0; i < 20000; ++i) csv += "Ann " + std::to_string(i) + "\n";
  put(q.labelsDir() / "A.LB2", "{name}\r\n" + std::string(14, '\n') + "1\r\n");
  q.putFile("a.csv", csv);
  ASSERT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  const std::string fromFile = q.printer.jobs.back();
  ASSERT_GT(fromFile.size(), 256u * 1024);
  {
    FifoWriter writer(fifo, csv, true);
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", fifo, "A"}), 0) << q.err.str();
    EXPECT_TRUE(q.printer.jobs.back() == fromFile);
  }
  const int opened = q.printer.opens;
  testing::SpoolDirectoryAs noRoom(q.path("no such directory"));
  FifoWriter writer(fifo, csv, true);
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", fifo, "A"}), 2);
  EXPECT_EQ(q.err.str(), "qlry-print: " + fifo + ": more data than " + q.path("no such directory") +
                             " can keep for printing without filling it; read the data from a "
                             "file\n");
  EXPECT_EQ(q.printer.opens, opened);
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
       "f: record 2, field v: longer than 1048576 bytes"},
      {"separators without end", "v\n" + std::string(Lots, ','),
       "f: record 2: longer than 16777216 bytes"},
      {"a record too long for its line, then more",
       "v\nann\n" + std::string(100, 'x') + "\n" + std::string(Lots, 'y'), "record 3: line 1 of "},
  };
  put(q.labelsDir() / "A.LB2", "{v}\r\n" + std::string(14, '\n') + "1\r\n");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FifoWriter writer(fifo, c.bytes, true);
    if (c.error.starts_with("record")) {
      // The whole run: the merge's checks bound the copy too.
      EXPECT_EQ(q.run({"-H", q.handover(), "-m", fifo, "A"}), 2);
      EXPECT_NE(q.err.str().find(c.error), std::string::npos) << q.err.str();
      EXPECT_EQ(q.printer.opens, 0);
    } else {
      qprint::DataFile data(fifo, &stop);
      qprint::CsvReader reader("f", [](const auto&, long) {});
      try {
        data.check(reader);
        ADD_FAILURE() << "no fault";
      } catch (const qprint::BadInput& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    }
    EXPECT_LT(writer.written(), Lots / 2);
  }
}

TEST_F(FifoTest, AStopEndsAWaitForTheDataFile) {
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
    FifoWriter writer(fifo, c.bytes, c.opens, [this] { stop = SIGTERM; });
    qprint::CsvReader reader("f", [](const auto&, long) {});
    try {
      data.check(reader);
      ADD_FAILURE() << "not stopped";
    } catch (const qprint::StopSignalled& s) {
      EXPECT_EQ(s.signal, SIGTERM);
    }
  }
}

// The stop flag of a forked run, set by its signal handlers.
volatile std::sig_atomic_t* forkedStop = nullptr;

void noteForkedStop(int signal) {
  *forkedStop = signal;
}

TEST_F(FifoTest, SigintAndSigtermEndAWaitForInputWithTheirStatus) {
  // A run in a child process with the signal handlers of qlry-print. The
  // signal comes once the run has opened its input and taken what there
  // was, while the input stays open: only the signal can end it. A run
  // that does not stop is ended by its alarm after a while.
  enum class Input { StandardInput, Fifo };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Input input;
    std::string bytes;
    int signal;
  };
  put(q.labelsDir() / "A.LB2", "{v}\r\n" + std::string(14, '\n') + "1\r\n");
  // One page, a pipe's least size: the run has read it once the pipe has
  // room again.
  const std::size_t Page = 4096;
  const Case kCases[] = {
      {"data from a pipe that stops inside a record",
       {"-m", "-"},
       Input::StandardInput,
       "v\nann\n" + std::string(Page - 6, 'b'),
       SIGINT},
      {"data from a FIFO that stops inside a record",
       {"-m", fifo},
       Input::Fifo,
       "v\nann\nbo",
       SIGTERM},
      {"a hand-over FIFO that stops inside a line", {"-H", fifo}, Input::Fifo, "0=C\n1=", SIGINT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    if (args.front() != "-H") args.insert(args.begin(), {"-H", q.handover()});
    args.push_back("A");
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(input[1], F_SETPIPE_SZ, static_cast<int>(Page)), static_cast<int>(Page));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      forkedStop = &q.stop;
      struct sigaction sa {};
      sa.sa_handler = noteForkedStop;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGINT, &sa, nullptr);
      sigaction(SIGTERM, &sa, nullptr);
      ::alarm(static_cast<unsigned>(HangGuard.count()));
      ::dup2(input[0], STDIN_FILENO);
      ::_exit(q.run(args));
    }
    ::close(input[0]);
    std::optional<FifoWriter> writer;
    if (c.input == Input::Fifo) {
      writer.emplace(fifo, c.bytes, true, [&] { ::kill(child, c.signal); });
    } else {
      ASSERT_EQ(::write(input[1], c.bytes.data(), c.bytes.size()),
                static_cast<ssize_t>(c.bytes.size()));
      // Room again: the run has read the page (or has ended).
      pollfd p{input[1], POLLOUT, 0};
      ASSERT_EQ(::poll(&p, 1, -1), 1);
      ::kill(child, c.signal);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    writer.reset();
    ::close(input[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
  }
}

// What the job spool gives back is what it was given, record by record,
// whether it all stayed in its buffer or went through its file: numbers far
// apart, records of no body, one body for every copy or one per copy,
// bodies empty and larger than the buffer, and a number that ends at the
// end of the spool.
TEST(JobSpool, GivesBackEveryRecordAndBodyInTurn) {
  struct Entry {
    long number, copies;
    std::vector<std::string> bodies;
  };
  auto entries = [](int count) {
    std::vector<Entry> out;
    long number = 1;
    for (int i = 0; i < count; ++i) {
      number += i % 7 == 0 ? 100000 + i : 1;
      Entry e{number, i % 5, {}};
      const long bodies = e.copies == 0 ? 0 : i % 2 ? 1 : e.copies;
      for (long b = 0; b < bodies; ++b)
        e.bodies.push_back(i == 3 ? std::string(200000, 'x')
                                  : std::string(static_cast<std::size_t>((i + b) % 300), 'a'));
      out.push_back(std::move(e));
    }
    out.push_back({number + 1, 9999, {""}});
    out.push_back({number + 2, 0, {}});
    return out;
  };
  QprintRun q;
  for (const int count : {3, 40, 5000}) {
    SCOPED_TRACE(count);
    const std::vector<Entry> given = entries(count);
    qprint::JobSpool spool(q.root.string());
    for (const Entry& e : given) {
      spool.record(e.number, e.copies, static_cast<long>(e.bodies.size()));
      for (const std::string& b : e.bodies) spool.body(b);
    }
    spool.finishWriting();
    qprint::JobSpool::Record r;
    for (const Entry& e : given) {
      ASSERT_TRUE(spool.next(r));
      ASSERT_EQ(r.number, e.number);
      ASSERT_EQ(r.copies, e.copies);
      ASSERT_EQ(r.bodies, static_cast<long>(e.bodies.size()));
      for (const std::string& b : e.bodies) ASSERT_EQ(spool.nextBody(), b);
    }
    EXPECT_FALSE(spool.next(r));
  }
  // A spool whose directory is not there is full at its first write to
  // its file, not before.
  qprint::JobSpool nowhere(q.path("no such directory"));
  nowhere.record(2, 1, 1);
  EXPECT_THROW(nowhere.body(std::string(100000, 'x')), qprint::SpoolFull);
}

}  // namespace
}  // namespace quillory
