// Taking the terminal over (raw mode, the alternate screen), reading and
// decoding typed bytes, the clock and its pauses, window changes, and
// handing the terminal back.
#include "platform/terminal/terminal_session.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/fatal_error.h"
#include "platform/terminal/screen_printout.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_writer.h"
#include "platform/terminal/terminfo_keys.h"
#include "platform/terminal/typed_ahead.h"

namespace quillory {
namespace {

using terminal_writer::capability;
using terminal_writer::writeAll;

// How often the display catches up while keys are looked for during long jobs.
constexpr std::int64_t RefreshEveryMs = 30;

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Bracketed paste, on and off: the terminal's own strings, or the common
// ones for a terminal that speaks ANSI (its cursor is placed with CSI) and
// whose entry does not name them; others have no paste brackets.
std::string pasteMode(const char* name, const char* common) {
  std::string own = capability(name);
  if (!own.empty()) return own;
  return capability("cup").starts_with("\x1b[") ? common : "";
}
std::string pasteOn() {
  return pasteMode("BE", "\x1b[?2004h");
}
std::string pasteOff() {
  return pasteMode("BD", "\x1b[?2004l");
}

// What a signal that ends the program writes: CAN cuts off any escape
// sequence that was half-way out, then colours, cursor, the terminal's
// paste mode and the normal screen come back.
std::string resetBytes() {
  return "\x18" + capability("sgr0") + capability("op") + capability("cnorm") + pasteOff() +
         capability("rmcup");
}

// The program's modes that the terminal's strings set, once it is on the
// alternate screen: the line-drawing set, and bracketed paste.
std::string programModeBytes() {
  return capability("enacs") + pasteOn();
}

// What the signal handlers need for the terminal on `fd` with these normal
// modes.
terminal_signals::TerminalModes signalModes(int fd, const termios& normal) {
  return {fd, normal, terminal_writer::rawModes(normal), resetBytes(),
          capability("smcup") + programModeBytes()};
}

}  // namespace

HandedInTerminal::HandedInTerminal() : handed_(typed_ahead::takeHandedOver()) {
  if (!handed_ || !handed_->normalModes) return;
  terminal_writer::loadTerminfo(STDOUT_FILENO);
  terminal_signals::install();
  terminal_signals::arm(signalModes(STDOUT_FILENO, *handed_->normalModes));
}

void HandedInTerminal::giveBack() {
  if (handed_ && handed_->normalModes) {
    terminal_signals::disarm();
    writeAll(STDOUT_FILENO, capability("sgr0") + capability("op") + capability("cnorm") +
                                pasteOff() + capability("rmcup"));
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &*handed_->normalModes);
    terminal_signals::uninstall();
  }
  handed_.reset();
}

std::optional<typed_ahead::HandedIn> HandedInTerminal::take() {
  return std::exchange(handed_, std::nullopt);
}

TerminalSession::TerminalSession(ScreenModel& screen, HandedInTerminal& handedIn, Clock& hostClock)
    : screen_(screen), hostClock_(hostClock), handedIn_(handedIn.take()) {
  terminal_signals::install();
  if (handedIn_ && handedIn_->normalModes) {
    // The program before this one left the terminal in the program's modes
    // on the alternate screen: it is ours as it stands.
    normalModes_ = *handedIn_->normalModes;
    modesFd_ = STDOUT_FILENO;
    running_ = true;
    terminal_signals::arm(signalModes(modesFd_, normalModes_));
  }
}

TerminalSession::~TerminalSession() {
  restore();
}

void TerminalSession::start() {
  if (running_ && display_) return;
  terminal_signals::install();
  const bool first = !display_;
  if (first) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
      throw FatalError("standard input and output must be a terminal");
    modesFd_ = STDOUT_FILENO;
    // A terminal handed over came with its normal modes.
    if (!running_ && tcgetattr(modesFd_, &normalModes_) != 0)
      throw FatalError(std::string("cannot read the terminal modes: ") + std::strerror(errno));
    const char* term = std::getenv("TERM");
    const std::string termName = term ? term : "";
    if (termName.empty())
      throw FatalError("TERM is not set: the terminal type is needed to draw the screen");
    if (!terminal_writer::loadTerminfo(STDOUT_FILENO))
      throw FatalError("cannot use the terminal type '" + termName + "'");
    caps_ = terminal_writer::capabilities();
    if (!caps_.moveTo)
      throw FatalError("the terminal type '" + termName +
                       "' cannot place the cursor on the screen");

    KeyDecoder::Options options;
    options.sequences = terminfoKeySequences();
    options.utf8 = localeIsUtf8();
    options.escapeTimeoutMs = escapeTimeoutOf(std::getenv("ESCDELAY"));
    decoder_ = KeyDecoder(std::move(options));
    display_ = std::make_unique<TerminalDisplay>(screen_, caps_, glyphs_);
    if (handedIn_) decoder_.resume(handedIn_->backlog, nowMs());
    handedIn_.reset();
  }
  takeOver();
  takeWindowSize();
  // Back after restore(): the screen comes back as it was.
  if (!first) refresh();
}

