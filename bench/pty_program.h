// A program run on a pseudo-terminal of 25 x 80 for the benchmarks: keys go
// in as the bytes a terminal sends, everything the program writes is read
// and counted with the time it arrived, and the processor time and peak
// memory of the process are read from /proc. Also the scratch data
// directory and hand-over file that a label program needs.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillory::bench {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

inline double msSince(SteadyClock::time_point t0) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count();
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

// A scratch folder with drive C and its data directory LABELS, a printer
// that writes to a file, and the hand-over file that names them. Exit
// starts /bin/true, so the program's end is the end of the run.
class Scratch {
 public:
  explicit Scratch(bool mountDriveC = true) {
    std::string tmpl = (fs::temp_directory_path() / "quillory-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a scratch folder");
    root_ = tmpl;
    fs::create_directories(labels());
    std::ofstream h(handover());
    h << "0=C\n1=1\n3=LABELS\n6=LPT1\n7=PRINTER 1\n15=:\n";
    if (mountDriveC) h << "mount C=" << (root_ / "C").string() << "\n";
    h << "device LPT1=" << printer().string() << "\nmenu=/bin/true\n";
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
  fs::path printer() const { return root_ / "PRINTER.PRN"; }

 private:
  fs::path root_;
};

class PtyProgram {
 public:
  // Starts argv[0] (a path) on a new pty with TERM=xterm-256color and a
  // UTF-8 locale.
  explicit PtyProgram(const std::vector<std::string>& argv, int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    started_ = SteadyClock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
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
  SteadyClock::time_point started() const { return started_; }
  const std::string& output() const { return output_; }

  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        throw std::runtime_error("cannot write to the pty");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads what arrives within `ms`; gives the number of bytes.
  std::size_t readFor(int ms) {
    const std::size_t before = output_.size();
    const auto t0 = SteadyClock::now();
    for (double left = ms; left > 0; left = ms - msSince(t0)) readSome(static_cast<int>(left) + 1);
    return output_.size() - before;
  }

  // Reads until `text` appears in what arrived from `from` on; false when
  // `timeoutMs` ran out first.
  bool waitFor(std::string_view text, int timeoutMs, std::size_t from = 0) {
    const auto t0 = SteadyClock::now();
    while (output_.find(text, from) == std::string::npos) {
      double left = timeoutMs - msSince(t0);
      if (left <= 0 || !readSome(static_cast<int>(left) + 1))
        return output_.find(text, from) != std::string::npos;
    }
    return true;
  }

  // Reads until nothing has arrived for `quietMs`: the bytes that came and
  // when the last of them came (ms after the call; 0 when none came).
  struct Burst {
    std::size_t bytes = 0;
    double lastByteMs = 0;
  };
  Burst readUntilQuiet(int quietMs, int timeoutMs = 60'000) {
    Burst b;
    const auto t0 = SteadyClock::now();
    double last = 0;
    while (msSince(t0) < timeoutMs) {
      const double waited = msSince(t0) - last;
      if (waited >= quietMs) break;
      std::size_t n = readSome(static_cast<int>(quietMs - waited) + 1);
      if (n > 0) {
        b.bytes += n;
        last = msSince(t0);
        b.lastByteMs = last;
      } else if (exited_) {
        break;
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
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses: state is field 3; utime 14, stime 15.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::vector<std::string> f;
    for (std::string w; rest >> w;) f.push_back(w);
    if (f.size() > 12)
      c.statMs = (std::stod(f[11]) + std::stod(f[12])) * 1000.0 / sysconf(_SC_CLK_TCK);
    std::ifstream sched("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    if (sched >> ns) c.schedMs = ns / 1e6;
    return c;
  }

  // A field of /proc/PID/status in kB, such as "VmHWM".
  long statusKb(std::string_view field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(std::string(field) + ":", 0) == 0)
        return std::atol(line.c_str() + field.size() + 1);
    return -1;
  }

 private:
  // Waits up to `ms` for output and takes what is there; 0 when none came.
  std::size_t readSome(int ms) {
    if (exited_) return 0;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, ms);
    if (r < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    std::size_t got = 0;
    if (r > 0) {
      char buf[65536];
      for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
      }
      if (got == 0 && (p.revents & (POLLHUP | POLLERR))) reap();
    }
    if (got == 0) reapIfDone();
    return got;
  }
  void reapIfDone() {
    int st = 0;
    if (!exited_ && waitpid(pid_, &st, WNOHANG) == pid_) setExited(st);
  }
  void reap() {
    int st = 0;
    if (!exited_ && waitpid(pid_, &st, 0) == pid_) setExited(st);
  }
  void setExited(int st) {
    exited_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }

  pid_t pid_ = -1;
  int master_ = -1;
  SteadyClock::time_point started_;
  std::string output_;
  bool exited_ = false;
  int status_ = -1;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of `runs` timings in milliseconds; -1 when a run failed (gave
// a negative time).
template <class Run>
double medianOfRuns(int runs, Run run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    double t = run();
    if (t < 0) return -1;
    ms.push_back(t);
  }
  return median(ms);
}

}  // namespace quillory::bench
