// The printer device on the host: the targets (files, FIFOs, character
// devices, commands), feeding them without blocking with a stall limit on
// the program's clock, and the mapping of host errors to failure numbers.
#include "platform/posix/posix_printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
#include "platform/posix/cups_job.h"
#include "platform/posix/monotonic_clock.h"

extern char** environ;

namespace quillory {
namespace {

using std::chrono::milliseconds;

// A print spooler target: "cups:QUEUE", or "cups:" for the default destination.
constexpr std::string_view SpoolerPrefix = "cups:";
// How often a spooler job that is followed to its end is looked at (and
// the cancel check asked).
constexpr std::int64_t SpoolerLookMs = 200;
constexpr std::size_t SpoolerBatch = 64 * 1024;

// Character-device majors of the Linux parallel (lp) and USB (usblp)
// printer drivers, which take LPABORT.
constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

int failureOfErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EFBIG:
      return failures::OutOfPaper;
    case EIO:
      return failures::DeviceFault;
    case ENXIO:
      return failures::DeviceTimeout;
    case ENOENT:
    case ENOTDIR:
      return failures::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return failures::PermissionDenied;
    case ENODEV:
      return failures::DeviceUnavailable;
    default:
      return failures::DeviceIoError;
  }
}

// Writing to a FIFO or pipe whose reader has gone must give EPIPE, and
// writing past a file-size limit EFBIG, never end the program. Set for every
// job, whatever was set meanwhile.
void ignoreWriteSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);
}

void closeFd(int fd) {
  // Linux releases the descriptor even when close reports EINTR.
  if (fd >= 0) ::close(fd);
}

// The process group of the printer command running, for the signal handlers.
volatile sig_atomic_t commandGroup = 0;

// A pipe starts one page large, fed at most this far ahead of its reader.
constexpr std::size_t PipeStartAhead = 256;
constexpr int PipeStartSize = 4096;
constexpr int PipeLargest = 1 << 20;
// Then what is queued ahead of the reader is about this much of its time,
// never less than the least.
constexpr double AheadSeconds = 0.25;
constexpr std::size_t PipeLeastAhead = 128;
constexpr double FastReaderSeconds = 0.001;
// How much of a file or character device is built ahead of one write.
constexpr std::size_t FileBatch = 128 * 1024;
constexpr std::size_t DeviceBatch = 4096;
// The shortest wait after one that brought nothing.
constexpr std::int64_t IdleWaitMs = 10;
// While bytes are queued ahead of a reader, the longest wait before what it
// has taken is looked at again: a pipe tells only when it has room, which
// may be long after the reader took the first of them.
constexpr std::int64_t QueuedLookMs = 20;
// How long a command that closed its input is given to end and tell why.
constexpr int EndAfterPipeMs = 1000;
// How long a command whose job the user stopped is given to take what it
// was handed (a fraction of a second of its reading) and end, before its
// group is ended.
constexpr std::int64_t StoppedCommandMs = 500;
// How often a command that has taken the whole job is looked at while it
// works on (and the cancel check asked).
constexpr std::int64_t CommandLookMs = 100;
// The variables of the suite's own that no printer command gets (the keys
// typed ahead, handed from one program of the suite to the next).
constexpr std::string_view SuiteVariablePrefix = "QUILLORY_";

