// Signals while the program has the terminal: a window change wakes the
// main loop through a pipe; a signal that ends the program (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT) first puts the terminal back in its normal mode, then
// ends the program as that signal would have; a save it cuts short leaves no
// new file behind. SIGPIPE is ignored so that a printer command that goes
// away gives a failure, not the end, and SIGXFSZ so that a file-size limit
// gives a full disk.
#pragma once
#include <termios.h>

#include <string>

namespace quillory::terminal_signals {

// Installs the handlers (before curses starts, so that curses keeps out).
void install();
// From now on an ending signal restores `normal` on `fd` and writes `reset`
// (the terminal's strings that undo the program's modes).
void arm(int fd, const termios& normal, const std::string& reset);
// Ignores SIGXFSZ (part of install; also for programs without a terminal).
void ignoreFileSizeLimitSignal();
// The terminal is back in its normal mode: ending signals just end.
void disarm();
// Every signal back to its default handling (before exec and at the end).
void uninstall();

// The descriptor that becomes readable when the window changed size.
int resizeFd();
// Empties the pipe; tells whether a window change came since the last call.
bool takeResize();

}  // namespace quillory::terminal_signals
