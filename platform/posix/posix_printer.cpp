// The printer device on the host: targets, buffered non-blocking writes with
// a stall limit, command targets and the mapping of host errors to failure
// numbers.
#include "platform/posix/posix_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
#include "platform/posix/cups_job.h"

extern char** environ;

namespace quillory {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A device name that cannot be opened at all: no device line and not an
// absolute path, or no device behind the node.
constexpr int DeviceUnavailable = 68;

// A print spooler target: "cups:QUEUE", or "cups:" for the default destination.
constexpr std::string_view SpoolerPrefix = "cups:";
// How often a spooler job that is followed to its end is looked at (and
// the cancel check asked).
constexpr int SpoolerLookMs = 200;

// Character-device majors of the Linux parallel (lp) and USB (usblp)
// printer drivers, which take LPABORT.
constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

int failureOfErrno(int err) {
  switch (err) {
    case ENOSPC:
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
      return DeviceUnavailable;
    default:
      return failures::DeviceIoError;
  }
}

// Writing to a FIFO or pipe whose reader has gone must give EPIPE, never
// end the program. Set for every job, whatever was set meanwhile.
void ignoreBrokenPipeSignal() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
}

void closeFd(int fd) {
  // Linux releases the descriptor even when close reports EINTR.
  if (fd >= 0) ::close(fd);
}

}  // namespace

PosixPrinter::PosixPrinter(std::vector<std::pair<std::string, std::string>> devices,
                           std::chrono::milliseconds stallLimit)
    : devices_(std::move(devices)), stallLimit_(stallLimit) {
  buffer_.reserve(BufferSize);
}

PosixPrinter::~PosixPrinter() {
  // A spooler job still open was never finished: nothing of it may print.
  if (spoolerJob_) {
    abandon();
  } else {
    close();
  }
}

int PosixPrinter::open(std::string_view deviceName) {
  if (open_) close();
  std::string target;
  if (auto mapped = deviceTargetOf(devices_, deviceName)) {
    target = *mapped;
  } else if (!deviceName.empty() && deviceName.front() == '/') {
    target = std::string(deviceName);
  } else {
    return DeviceUnavailable;
  }
  if (target.find('\0') != std::string::npos) return DeviceUnavailable;
  ignoreBrokenPipeSignal();
  int r = target.starts_with(SpoolerPrefix) ? openSpooler(target.substr(SpoolerPrefix.size()))
          : !target.empty() && target.front() == '|' ? openCommand(target.substr(1))
                                                     : openPath(target);
  if (r == 0) open_ = true;
  return r;
}

int PosixPrinter::openPath(const std::string& path) {
  // A path that exists and is not a regular file (a device, a FIFO) is
  // written as it is; a regular file, or none yet, is appended to.
  int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) flags |= O_APPEND;
  } else if (errno == ENOENT) {
    flags |= O_APPEND | O_CREAT;
  } else {
    return failureOfErrno(errno);
  }
  int fd;
  do fd = ::open(path.c_str(), flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failureOfErrno(errno);
  if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    unsigned m = major(st.st_rdev);
    // Without abort-on-error the printer drivers retry for ever on paper
    // out or off-line instead of reporting it.
    if (m == ParallelPrinterMajor || m == UsbPrinterMajor) ::ioctl(fd, LPABORT, 1);
  }
  fd_ = fd;
  return 0;
}

int PosixPrinter::openCommand(const std::string& command) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failureOfErrno(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  // The command gets the usual SIGPIPE back, and a process group of its own
  // so that a command that never ends can be stopped with everything it started.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipeSignal);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string sh = "sh", dashC = "-c", cmd = command;
  char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
  pid_t pid = -1;
  int err = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  closeFd(fds[0]);
  if (err != 0) {
    closeFd(fds[1]);
    return failures::DeviceIoError;
  }
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  fd_ = fds[1];
  child_ = pid;
  return 0;
}

int PosixPrinter::write(std::string_view bytes) {
  if (!open_) return failures::DeviceIoError;
  if (failure_ != 0) return failure_;
  if (spoolerJob_) {
    int r = spoolerJob_->write(bytes);
    return r != 0 ? fail(r) : 0;
  }
  if (dropping_) return 0;
  buffer_.append(bytes);
  return buffer_.size() >= BufferSize ? push() : 0;
}

