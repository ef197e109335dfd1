// Signals while the program has the terminal: a window change wakes the
// main loop through a pipe; a signal that ends the program (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, and those of a fault or of no use to the program:
// SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGUSR1, SIGUSR2, SIGALRM) first
// puts the terminal back in its normal mode, then ends the program as that
// signal would have; the clean-ups the program's host added (a save cut
// short leaves no new file behind, a printer command ends) run first. A stack
// overflow is handled on a stack of its own. SIGTSTP (a shell's job control)
// gives the terminal back before the program stops, and SIGCONT takes it
// over again and has the screen painted whole. SIGPIPE is ignored so that a
// printer command that goes away gives a failure, not the end, and SIGXFSZ
// so that a file-size limit gives a full disk.
#pragma once
#include <termios.h>

#include <string>

namespace quillory::terminal_signals {

// What the handlers need to give the terminal back and take it again,
// ready before any signal comes (a handler can only write bytes and set
// modes).
struct TerminalModes {
  int fd = -1;
  termios normal{};      // the terminal's own modes
  termios program{};     // the program's modes (raw)
  std::string giveBack;  // undoes the program's modes and leaves the alternate screen
  std::string takeBack;  // the alternate screen and the program's modes again
};

// Installs the handlers (before curses starts, so that curses keeps out).
void install();
// What an ending signal does first, in the order added: a clean-up of the
// program's own (async-signal-safe). Added once, before install(); a
// handful at most.
void addEndingCleanup(void (*cleanup)());
// From now on an ending signal gives the terminal back as `modes` says,
// and SIGTSTP and SIGCONT give it back and take it again.
void arm(const TerminalModes& modes);
// Ignores SIGXFSZ (part of install; also for programs without a terminal).
void ignoreFileSizeLimitSignal();
// The terminal is back in its normal mode: ending signals just end, and
// SIGTSTP just stops.
void disarm();
// Every signal back to its default handling (before exec and at the end).
void uninstall();

// The descriptor that becomes readable when the screen must be painted
// again whole: the window changed size, or the program was continued after
// a stop.
int resizeFd();
// Empties the pipe; tells whether a window change or a continue came since
// the last call.
bool takeResize();

}  // namespace quillory::terminal_signals