void TerminalSession::takeOver() {
  const termios raw = terminal_writer::rawModes(normalModes_);
  if (tcsetattr(modesFd_, TCSADRAIN, &raw) != 0)
    throw FatalError(std::string("cannot set the terminal modes: ") + std::strerror(errno));
  // A terminal handed over is on the alternate screen already: entering it
  // again would lose where the shell's cursor was.
  const bool onAlternateScreen = running_;
  running_ = true;
  terminal_signals::arm(signalModes(modesFd_, normalModes_));
  writeAll(STDOUT_FILENO,
           (onAlternateScreen ? std::string() : capability("smcup")) + programModeBytes());
}

void TerminalSession::restore() {
  if (running_) {
    terminal_signals::disarm();
    writeAll(STDOUT_FILENO, capability("sgr0") + capability("op") + capability("cnorm") +
                                pasteOff() + leavingScreen());
    tcsetattr(modesFd_, TCSADRAIN, &normalModes_);
    running_ = false;
  }
  typed_ahead::withdraw();  // no exec follows now
  terminal_signals::uninstall();
  std::fflush(stdout);
}

std::string TerminalSession::leavingScreen() const {
  const std::string normalScreen = capability("rmcup");
  // Without a screen of its own to leave, the shell goes on below ours.
  if (normalScreen.empty() && caps_.moveTo) return caps_.moveTo(ScreenModel::Rows - 1, 0) + "\r\n";
  return normalScreen;
}

void TerminalSession::handOver(NextProgram next) {
  // The last screen (the leaving box) stands while the next program starts.
  if (running_ && display_) refresh();
  if (next == NextProgram::Other) {
    // It finds the terminal as a shell leaves it. The keys typed ahead were
    // meant for the suite: those read go no further, the rest are dropped.
    restoreLeavingScreen();
    tcflush(STDIN_FILENO, TCIFLUSH);
    return;
  }
  // One of the suite takes the terminal over as it stands; the signal
  // handlers give it back until the exec. A session that never took the
  // terminal over passes on what it was given.
  typed_ahead::HandedIn handed;
  if (display_)
    handed.backlog = decoder_.backlog();
  else if (handedIn_)
    handed.backlog = handedIn_->backlog;
  if (running_) handed.normalModes = normalModes_;
  typed_ahead::handOver(handed);
  std::fflush(stdout);
}

void TerminalSession::restoreLeavingScreen() {
  restore();
  PrintoutControls controls;
  if (isatty(STDOUT_FILENO) && terminal_writer::loadTerminfo(STDOUT_FILENO)) {
    const TerminalCapabilities caps = display_ ? caps_ : terminal_writer::capabilities();
    if (caps.moveTo && !caps.clear.empty()) {
      controls.clear = caps.clear;
      controls.moveTo = caps.moveTo;
    }
  }
  writeAll(STDOUT_FILENO, screenPrintout(screen_, glyphs_, controls));
}

std::int64_t TerminalSession::nowMs() {
  return hostClock_.nowMs();
}

void TerminalSession::pause(std::int64_t ms) {
  start();
  refresh();
  const std::int64_t end = nowMs() + ms;
  for (std::int64_t left = ms; left > 0; left = end - nowMs()) {
    int wait = static_cast<int>(std::min<std::int64_t>(left, 60'000));
    int decoderWait = keyDueInMs();
    if (decoderWait >= 0 && decoderWait < wait) wait = decoderWait;
    readInput(wait);
  }
}

void TerminalSession::refresh() {
  writeAll(STDOUT_FILENO, display_->show());
  lastRefreshMs_ = nowMs();
}

void TerminalSession::refreshNowAndThen() {
  if (nowMs() - lastRefreshMs_ >= RefreshEveryMs) refresh();
}

int TerminalSession::keyDueInMs() {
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
  // The bytes came when poll() saw them: the time-out of a sequence they
  // leave unfinished runs from then.
  const std::int64_t now = nowMs();
  if (fds[1].revents & POLLIN) takeResize();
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
  // Only now, with what was waiting read, can a lone Esc be taken for Esc:
  // a program busy past the time-out finds the rest of the key waiting.
  decoder_.expire(now);
  return also.fd >= 0 && fds[2].revents != 0;
}

void TerminalSession::takeResize() {
  if (!terminal_signals::takeResize()) return;
  takeWindowSize();
  refresh();
}

void TerminalSession::takeWindowSize() {
  int rows = 0, cols = 0;
  terminal_writer::windowSize(STDOUT_FILENO, rows, cols);
  display_->resized(rows, cols);
}

}  // namespace quillory