int PosixPrinter::flush() {
  if (!open_) return 0;
  if (failure_ != 0) return failure_;
  // The spooler has every byte written so far.
  if (spoolerJob_ || dropping_) return 0;
  return push();
}

// Hands the whole buffer to the device. A device that takes nothing for the
// stall limit is a time-out.
int PosixPrinter::push() {
  std::size_t done = 0;
  auto lastProgress = steady_clock::now();
  bool saidReady = false;  // the last poll said writable
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      lastProgress = steady_clock::now();
      saidReady = false;
      continue;
    }
    int err = n < 0 ? errno : EAGAIN;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      auto left = stallLimit_ -
                  std::chrono::duration_cast<milliseconds>(steady_clock::now() - lastProgress);
      if (left <= milliseconds(0)) return fail(failures::DeviceTimeout);
      // Some drivers say writable and then take nothing; do not spin on them.
      if (saidReady) std::this_thread::sleep_for(milliseconds(10));
      pollfd p{fd_, POLLOUT, 0};
      saidReady = ::poll(&p, 1, static_cast<int>(left.count())) > 0;
      continue;
    }
    if (err == EPIPE && child_ > 0) return brokenPipe();
    return fail(failureOfErrno(err));
  }
  buffer_.clear();
  return 0;
}

// The command closed its input: the rest of the job is dropped and the
// command's exit status tells how the job went.
int PosixPrinter::brokenPipe() {
  dropping_ = true;
  buffer_.clear();
  int r = endCommand(false);
  return r != 0 ? fail(r) : 0;
}

// Closes the command's input and waits for it to end, at most the stall
// limit (or not at all with `kill`); a command that does not end is stopped.
int PosixPrinter::endCommand(bool kill) {
  closeFd(fd_);
  fd_ = -1;
  if (child_ <= 0) return 0;
  pid_t pid = child_;
  child_ = -1;
  int status = 0;
  auto deadline = steady_clock::now() + stallLimit_;
  auto nap = milliseconds(1);
  pid_t r = 0;
  while (!kill) {
    r = ::waitpid(pid, &status, WNOHANG);
    if (r != 0 && !(r < 0 && errno == EINTR)) break;
    if (steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(nap);
    nap = std::min(nap * 2, milliseconds(20));
  }
  if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : failures::DeviceFault;
  if (r < 0) return failures::DeviceIoError;
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return failures::DeviceTimeout;
}

int PosixPrinter::fail(int number) {
  if (failure_ == 0) failure_ = number;
  buffer_.clear();
  return number;
}

int PosixPrinter::close() {
  if (!open_) return 0;
  // A failure already reported ends the job without a second report.
  bool failedBefore = failure_ != 0;
  if (spoolerJob_) return closeSpooler(failedBefore);
  int r = 0;
  if (!failedBefore && !dropping_) r = push();
  if (fd_ >= 0) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR && r == 0) r = failureOfErrno(errno);
  }
  if (child_ > 0) {
    int c = endCommand(failedBefore || r != 0);
    if (r == 0 && !failedBefore) r = c;
  }
  open_ = false;
  dropping_ = false;
  failure_ = 0;
  buffer_.clear();
  return failedBefore ? 0 : r;
}

int PosixPrinter::abandon() {
  if (open_ && spoolerJob_) return closeSpooler(true);
  return close();
}

int PosixPrinter::openSpooler(std::string_view queue) {
  auto job = std::make_unique<cups::CupsJob>(nullptr, stallLimit_);
  if (int r = job->open(queue)) return r;
  spoolerJob_ = std::move(job);
  return 0;
}

// Ends the spooler job: cancelled there (after a failure, or Esc), or
// finished and followed until it has printed. The cancel check is asked
// between looks, so Esc still cancels while the job waits to print.
int PosixPrinter::closeSpooler(bool cancel) {
  std::unique_ptr<cups::CupsJob> job = std::move(spoolerJob_);
  open_ = false;
  failure_ = 0;
  if (cancel) {
    job->cancel();
    return 0;
  }
  if (int r = job->finish()) return r;
  for (;;) {
    int r = job->poll(SpoolerLookMs);
    if (r != cups::CupsJob::StillPrinting) return r;
    if (cancelCheck_ && cancelCheck_()) {
      job->cancel();
      return 0;
    }
  }
}

}  // namespace quillory
