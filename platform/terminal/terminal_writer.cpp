// Reading the terminfo entry, the raw modes, the window size and writing.
#include "platform/terminal/terminal_writer.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace quillory::terminal_writer {
namespace {

bool loaded = false;

std::string withoutPadding(const char* s);

// A string field of the loaded entry, "" when the terminal lacks it.
std::string present(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(s);
}

std::string withoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* close = std::strchr(p, '>')) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// A control with one number, such as cuf or hpa; none when absent. Each
// number is formatted once: the renderer asks for the same moves again and
// again.
std::function<std::string(int)> withNumber(const std::string& format) {
  if (format.empty()) return {};
  auto known = std::make_shared<std::unordered_map<int, std::string>>();
  return [format, known](int n) {
    if (auto it = known->find(n); it != known->end()) return it->second;
    const char* s = tiparm(format.c_str(), n);
    return known->emplace(n, s ? withoutPadding(s) : std::string()).first->second;
  };
}

// Colour numbers in the order of setaf (red 1, blue 4) in the order of the
// older setf and setb controls (blue 1, red 4).
int setfOrder(int colour) {
  constexpr int Swap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Swap[colour & 7] + (colour & 8);
}

}  // namespace

bool loadTerminfo(int fd) {
  if (loaded) return true;
  int error = 0;
  loaded = setupterm(nullptr, fd, &error) == 0;  // OK
  return loaded;
}

std::string capability(const char* name) {
  if (!loaded) return {};
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(s);
}

TerminalCapabilities capabilities() {
  // The entry's fields by their terminfo variables (term.h), not by name:
  // a look-up by name searches the whole table of names each time.
  TerminalCapabilities caps;
  caps.backColourErase = back_color_erase;
  caps.autoMargins = auto_right_margin;
  caps.eatNewlineGlitch = eat_newline_glitch;
  caps.moveInStandout = move_standout_mode;
  caps.clear = present(clear_screen);
  caps.resetAttributes = present(exit_attribute_mode);
  caps.originalColours = present(orig_pair);
  caps.bold = present(enter_bold_mode);
  caps.reverse = present(enter_reverse_mode);
  caps.enterAcs = present(enter_alt_charset_mode);
  caps.exitAcs = present(exit_alt_charset_mode);
  caps.hideCursor = present(cursor_invisible);
  caps.showCursor = present(cursor_normal);
  caps.carriageReturn = present(carriage_return);
  caps.home = present(cursor_home);
  caps.left1 = present(cursor_left);
  caps.right1 = present(cursor_right);
  caps.up1 = present(cursor_up);
  caps.down1 = present(cursor_down);
  std::string cup = present(cursor_address);
  if (!cup.empty()) {
    auto known = std::make_shared<std::unordered_map<int, std::string>>();
    caps.moveTo = [cup, known](int row, int col) {
      const int key = row * 4096 + col;
      if (auto it = known->find(key); it != known->end()) return it->second;
      const char* s = tiparm(cup.c_str(), row, col);
      return known->emplace(key, s ? withoutPadding(s) : std::string()).first->second;
    };
  }
  caps.column = withNumber(present(column_address));
  caps.row = withNumber(present(row_address));
  caps.left = withNumber(present(parm_left_cursor));
  caps.right = withNumber(present(parm_right_cursor));
  caps.up = withNumber(present(parm_up_cursor));
  caps.down = withNumber(present(parm_down_cursor));
  caps.eraseChars = withNumber(present(erase_chars));
  caps.eraseLine = present(clr_eol);

  const std::string acsc = present(acs_chars);
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    auto letter = static_cast<unsigned char>(acsc[i]);
    if (letter < caps.acs.size()) caps.acs[letter] = acsc[i + 1];
  }

  const int colours = max_colors;
  auto foreground = withNumber(present(set_a_foreground));
  auto background = withNumber(present(set_a_background));
  if (!foreground || !background) {
    // The older controls number the colours in another order.
    auto oldForeground = withNumber(present(set_foreground));
    auto oldBackground = withNumber(present(set_background));
    if (oldForeground && oldBackground) {
      foreground = [oldForeground](int c) { return oldForeground(setfOrder(c)); };
      background = [oldBackground](int c) { return oldBackground(setfOrder(c)); };
    }
  }
  if (colours >= 8 && foreground && background) {
    caps.colours = colours;
    caps.foreground = foreground;
    caps.background = background;
  }
  return caps;
}

termios rawModes(const termios& normal) {
  termios raw = normal;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL | ONLRET);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void windowSize(int fd, int& rows, int& cols) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    return;
  }
  rows = loaded ? tigetnum("lines") : -1;
  cols = loaded ? tigetnum("cols") : -1;
  if (rows <= 0) rows = 24;
  if (cols <= 0) cols = 80;
}

void writeAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace quillory::terminal_writer