// Without the terminal: a poll of the target alone, on the real clock.
class PlainWaits : public DeviceWaits {
 public:
  explicit PlainWaits(Clock& clock) : clock_(clock) {}
  bool waitFor(int fd, short events, std::int64_t untilMs) override {
    std::int64_t left = std::max<std::int64_t>(0, untilMs - clock_.nowMs());
    pollfd p{fd, events, 0};
    return ::poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(std::min<std::int64_t>(left, 60'000))) > 0;
  }

 private:
  Clock& clock_;
};

// A file, FIFO or character device, or the pipe into a command.
class FdTarget : public PrinterTarget {
 public:
  enum class Kind { File, Pipe, Device };
  FdTarget(int fd, Kind kind) : fd_(fd), kind_(kind) {
    if (kind_ == Kind::Pipe) {
      // Little queued ahead of a slow reader; see judgeReader().
      if (::fcntl(fd_, F_SETPIPE_SZ, PipeStartSize) >= 0) {
        ahead_ = PipeStartAhead;
      } else {
        ahead_ = static_cast<std::size_t>(std::max(::fcntl(fd_, F_GETPIPE_SZ), PipeStartSize));
      }
    }
  }
  ~FdTarget() override { closeFd(fd_); }

  int offer(std::string_view bytes, std::size_t& accepted) override {
    accepted = 0;
    std::size_t want = bytes.size();
    if (kind_ == Kind::Pipe) {
      std::uint64_t q = queued();
      judgeReader(q, want);
      want = q >= ahead_ ? 0 : std::min<std::size_t>(want, ahead_ - static_cast<std::size_t>(q));
      if (want == 0) {
        // Fed far enough ahead; only a reader that has gone is news.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLERR)) {
          errno = EPIPE;
          return failureOfErrno(EPIPE);
        }
        return 0;
      }
    } else if (kind_ == Kind::Device) {
      want = std::min(want, DeviceBatch);
    }
    for (;;) {
      ssize_t n = ::write(fd_, bytes.data(), want);
      if (n >= 0) {
        accepted = static_cast<std::size_t>(n);
        if (kind_ == Kind::Pipe && n > 0) fedFull(queued());
        return 0;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (kind_ == Kind::Pipe) fedFull(queued(), true);
        return 0;
      }
      return failureOfErrno(errno);
    }
  }
  std::pair<int, short> progressFd() const override { return {fd_, POLLOUT}; }
  // A FIFO whose reader left with bytes of the job unread.
  int check() override {
    if (kind_ != Kind::Pipe || !readerGone() || queued() == 0) return 0;
    return failureOfErrno(EPIPE);
  }
  std::uint64_t queued() override {
    int n = 0;
    if (kind_ != Kind::Pipe || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::uint64_t>(n);
  }
  std::size_t batchSize() const override {
    return kind_ == Kind::File ? FileBatch : kind_ == Kind::Device ? DeviceBatch : ahead_;
  }
  int finish(DeviceWaits&, Clock&, std::int64_t) override { return closeNow(); }

  // The pipe is fed as far ahead as it may be: from here the reader's speed
  // is measured.
  void fedFull(std::uint64_t q, bool full = false) {
    if (full || q >= ahead_) {
      fullAt_ = monotonicSeconds();
      queuedAtFull_ = q;
    }
  }

  // How far ahead of the reader to feed, from how fast it reads. Since the
  // pipe was last fed full the reader has been busy all along: one that
  // empties it within a millisecond gets sixteen times the lead; on the
  // one-page pipe of the start, a slower one gets about AheadSeconds of what
  // it takes. A reader that keeps the pipe from getting full while more
  // waits (`wanted` bytes) doubles the lead. The pipe grows with the lead and
  // never shrinks.
  void judgeReader(std::uint64_t q, std::size_t wanted) {
    int size = ::fcntl(fd_, F_GETPIPE_SZ);
    if (size <= 0) return;
    std::size_t lead;
    if (fullAt_) {
      if (q >= queuedAtFull_) return;
      const double took = std::max(monotonicSeconds() - *fullAt_, 1e-6);
      const double perSecond = static_cast<double>(queuedAtFull_ - q) / took;
      fullAt_.reset();
      if (took <= FastReaderSeconds) {
        lead = std::min<std::size_t>(ahead_ * 16, PipeLargest);
      } else if (size <= PipeStartSize) {
        lead = static_cast<std::size_t>(std::clamp(perSecond * AheadSeconds,
                                                   static_cast<double>(PipeLeastAhead),
                                                   static_cast<double>(PipeStartSize)));
      } else {
        return;
      }
    } else if (q + wanted > ahead_ && q < ahead_ / 2) {
      lead = std::min<std::size_t>(ahead_ * 2, PipeLargest);
    } else {
      return;
    }
    if (lead > static_cast<std::size_t>(size) && size < PipeLargest) {
      int want = size;
      while (want < PipeLargest && static_cast<std::size_t>(want) < lead) want *= 2;
      int grown = ::fcntl(fd_, F_SETPIPE_SZ, want);
      if (grown > 0) size = grown;
    }
    ahead_ = std::min(lead, static_cast<std::size_t>(size));
  }
  void cancel() override { closeNow(); }

 protected:
  // No one is left to read the pipe.
  bool readerGone() const {
    pollfd p{fd_, 0, 0};
    return fd_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLERR) != 0;
  }
  int closeNow() {
    if (fd_ < 0) return 0;
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) return failureOfErrno(errno);
    return 0;
  }

