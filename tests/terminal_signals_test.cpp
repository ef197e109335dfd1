// The signal handlers in a child process whose "terminal" is a pipe: the
// bytes that give the terminal back come out before a signal ends the
// program as it would have without them, also after a stack overflow; a
// stop gives the terminal back and the continue takes it again and has the
// screen painted whole, in that order.
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace quillory {
namespace {

namespace ts = terminal_signals;

constexpr const char* GiveBack = "<back>";
constexpr const char* TakeBack = "<take>";
constexpr const char* Painted = "<paint>";

struct Child {
  pid_t pid = -1;
  int from = -1;  // what the child writes to its terminal

  // All the child writes until it ends, and how it ends.
  std::string readToEnd() {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(from, buf, sizeof buf)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // What the child has written by the time it stops.
  std::string readUntilStopped() {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    // The child keeps its end open: read what is there, without waiting.
    const int flags = fcntl(from, F_GETFL);
    fcntl(from, F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(from, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    fcntl(from, F_SETFL, flags);
    return out;
  }
  // The signal that ended the child, 0 when it exited.
  int endingSignal() {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
};

// Writes `text` where the give-back bytes go.
void say(int fd, const char* text) {
  [[maybe_unused]] ssize_t n = write(fd, text, std::char_traits<char>::length(text));
}

// Runs `body` in a child in a process group of its own (so that a stop
// stops it), with the handlers installed and armed for the pipe as its
// terminal. A child whose body returns says whether a repaint was asked
// for and exits with status 0.
Child startArmed(const std::function<void(int)>& body, bool armed = true) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setpgid(0, 0);
    ts::install();
    if (armed) {
      ts::TerminalModes modes;
      modes.fd = fds[1];
      modes.giveBack = GiveBack;
      modes.takeBack = TakeBack;
      ts::arm(modes);
    }
    body(fds[1]);
    if (ts::takeResize()) say(fds[1], Painted);
    _exit(0);
  }
  close(fds[1]);
  return Child{pid, fds[0]};
}

// Recurses until the stack runs out, long before the end it has.
int overflow(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == std::numeric_limits<int>::max()) return 0;
  return overflow(depth + 1) + frame[0];
}

TEST(TerminalSignals, AnEndingSignalGivesTheTerminalBackThenEndsAsItWould) {
  struct Case {
    const char* what;
    int sig;
    std::function<void(int)> body;
  };
  auto raising = [](int sig) { return [sig](int) { raise(sig); }; };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, raising(SIGTERM)},
      {"SIGHUP", SIGHUP, raising(SIGHUP)},
      {"SIGINT", SIGINT, raising(SIGINT)},
      {"SIGQUIT", SIGQUIT, raising(SIGQUIT)},
      {"SIGSEGV", SIGSEGV, raising(SIGSEGV)},
      {"abort()", SIGABRT, [](int) { std::abort(); }},
      {"SIGBUS", SIGBUS, raising(SIGBUS)},
      {"SIGFPE", SIGFPE, raising(SIGFPE)},
      {"SIGILL", SIGILL, raising(SIGILL)},
      {"SIGUSR1", SIGUSR1, raising(SIGUSR1)},
      {"SIGUSR2", SIGUSR2, raising(SIGUSR2)},
      {"SIGALRM", SIGALRM, raising(SIGALRM)},
      {"a stack overflow", SIGSEGV, [](int) { overflow(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = startArmed(c.body);
    EXPECT_EQ(child.readToEnd(), GiveBack);
    EXPECT_EQ(child.endingSignal(), c.sig);
  }
}

TEST(TerminalSignals, DisarmedTheyJustEnd) {
  Child child = startArmed([](int) { raise(SIGUSR1); }, false);
  EXPECT_EQ(child.readToEnd(), "");
  EXPECT_EQ(child.endingSignal(), SIGUSR1);
}

TEST(TerminalSignals, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  Child child = startArmed([](int fd) {
    raise(SIGTSTP);
    say(fd, "<on>");
  });
  EXPECT_EQ(child.readUntilStopped(), GiveBack);
  kill(child.pid, SIGCONT);
  EXPECT_EQ(child.readToEnd(), std::string(TakeBack) + "<on>" + Painted);
  EXPECT_EQ(child.endingSignal(), 0);
}

TEST(TerminalSignals, AStopWithoutWarningIsPaintedOverOnTheContinue) {
  // SIGSTOP cannot be caught: the terminal stays as it is (on the alternate
  // screen), and only the program's modes are set again.
  Child child = startArmed([](int fd) {
    raise(SIGSTOP);
    say(fd, "<on>");
  });
  EXPECT_EQ(child.readUntilStopped(), "");
  kill(child.pid, SIGCONT);
  EXPECT_EQ(child.readToEnd(), std::string("<on>") + Painted);
  EXPECT_EQ(child.endingSignal(), 0);
}

TEST(TerminalSignals, DisarmedAStopJustStops) {
  Child child = startArmed(
      [](int fd) {
        raise(SIGTSTP);
        say(fd, "<on>");
      },
      false);
  EXPECT_EQ(child.readUntilStopped(), "");
  kill(child.pid, SIGCONT);
  EXPECT_EQ(child.readToEnd(), "<on>");
  EXPECT_EQ(child.endingSignal(), 0);
}

TEST(TerminalSignals, AnEndingSignalWhileStoppedActsOnceTheProgramGoesOn) {
  Child child = startArmed([](int) { raise(SIGTSTP); });
  EXPECT_EQ(child.readUntilStopped(), GiveBack);
  // Sent while stopped: it acts once the program goes on.
  kill(child.pid, SIGTERM);
  kill(child.pid, SIGCONT);
  const std::string rest = child.readToEnd();
  EXPECT_EQ(child.endingSignal(), SIGTERM);
  // Taken again on the continue, then given back by the ending signal.
  EXPECT_EQ(rest, std::string(TakeBack) + GiveBack);
}

}  // namespace
}  // namespace quillory
