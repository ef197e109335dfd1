// The thin part over the real terminal: the terminfo entry of TERM read
// once (libtinfo) into plain capabilities, the raw modes, the window size,
// and writing bytes whole.
#pragma once
#include <termios.h>

#include <string>
#include <string_view>

#include "platform/terminal/terminal_render.h"

namespace quillory::terminal_writer {

// Reads the terminfo entry of TERM for the terminal on `fd`, once; false
// when terminfo does not know the terminal type.
bool loadTerminfo(int fd);
// A string capability of the loaded entry without its padding marks
// ("$<5>"), or "" when the terminal lacks it.
std::string capability(const char* name);
// Everything the frame renderer uses, from the loaded entry.
TerminalCapabilities capabilities();

// The modes of a program that reads every byte as typed and places every
// byte it writes itself: no line editing, echo, signals from keys, flow
// control or CR and NL translation.
termios rawModes(const termios& normal);
// The window size of the terminal on `fd`, or the terminfo entry's.
void windowSize(int fd, int& rows, int& cols);
// Writes all of `bytes` (retrying after signals); gives up on an error.
void writeAll(int fd, std::string_view bytes);

}  // namespace quillory::terminal_writer