  int fd_;
  Kind kind_;
  std::size_t ahead_ = 0;
  std::optional<double> fullAt_;    // when the pipe was last fed full (seconds)
  std::uint64_t queuedAtFull_ = 0;  // and what it held then
};

// A regular file that a job replaces: the job goes to a new file beside it,
// renamed over the old one when the job has ended (also when it was
// stopped: a stopped document of pages is whole); after a failure the new
// file is removed and the old one stays.
class ReplacingFile : public FdTarget {
 public:
  ReplacingFile(int fd, std::string made, std::string path)
      : FdTarget(fd, Kind::File), made_(std::move(made)), path_(std::move(path)) {}
  ~ReplacingFile() override {
    if (!made_.empty()) ::unlink(made_.c_str());
  }
  int finish(DeviceWaits&, Clock&, std::int64_t) override {
    if (int r = closeNow()) return r;
    if (::rename(made_.c_str(), path_.c_str()) != 0) return failureOfErrno(errno);
    made_.clear();
    return 0;
  }
  void cancel() override { closeNow(); }

 private:
  std::string made_;  // the new file, until it is renamed
  std::string path_;
};

// The pipe into a command, and the command. The command has printed the
// job when it has read all of it and then exits 0, however long it works on
// after that (spooling, converting): that wait has no time limit, and the
// cancel check (Esc, or a signal) ends its group. A command that ends, or
// closes its input, with bytes of the job unread did not take the job
// (EPIPE), unless it failed (exit status not 0, or a signal): a device fault.
class CommandTarget : public FdTarget {
 public:
  CommandTarget(int fd, pid_t pid, const std::function<bool()>& cancelCheck)
      : FdTarget(fd, Kind::Pipe), pid_(pid), cancelCheck_(cancelCheck) {
    commandGroup = pid;
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  }
  ~CommandTarget() override { cancel(); }

  int offer(std::string_view bytes, std::size_t& accepted) override {
    int r = FdTarget::offer(bytes, accepted);
    if (r != failures::DeviceIoError || errno != EPIPE) return r;
    return stoppedReading();
  }

  int check() override {
    if (fd_ < 0) return 0;
    // Whether it has ended is looked at before what it left unread, which
    // then no longer changes.
    bool ended = false;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      ended = ::poll(&p, 1, 0) > 0;
    }
    if (!ended && !readerGone()) return 0;
    return queued() == 0 ? 0 : stoppedReading();
  }

  // Everything accepted has been read (the printer face waited for that):
  // its input closed, the command is waited for until it ends.
  int finish(DeviceWaits& waits, Clock& clock, std::int64_t) override {
    if (int r = closeNow()) {
      cancel();
      return r;
    }
    for (;;) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        reaped();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : failures::DeviceFault;
      }
      if (r < 0 && errno != EINTR) {
        reaped();
        return failures::DeviceIoError;
      }
      if (cancelCheck_ && cancelCheck_()) {
        cancel();
        return 0;
      }
      waitForEnd(waits, clock.nowMs() + CommandLookMs);
    }
  }

  // The user stopped the job: the command keeps what it was handed, and is
  // given a moment to take it and end before its group is ended.
  int abandon(DeviceWaits& waits, Clock& clock, std::int64_t) override {
    closeNow();
    const std::int64_t deadline = clock.nowMs() + StoppedCommandMs;
    while (pid_ > 0 && clock.nowMs() < deadline) {
      pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
      if (r == pid_ || (r < 0 && errno != EINTR)) {
        reaped();
        break;
      }
      waitForEnd(waits, deadline);
    }
    cancel();
    return 0;
  }

  void cancel() override {
    closeNow();
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped();
  }

 private:
  // The command stopped reading with bytes of the job unread: it is given a
  // moment to end and tell why.
  int stoppedReading() {
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      ::poll(&p, 1, EndAfterPipeMs);
    }
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped();
      if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return failures::DeviceFault;
    }
    return failures::DeviceIoError;
  }

  // The command's end, the keyboard and the screen in one wait; without a
  // process descriptor, a look now and then.
  void waitForEnd(DeviceWaits& waits, std::int64_t untilMs) {
    if (pidfd_ >= 0) {
      waits.waitFor(pidfd_, POLLIN, untilMs);
    } else {
      waits.waitFor(-1, 0, untilMs);
    }
  }

  void reaped() {
    // The group may outlive its leader (a command in the background).
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
    pid_ = -1;
    commandGroup = 0;
    closeFd(std::exchange(pidfd_, -1));
  }

  pid_t pid_;
  int pidfd_ = -1;
  const std::function<bool()>& cancelCheck_;
};

