// The harness of the benchmarks: a program run on a pseudo-terminal of
// 25 x 80, driven from outside as a user drives it. Keys go in as the bytes
// an xterm sends, everything the program writes is read with the time it
// arrived, and the processor time and peak memory of the process are read
// from /proc. The same harness starts the programs we compare with (cat,
// ls, a minimal curses program), so both sides of each ratio are started,
// fed and timed the same way. Also the scratch folder (drive C, data
// directory, hand-over file) that a label program needs.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/paired_runs.h"
#include "bench/screen_grid.h"

namespace quillory::bench {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

inline double msBetween(TimePoint a, TimePoint b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
inline double msSince(TimePoint t0) {
  return msBetween(t0, SteadyClock::now());
}

inline fs::path binDir() {
  return fs::path(QUILLORY_BIN_DIR);
}

// The bytes of the keys as an xterm sends them.
namespace keys {
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Ins = "\x1b[2~";
inline constexpr std::string_view Backspace = "\x7f";
}  // namespace keys

// The text of the menu bar's last item: it is on the screen whenever a
// program waits at its menu bar.
inline constexpr std::string_view MenuBar = "EXIT T0 MENU";

// A scratch folder with drive C and its data directory LABELS, a printer
// target, and the hand-over file that names them. Exit starts /bin/true, so
// the program's end is the end of the run.
class Scratch {
 public:
  explicit Scratch(bool mountDriveC = true, std::optional<fs::path> printer = std::nullopt) {
    std::string tmpl = (fs::temp_directory_path() / "quillory-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a scratch folder");
    root_ = tmpl;
    printer_ = printer ? *printer : root_ / "PRINTER.PRN";
    fs::create_directories(labels());
    std::ofstream h(handover());
    h << "0=C\n1=1\n3=LABELS\n6=LPT1\n7=PRINTER 1\n15=:\n";
    if (mountDriveC) h << "mount C=" << (root_ / "C").string() << "\n";
    h << "device LPT1=" << printer_.string() << "\nmenu=/bin/true\n";
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  fs::path root() const { return root_; }
  fs::path labels() const { return root_ / "C" / "LABELS"; }
  fs::path handover() const { return root_ / "handover"; }
  fs::path printer() const { return printer_; }

 private:
  fs::path root_;
  fs::path printer_;
};

// A STRIPA label file (15 records, CR LF): the lines, then line 12, the
// reserved record, the height code and the width code.
inline void writeLb1(const fs::path& file, const std::vector<std::string>& lines,
                     std::string_view heightCode, std::string_view widthCode) {
  std::ofstream f(file, std::ios::binary);
  for (std::size_t i = 0; i < 12; ++i) f << (i < lines.size() ? lines[i] : "") << "\r\n";
  f << "\r\n" << heightCode << "\r\n" << widthCode << "\r\n";
}

inline std::string readFile(const fs::path& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class PtyProgram {
 public:
  struct Options {
    int rows = 25;
    int cols = 80;
    // Standard output goes here instead of the pty (appended, created).
    std::optional<fs::path> stdoutTo;
  };

  // Starts argv[0] (a path) on a new pty with TERM=xterm-256color and a
  // UTF-8 locale. started() is taken right before the fork.
  explicit PtyProgram(const std::vector<std::string>& argv) : PtyProgram(argv, Options{}) {}
  PtyProgram(const std::vector<std::string>& argv, const Options& o) : screen_(o.rows, o.cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.cols);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string out = o.stdoutTo ? o.stdoutTo->string() : std::string();
    started_ = SteadyClock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (!out.empty()) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
        close(fd);
      }
      execv(args[0], args.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    if (!exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  TimePoint started() const { return started_; }
  const std::string& output() const { return output_; }
  bool exited() const { return exited_; }
  // When the process was seen to have ended.
  TimePoint exitedAt() const { return exitedAt_; }
  // When the last byte so far arrived.
  TimePoint lastByteAt() const { return lastByteAt_; }

  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          pollfd p{master_, POLLOUT, 0};
          poll(&p, 1, 100);
          continue;
        }
        throw std::runtime_error("cannot write to the pty");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Waits up to `ms` for output and takes what is there; the bytes taken.
  std::size_t readSome(int ms) {
    if (exited_) return 0;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, std::max(ms, 0));
    if (r < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    std::size_t got = 0;
    if (r > 0) {
      char buf[65536];
      for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<std::size_t>(n));
        screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        got += static_cast<std::size_t>(n);
      }
      if (got > 0) lastByteAt_ = SteadyClock::now();
      if (got == 0 && (p.revents & (POLLHUP | POLLERR))) reap(/*block=*/true);
    }
    if (got == 0) reap(/*block=*/false);
    return got;
  }

  // Reads what arrives within `ms`; gives the number of bytes.
  std::size_t readFor(int ms) {
    const std::size_t before = output_.size();
    const auto t0 = SteadyClock::now();
    for (double left = ms; left > 0 && !exited_; left = ms - msSince(t0))
      readSome(static_cast<int>(left) + 1);
    return output_.size() - before;
  }

  // Whether the screen, as a terminal shows what came so far, holds `text`
  // on one of its rows. Asking the screen, not the bytes, keeps the
  // benchmarks right whatever the program leaves out of its output because
  // the terminal shows it already.
  bool shows(std::string_view text) const {
    for (int r = 0; r < screen_.rows(); ++r)
      if (screen_.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  const ScreenGrid& screen() const { return screen_; }

  // Reads until the screen shows `text`; false when `timeoutMs` ran out
  // first.
  bool waitFor(std::string_view text, int timeoutMs) {
    const auto t0 = SteadyClock::now();
    while (!shows(text)) {
      double left = timeoutMs - msSince(t0);
      if (left <= 0 || exited_) return false;
      readSome(static_cast<int>(left) + 1);
    }
    return true;
  }

  // Reads until nothing has arrived for `quietMs` (or the process ended):
  // the bytes that came, and when the last of them came.
  struct Burst {
    std::size_t bytes = 0;
    TimePoint lastByteAt{};
  };
  Burst readUntilQuiet(int quietMs, int timeoutMs = 60'000) {
    Burst b;
    const auto t0 = SteadyClock::now();
    auto last = t0;
    while (msSince(t0) < timeoutMs && !exited_) {
      const double waited = msSince(last);
      if (waited >= quietMs) break;
      std::size_t n = readSome(static_cast<int>(quietMs - waited) + 1);
      if (n > 0) {
        b.bytes += n;
        last = lastByteAt_;
        b.lastByteAt = last;
      }
    }
    return b;
  }

  // Sets the window size, as a terminal does when its window is resized.
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Waits for the process to end; its exit status, or nothing on time-out.
  std::optional<int> waitExit(int timeoutMs) {
    const auto t0 = SteadyClock::now();
    while (!exited_ && msSince(t0) < timeoutMs) readSome(20);
    if (!exited_) return std::nullopt;
    return status_;
  }

  // Processor time of the process in ms: user + system from /proc/PID/stat
  // (clock ticks), and the finer time on the processor from schedstat.
  struct Cpu {
    double statMs = 0;
    double schedMs = 0;
  };
  Cpu cpu() const {
    Cpu c;
    const std::string text = readFile("/proc/" + std::to_string(pid_) + "/stat");
    if (text.empty()) return c;
    // Fields after the command name in parentheses: state is field 3; utime 14, stime 15.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string w; rest >> w;) f.push_back(w);
    if (f.size() > 12)
      c.statMs = (std::stod(f[11]) + std::stod(f[12])) * 1000.0 /
                 static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream sched("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    if (sched >> ns) c.schedMs = ns / 1e6;
    return c;
  }

  // A field of /proc/PID/status in kB, such as "VmHWM"; -1 when not there.
  long statusKb(std::string_view field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(std::string(field) + ":", 0) == 0)
        return std::atol(line.c_str() + field.size() + 1);
    return -1;
  }

 private:
  void reap(bool block) {
    int st = 0;
    if (!exited_ && waitpid(pid_, &st, block ? 0 : WNOHANG) == pid_) {
      exited_ = true;
      exitedAt_ = SteadyClock::now();
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  TimePoint started_{};
  TimePoint lastByteAt_{};
  TimePoint exitedAt_{};
  std::string output_;
  ScreenGrid screen_;
  bool exited_ = false;
  int status_ = -1;
};

// A fast reader of a FIFO, in a thread of its own, as a printer's driver
// takes a job: opened before the writer comes, it takes the bytes in 64 KiB
// reads into one buffer and compares them with the bytes expected as they
// come, keeping none, so that reading costs the writer next to nothing and
// the same on both sides of a ratio. It notes when all the expected bytes
// have come.
class FifoReader {
 public:
  // `expected` must outlive the reader.
  FifoReader(const fs::path& fifo, std::string_view expected) : expected_(expected) {
    fd_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("cannot open the FIFO for reading");
    thread_ = std::thread([this] { run(); });
  }
  ~FifoReader() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Waits until all the bytes came; false when `timeoutMs` ran out.
  bool waitDone(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; });
  }
  TimePoint doneAt() const { return doneAt_; }
  // Whether what came so far is the expected bytes, and no more.
  bool bytesRight() const { return !wrong_; }

 private:
  void take(const char* b, std::size_t n) {
    if (n > expected_.size() - std::min(received_, expected_.size()) ||
        std::memcmp(b, expected_.data() + received_, n) != 0)
      wrong_ = true;
    received_ += n;
  }
  void run() {
    static constexpr std::size_t kRead = 64 * 1024;
    std::vector<char> buf(kRead);
    while (!stop_ && received_ < expected_.size()) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = 0;
      while ((n = read(fd_, buf.data(), kRead)) > 0) take(buf.data(), static_cast<std::size_t>(n));
      // The writer went away before the end; wait for the next one.
      if (n == 0 && received_ < expected_.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const TimePoint now = SteadyClock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    doneAt_ = now;
    done_ = received_ >= expected_.size();
    cv_.notify_all();
  }

  int fd_ = -1;
  std::string_view expected_;
  std::size_t received_ = 0;  // by the reading thread until done
  std::atomic<bool> wrong_{false};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;  // under mutex_
  TimePoint doneAt_{};
};

}  // namespace quillory::bench
