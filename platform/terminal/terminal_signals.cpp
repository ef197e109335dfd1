// The signal handlers: async-signal-safe give-back of the terminal, the
// stop and continue of job control, and the self-pipe for window changes.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "platform/fatal_error.h"

namespace quillory::terminal_signals {
namespace {

// Signals whose default action ends the program: those a user or the
// system sends to end it, and those of a fault or of no use to this
// program (their default action ends it too, leaving a core for a fault).
constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT,
                                 SIGBUS,  SIGFPE, SIGILL, SIGUSR1, SIGUSR2, SIGALRM};
constexpr int JobControlSignals[] = {SIGTSTP, SIGCONT};

int resizePipe[2] = {-1, -1};
volatile sig_atomic_t armed = 0;
// The terminal was given back for a stop and is not taken again yet.
volatile sig_atomic_t givenBack = 0;
int terminalFd = -1;
termios normalModes;
termios programModes;
char giveBackBytes[512];
std::size_t giveBackLength = 0;
char takeBackBytes[512];
std::size_t takeBackLength = 0;

// The host's clean-ups for an ending signal.
void (*endingCleanups[4])() = {};
volatile sig_atomic_t endingCleanupCount = 0;

// A stack overflow leaves no stack to run the SIGSEGV handler on: it runs
// on this one.
alignas(16) char signalStack[64 * 1024];

void writeBytes(const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = write(terminalFd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void giveBackTerminal() {
  tcsetattr(terminalFd, TCSANOW, &normalModes);
  writeBytes(giveBackBytes, giveBackLength);
}

void takeBackTerminal() {
  tcsetattr(terminalFd, TCSANOW, &programModes);
  writeBytes(takeBackBytes, takeBackLength);
}

// The main loop paints the screen whole when it finds a byte in the pipe.
void wakeForRepaint() {
  if (resizePipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(resizePipe[1], "w", 1);
  }
}

void onResize(int) {
  int saved = errno;
  wakeForRepaint();
  errno = saved;
}

// Lets `sig` take its default action now (end or stop the program).
void actAsDefault(int sig) {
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

void onEndingSignal(int sig) {
  for (sig_atomic_t i = 0; i < endingCleanupCount; ++i) endingCleanups[i]();
  if (armed) {
    armed = 0;
    // After a stop the terminal is already back in its normal mode.
    if (!givenBack) giveBackTerminal();
  }
  actAsDefault(sig);
}

void setHandler(int sig, void (*handler)(int));

void onStop(int sig) {
  int saved = errno;
  if (armed && !givenBack) {
    giveBackTerminal();
    givenBack = 1;
  }
  actAsDefault(sig);
  // Continued (or never stopped: a process group without a shell to come
  // back to is not stopped by SIGTSTP).
  setHandler(sig, onStop);
  if (armed && givenBack) {
    takeBackTerminal();
    givenBack = 0;
    wakeForRepaint();
  }
  errno = saved;
}

void onContinue(int) {
  int saved = errno;
  if (armed) {
    if (givenBack) {
      takeBackTerminal();
      givenBack = 0;
    } else {
      // Stopped without warning (SIGSTOP): whoever had the terminal
      // meanwhile may have changed its modes.
      tcsetattr(terminalFd, TCSANOW, &programModes);
    }
    wakeForRepaint();
  }
  errno = saved;
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: none of them runs inside another.
  for (int s : EndingSignals) sigaddset(&sa.sa_mask, s);
  for (int s : JobControlSignals) sigaddset(&sa.sa_mask, s);
  if (handler == onResize || handler == onStop || handler == onContinue) sa.sa_flags |= SA_RESTART;
  if (handler == onEndingSignal) sa.sa_flags |= SA_ONSTACK;
  sigaction(sig, &sa, nullptr);
}

void copyBytes(const std::string& from, char* to, std::size_t size, std::size_t& length) {
  length = std::min(from.size(), size);
  std::memcpy(to, from.data(), length);
}

}  // namespace

void install() {
  if (resizePipe[0] < 0 && pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw FatalError(std::string("cannot make the window-change pipe: ") + std::strerror(errno));
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = sizeof signalStack;
  sigaltstack(&stack, nullptr);
  setHandler(SIGWINCH, onResize);
  for (int s : EndingSignals) setHandler(s, onEndingSignal);
  setHandler(SIGTSTP, onStop);
  setHandler(SIGCONT, onContinue);
  setHandler(SIGPIPE, SIG_IGN);
  ignoreFileSizeLimitSignal();
}

void addEndingCleanup(void (*cleanup)()) {
  for (sig_atomic_t i = 0; i < endingCleanupCount; ++i)
    if (endingCleanups[i] == cleanup) return;
  if (endingCleanupCount == static_cast<sig_atomic_t>(std::size(endingCleanups)))
    throw FatalError("too many clean-ups for ending signals");
  endingCleanups[endingCleanupCount] = cleanup;
  endingCleanupCount = endingCleanupCount + 1;
}

void ignoreFileSizeLimitSignal() {
  // A write beyond a file-size limit then fails with EFBIG, which the save
  // and printing report, instead of ending the program.
  setHandler(SIGXFSZ, SIG_IGN);
}

void arm(const TerminalModes& modes) {
  armed = 0;
  givenBack = 0;
  terminalFd = modes.fd;
  normalModes = modes.normal;
  programModes = modes.program;
  copyBytes(modes.giveBack, giveBackBytes, sizeof giveBackBytes, giveBackLength);
  copyBytes(modes.takeBack, takeBackBytes, sizeof takeBackBytes, takeBackLength);
  armed = 1;
}

void disarm() {
  armed = 0;
}

void uninstall() {
  armed = 0;
  setHandler(SIGWINCH, SIG_DFL);
  for (int s : EndingSignals) setHandler(s, SIG_DFL);
  for (int s : JobControlSignals) setHandler(s, SIG_DFL);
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