// A raw job at the print spooler: the bytes streamed into its document;
// at the end followed until it has printed, the keyboard watched meanwhile.
class SpoolerTarget : public PrinterTarget {
 public:
  SpoolerTarget(std::unique_ptr<cups::CupsJob> job, const std::function<bool()>& cancelCheck)
      : job_(std::move(job)), cancelCheck_(cancelCheck) {}

  int offer(std::string_view bytes, std::size_t& accepted) override {
    accepted = 0;
    if (int r = job_->write(bytes)) return r;
    accepted = bytes.size();
    return 0;
  }
  std::pair<int, short> progressFd() const override { return {-1, 0}; }
  std::int64_t lookAgainMs() const override { return SpoolerLookMs; }
  std::uint64_t queued() override { return 0; }
  std::size_t batchSize() const override { return SpoolerBatch; }
  int finish(DeviceWaits& waits, Clock& clock, std::int64_t) override {
    if (int r = job_->finish()) return r;
    for (;;) {
      int r = job_->poll(0);
      if (r != cups::CupsJob::StillPrinting) return r;
      // Esc still cancels the job while it waits to print.
      if (cancelCheck_ && cancelCheck_()) {
        job_->cancel();
        return 0;
      }
      waits.waitFor(-1, 0, clock.nowMs() + SpoolerLookMs);
    }
  }
  // Nothing of a job the user stopped prints.
  int abandon(DeviceWaits&, Clock&, std::int64_t) override {
    job_->cancel();
    return 0;
  }
  void cancel() override { job_->cancel(); }

 private:
  std::unique_ptr<cups::CupsJob> job_;
  const std::function<bool()>& cancelCheck_;
};

int openSpooler(std::string_view queue, Clock& clock, DeviceWaits& waits,
                std::chrono::milliseconds stallLimit, const std::function<bool()>& cancelCheck,
                const std::optional<PageSize>& pages, std::unique_ptr<PrinterTarget>& target) {
  // While a call waits for the server, keys typed meanwhile are read in, so
  // that Esc (or a signal) ends the job then too.
  auto job = std::make_unique<cups::CupsJob>(&clock, stallLimit, [&clock, &waits, &cancelCheck] {
    waits.waitFor(-1, 0, clock.nowMs());
    return cancelCheck && cancelCheck();
  });
  if (pages) job->setPages(pages->width, pages->height);
  if (int r = job->open(queue)) return r;
  target = std::make_unique<SpoolerTarget>(std::move(job), cancelCheck);
  return 0;
}

// A new file beside `path` (which is a regular file or none yet), for a job
// that replaces it.
int openReplacing(const std::string& path, std::unique_ptr<PrinterTarget>& target) {
  std::string made = path + ".XXXXXX";
  int fd = ::mkostemp(made.data(), O_CLOEXEC);
  if (fd < 0) return failureOfErrno(errno);
  // As a file appended to would be made: for everyone the umask lets read.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  target = std::make_unique<ReplacingFile>(fd, std::move(made), path);
  return 0;
}

int openPath(const std::string& path, bool replace, std::unique_ptr<PrinterTarget>& target) {
  // A path that exists and is not a regular file (a device, a FIFO) is
  // written as it is; a regular file, or none yet, is appended to.
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      if (replace) return openReplacing(path, target);
      flags |= O_APPEND;
    }
  } else if (errno == ENOENT) {
    if (replace) return openReplacing(path, target);
    flags |= O_APPEND | O_CREAT;
  } else {
    return failureOfErrno(errno);
  }
  int fd;
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failureOfErrno(errno);
  FdTarget::Kind kind = FdTarget::Kind::File;
  if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    kind = FdTarget::Kind::Device;
    unsigned m = major(st.st_rdev);
    // Without abort-on-error the printer drivers retry for ever on paper
    // out or off-line instead of reporting it.
    if (m == ParallelPrinterMajor || m == UsbPrinterMajor) ::ioctl(fd, LPABORT, 1);
  } else if (S_ISFIFO(st.st_mode)) {
    kind = FdTarget::Kind::Pipe;
  }
  target = std::make_unique<FdTarget>(fd, kind);
  return 0;
}

