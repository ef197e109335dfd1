// The signal handlers: async-signal-safe restore of the terminal, and the
// self-pipe for window changes.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/fatal_error.h"
#include "platform/posix/posix_label_store.h"
#include "platform/posix/posix_printer.h"

namespace quillory::terminal_signals {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

int resizePipe[2] = {-1, -1};
volatile sig_atomic_t armed = 0;
int terminalFd = -1;
termios normalModes;
char resetBytes[512];
std::size_t resetLength = 0;

void onResize(int) {
  int saved = errno;
  if (resizePipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(resizePipe[1], "w", 1);
  }
  errno = saved;
}

// What an ending signal leaves on disk: a save cut short leaves no new file.
void removeUnfinishedFiles() {
  removeSaveInProgress();
}

void onEndingSignal(int sig) {
  removeUnfinishedFiles();
  endPrinterCommand();  // a printer command still running, with its group
  if (armed) {
    armed = 0;
    tcsetattr(terminalFd, TCSANOW, &normalModes);
    std::size_t done = 0;
    while (done < resetLength) {
      ssize_t n = write(STDOUT_FILENO, resetBytes + done, resetLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = handler == onResize ? SA_RESTART : 0;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void install() {
  if (resizePipe[0] < 0 && pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw FatalError(std::string("cannot make the window-change pipe: ") + std::strerror(errno));
  setHandler(SIGWINCH, onResize);
  for (int s : kEndingSignals) setHandler(s, onEndingSignal);
  setHandler(SIGPIPE, SIG_IGN);
  ignoreFileSizeLimitSignal();
}

void ignoreFileSizeLimitSignal() {
  // A write beyond a file-size limit then fails with EFBIG, which the save
  // and printing report, instead of ending the program.
  setHandler(SIGXFSZ, SIG_IGN);
}

void arm(int fd, const termios& normal, const std::string& reset) {
  armed = 0;
  terminalFd = fd;
  normalModes = normal;
  resetLength = std::min(reset.size(), sizeof resetBytes);
  std::memcpy(resetBytes, reset.data(), resetLength);
  armed = 1;
}

void disarm() {
  armed = 0;
}

void uninstall() {
  armed = 0;
  setHandler(SIGWINCH, SIG_DFL);
  for (int s : kEndingSignals) setHandler(s, SIG_DFL);
  setHandler(SIGPIPE, SIG_DFL);
  setHandler(SIGXFSZ, SIG_DFL);
}

int resizeFd() {
  return resizePipe[0];
}

bool takeResize() {
  bool any = false;
  char buf[64];
  while (resizePipe[0] >= 0 && read(resizePipe[0], buf, sizeof buf) > 0) any = true;
  return any;
}

}  // namespace quillory::terminal_signals
