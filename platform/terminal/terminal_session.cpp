// Taking the terminal over with curses, reading and decoding typed bytes,
// the clock, pauses and tones, window changes, and handing the terminal back.
#include "platform/terminal/terminal_session.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/fatal_error.h"
#include "platform/terminal/screen_printout.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo_keys.h"

namespace quillory {
namespace {

// How long a lone Esc waits for the rest of a key sequence.
constexpr std::int64_t kEscapeTimeoutMs = 25;
// How often takeKey() lets the display catch up during long jobs.
constexpr std::int64_t kRefreshEveryMs = 30;

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string without its padding marks ("$<5>"), or "" when absent.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// What a signal that ends the program writes: CAN cuts off any escape
// sequence that curses was half-way through, then colours, cursor and the
// normal screen come back.
std::string resetBytes() {
  return "\x18" + capability("sgr0") + capability("op") + capability("cnorm") + capability("rmcup");
}

void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

TerminalSession::TerminalSession(ScreenModel& screen) : screen_(screen) {
  terminal_signals::install();
}

TerminalSession::~TerminalSession() {
  restore();
  if (curses_) delscreen(curses_);
}

void TerminalSession::start() {
  if (running_) return;
  terminal_signals::install();
  if (curses_) {
    // Back after restore(): curses picks up where it was.
    running_ = true;
    terminal_signals::arm(modesFd_, normalModes_, resetBytes());
    display_->resized();
    refresh();
    return;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw FatalError("standard input and output must be a terminal");
  modesFd_ = STDOUT_FILENO;
  if (tcgetattr(modesFd_, &normalModes_) != 0)
    throw FatalError(std::string("cannot read the terminal modes: ") + std::strerror(errno));
  const char* term = std::getenv("TERM");
  const std::string termName = term ? term : "";
  curses_ = newterm(nullptr, stdout, stdin);
  if (!curses_) throw FatalError("cannot use the terminal type '" + termName + "'");
  running_ = true;
  if (capability("cup").empty()) {
    restore();
    throw FatalError("the terminal type '" + termName + "' cannot place the cursor on the screen");
  }
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the key decoder reads the bytes itself
  typeahead(-1);          // never hold output back because keys are waiting
  if (has_colors()) start_color();
  terminal_signals::arm(modesFd_, normalModes_, resetBytes());

  KeyDecoder::Options options;
  options.sequences = terminfoKeySequences();
  options.utf8 = localeIsUtf8();
  options.escapeTimeoutMs = kEscapeTimeoutMs;
  decoder_ = KeyDecoder(std::move(options));
  display_ = std::make_unique<TerminalDisplay>(screen_, glyphs_);
}

void TerminalSession::restore() {
  if (running_) {
    terminal_signals::disarm();
    endwin();
    running_ = false;
  }
  terminal_signals::uninstall();
  std::fflush(stdout);
}

void TerminalSession::restoreLeavingScreen() {
  restore();
  PrintoutControls controls;
  if (isatty(STDOUT_FILENO)) {
    int error = 0;
    if (curses_ || setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
      std::string cup = capability("cup");
      controls.clear = capability("clear");
      if (!cup.empty() && !controls.clear.empty()) {
        controls.moveTo = [cup](int row, int col) {
          const char* s = tiparm(cup.c_str(), row, col);
          return std::string(s ? s : "");
        };
      } else {
        controls.clear.clear();
      }
    }
  }
  writeAll(screenPrintout(screen_, glyphs_, controls));
}

std::int64_t TerminalSession::nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::optional<Key> TerminalSession::takeKey() {
  start();
  readInput(0);
  refreshNowAndThen();
  return decoder_.take();
}

void TerminalSession::readTyped() {
  start();
  readInput(0);
}

std::optional<Key> TerminalSession::takeReadKey() {
  // A lone Esc whose time-out has run out is Esc now, without a later byte.
  decoder_.expire(nowMs());
  return decoder_.take();
}

bool TerminalSession::waitFor(int fd, short events, std::int64_t untilMs) {
  start();
  refresh();
  int wait = static_cast<int>(std::clamp<std::int64_t>(untilMs - nowMs(), 0, 60'000));
  int decoderWait = decoderWaitMs();
  if (decoderWait >= 0 && decoderWait < wait) wait = decoderWait;
  return readInput(wait, pollfd{fd, events, 0});
}

Key TerminalSession::waitKey() {
  start();
  for (;;) {
    if (auto k = decoder_.take()) {
      refreshNowAndThen();
      return *k;
    }
    refresh();
    readInput(decoderWaitMs());
  }
}

void TerminalSession::pause(std::int64_t ms) {
  start();
  refresh();
  const std::int64_t end = nowMs() + ms;
  for (std::int64_t left = ms; left > 0; left = end - nowMs()) {
    int wait = static_cast<int>(std::min<std::int64_t>(left, 60'000));
    int decoderWait = decoderWaitMs();
    if (decoderWait >= 0 && decoderWait < wait) wait = decoderWait;
    readInput(wait);
  }
}

void TerminalSession::sound(int, int ticks) {
  start();
  refresh();
  beep();
  pause(toneMilliseconds(ticks));
}

void TerminalSession::refresh() {
  display_->show();
  lastRefreshMs_ = nowMs();
}

void TerminalSession::refreshNowAndThen() {
  if (nowMs() - lastRefreshMs_ >= kRefreshEveryMs) refresh();
}

int TerminalSession::decoderWaitMs() {
  auto deadline = decoder_.deadline();
  if (!deadline) return -1;
  return static_cast<int>(std::clamp<std::int64_t>(*deadline - nowMs(), 0, 60'000));
}

bool TerminalSession::readInput(int timeoutMs, pollfd also) {
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::resizeFd(), POLLIN, 0}, also};
  int ready = ::poll(fds, also.fd >= 0 ? 3 : 2, timeoutMs);
  if (ready < 0) {
    if (errno != EINTR)
      throw FatalError(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
    takeResize();
    return false;
  }
  if (fds[1].revents & POLLIN) takeResize();
  const std::int64_t now = nowMs();
  decoder_.expire(now);
  if (fds[0].revents & POLLNVAL) throw FatalError("the keyboard input is closed");
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw FatalError("the terminal has gone away (no more keyboard input)");
    }
  }
  return also.fd >= 0 && fds[2].revents != 0;
}

void TerminalSession::takeResize() {
  if (!terminal_signals::takeResize()) return;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  display_->resized();
  refresh();
}

}  // namespace quillory