// The program's environment without the suite's own variables.
std::vector<char*> commandEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with(SuiteVariablePrefix)) env.push_back(*e);
  env.push_back(nullptr);
  return env;
}

int openCommand(const std::string& command, const std::function<bool()>& cancelCheck,
                bool showErrors, std::unique_ptr<PrinterTarget>& target) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failureOfErrno(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!showErrors) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  // The command gets the usual SIGPIPE and SIGXFSZ back, and a process group
  // of its own so that it can be ended with everything it started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string sh = "sh", dashC = "-c", cmd = command;
  char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
  pid_t pid = -1;
  std::vector<char*> env = commandEnvironment();
  int err = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  closeFd(fds[0]);
  if (err != 0) {
    closeFd(fds[1]);
    return failures::DeviceIoError;
  }
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  target = std::make_unique<CommandTarget>(fds[1], pid, cancelCheck);
  return 0;
}

}  // namespace

void endPrinterCommand() noexcept {
  pid_t group = commandGroup;
  if (group > 0) ::kill(-group, SIGKILL);
}

PosixPrinter::PosixPrinter(std::vector<std::pair<std::string, std::string>> devices,
                           std::chrono::milliseconds stallLimit, Clock* clock, DeviceWaits* waits)
    : devices_(std::move(devices)), stallLimit_(stallLimit), clock_(clock), waits_(waits) {
  if (!clock_) {
    ownClock_ = std::make_unique<MonotonicClock>();
    clock_ = ownClock_.get();
  }
  if (!waits_) {
    ownWaits_ = std::make_unique<PlainWaits>(*clock_);
    waits_ = ownWaits_.get();
  }
}

PosixPrinter::~PosixPrinter() {
  // The program is going: a command still running ends with its group.
  if (target_) target_->cancel();
}

int PosixPrinter::open(std::string_view deviceName) {
  if (isOpen()) close();
  std::string target;
  if (auto mapped = deviceTargetOf(devices_, deviceName)) {
    target = *mapped;
  } else if (!deviceName.empty() && deviceName.front() == '/') {
    target = std::string(deviceName);
  } else {
    return failures::DeviceUnavailable;
  }
  if (target.find('\0') != std::string::npos) return failures::DeviceUnavailable;
  ignoreWriteSignals();
  failure_ = 0;
  accepted_ = lastDelivered_ = markAtWait_ = 0;
  queuedLookMs_ = 1;
  saidReady_ = false;
  lastProgressMs_ = clock_->nowMs();
  spooler_ = target.starts_with(SpoolerPrefix);
  spoolerReached_ = false;
  regularFile_ = false;
  if (spooler_) {
    const int r =
        openSpooler(std::string_view(target).substr(SpoolerPrefix.size()), *clock_, *waits_,
                    stallLimit_, cancelCheck_, std::exchange(pages_, std::nullopt), target_);
    // A time-out before the job was made: no spooler answered at all.
    spoolerReached_ = r != failures::DeviceTimeout;
    return r;
  }
  if (!target.empty() && target.front() == '|')
    return openCommand(target.substr(1), cancelCheck_, showCommandErrors_, target_);
  struct stat st {};
  regularFile_ = ::stat(target.c_str(), &st) == 0 ? S_ISREG(st.st_mode) : errno == ENOENT;
  return openPath(target, std::exchange(pages_, std::nullopt).has_value(), target_);
}

std::string PosixPrinter::failureWords(int number) const {
  // ENOSPC and EFBIG are out of paper to a printer driver; to a file they
  // are a full disk (or the file-size limit).
  if (regularFile_ && number == failures::OutOfPaper)
    return "disk full (or the file-size limit reached)";
  if (!spooler_) return {};
  // What the spooler job said of its failure ("cancelled by someone else").
  if (std::string words = cups::failureWords(number); !words.empty()) return words;
  if (!spoolerReached_ && number == failures::DeviceTimeout)
    return std::string("no print spooler answers at ") + cupsServer();
  return {};
}

bool PosixPrinter::takesPages(std::string_view deviceName) const {
  return printerKindOf(kinds_, deviceName) == PrinterKind::Pages;
}

int PosixPrinter::openForPages(std::string_view deviceName, PageSize size) {
  // The document replaces a file and is a PDF job at a spooler; other
  // targets take its bytes as they take raw ones.
  pages_ = size;
  const int r = open(deviceName);
  pages_.reset();
  return r;
}

int PosixPrinter::offer(std::string_view bytes, std::size_t& accepted) {
  accepted = 0;
  if (!target_) return failures::DeviceIoError;
  if (failure_ != 0) return failure_;
  if (int r = target_->offer(bytes, accepted)) return fail(r);
  if (accepted > 0) {
    accepted_ += accepted;
    lastProgressMs_ = clock_->nowMs();
    saidReady_ = false;
  }
  return 0;
}

int PosixPrinter::wait() {
  if (!target_) return failures::DeviceIoError;
  if (failure_ != 0) return failure_;
  // Progress is what the device took since the last look, as well as what
  // it accepted.
  const bool queued = delivered() < accepted_;
  if (int r = target_->check()) return fail(r);
  const std::int64_t start = clock_->nowMs();
  const std::int64_t deadline = lastProgressMs_ + stallLimit_.count();
  if (start >= deadline) return fail(failures::DeviceTimeout);
  auto [fd, events] = target_->progressFd();
  std::int64_t until = deadline;
  if (std::int64_t again = target_->lookAgainMs(); again > 0)
    until = std::min(until, start + again);
  if (queued) until = std::min(until, start + QueuedLookMs);
  // Some drivers say writable and then take nothing: after such a wait, a
  // short one by the clock, so as not to spin on them. Bytes waiting in a
  // pipe with room for more are the same case: the reader is looked at
  // again soon after it last took some (a quick one empties a pipe in a
  // fraction of a millisecond), less often while it takes nothing.
  if (saidReady_) {
    saidReady_ = false;
    std::int64_t idle = IdleWaitMs;
    if (queued) {
      const std::uint64_t mark = accepted_ + lastDelivered_;
      queuedLookMs_ = mark != markAtWait_ ? 1 : std::min(queuedLookMs_ * 2, QueuedLookMs);
      markAtWait_ = mark;
      idle = queuedLookMs_;
    }
    waits_->waitFor(-1, 0, std::min(until, start + idle));
    return 0;
  }
  saidReady_ = waits_->waitFor(fd, events, until);
  return 0;
}

std::uint64_t PosixPrinter::delivered() {
  if (!target_) return accepted_;
  std::uint64_t q = target_->queued();
  std::uint64_t d = accepted_ - std::min(q, accepted_);
  if (d > lastDelivered_) {
    lastDelivered_ = d;
    lastProgressMs_ = clock_->nowMs();
  }
  return d;
}

std::size_t PosixPrinter::batchSize() const {
  return target_ ? target_->batchSize() : 0;
}

int PosixPrinter::fail(int number) {
  if (failure_ == 0) failure_ = number;
  return number;
}

int PosixPrinter::close() {
  return end(false);
}

int PosixPrinter::abandon() {
  return end(true);
}

int PosixPrinter::drain(bool& stopped) {
  stopped = false;
  // A reader that keeps up takes the end of a job within a few
  // milliseconds: the first looks come soon, then at the longest wait.
  std::int64_t look = 1;
  for (;; look = std::min(look * 2, QueuedLookMs)) {
    if (delivered() >= accepted_) return 0;
    if (int r = target_->check()) return r;
    if (cancelCheck_ && cancelCheck_()) {
      stopped = true;
      return 0;
    }
    const std::int64_t now = clock_->nowMs();
    const std::int64_t deadline = lastProgressMs_ + stallLimit_.count();
    if (now >= deadline) return failures::DeviceTimeout;
    // Only a reader that has gone shows on the descriptor; what it took is
    // looked at again soon.
    waits_->waitFor(target_->progressFd().first, 0, std::min(deadline, now + look));
  }
}

int PosixPrinter::end(bool abandoned) {
  if (!target_) return 0;
  // A job that ends normally has ended when the target has taken all of it.
  int drained = 0;
  bool stopped = false;
  if (failure_ == 0 && !abandoned) drained = drain(stopped);
  std::unique_ptr<PrinterTarget> target = std::move(target_);
  // A failure already reported ends the job without a second report; so
  // does the cancel check while the job drains.
  if (failure_ != 0 || drained != 0 || stopped) {
    target->cancel();
    failure_ = 0;
    return drained;
  }
  const std::int64_t stall = stallLimit_.count();
  return abandoned ? target->abandon(*waits_, *clock_, stall)
                   : target->finish(*waits_, *clock_, stall);
}

}  // namespace quillory
