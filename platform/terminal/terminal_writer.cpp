// Reading the terminfo entry, the raw modes, the window size and writing.
#include "platform/terminal/terminal_writer.h"

#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quillory::terminal_writer {
namespace {

bool loaded = false;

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

// A capability with one number, such as cuf or hpa; none when absent. Each
// number is formatted once: the renderer asks for the same moves again and
// again.
std::function<std::string(int)> withNumber(const char* name) {
  std::string format = capability(name);
  if (format.empty()) return {};
  auto known = std::make_shared<std::vector<std::optional<std::string>>>(256);
  return [format, known](int n) {
    if (n >= 0 && n < static_cast<int>(known->size()) && (*known)[n]) return *(*known)[n];
    const char* s = tiparm(format.c_str(), n);
    std::string out = s ? withoutPadding(s) : std::string();
    if (n >= 0 && n < static_cast<int>(known->size())) (*known)[n] = out;
    return out;
  };
}

// Colour numbers in the order of setaf (red 1, blue 4) in the order of the
// older setf and setb controls (blue 1, red 4).
int setfOrder(int colour) {
  constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[colour & 7] + (colour & 8);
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
  TerminalCapabilities caps;
  auto flag = [](const char* name) { return tigetflag(name) > 0; };
  caps.backColourErase = flag("bce");
  caps.autoMargins = flag("am");
  caps.eatNewlineGlitch = flag("xenl");
  caps.moveInStandout = flag("msgr");
  caps.clear = capability("clear");
  caps.resetAttributes = capability("sgr0");
  caps.originalColours = capability("op");
  caps.bold = capability("bold");
  caps.reverse = capability("rev");
  caps.enterAcs = capability("smacs");
  caps.exitAcs = capability("rmacs");
  caps.hideCursor = capability("civis");
  caps.showCursor = capability("cnorm");
  caps.carriageReturn = capability("cr");
  caps.home = capability("home");
  caps.left1 = capability("cub1");
  caps.right1 = capability("cuf1");
  caps.up1 = capability("cuu1");
  caps.down1 = capability("cud1");
  std::string cup = capability("cup");
  if (!cup.empty()) {
    auto known = std::make_shared<std::unordered_map<int, std::string>>();
    caps.moveTo = [cup, known](int row, int col) {
      const int key = row * 4096 + col;
      if (auto it = known->find(key); it != known->end()) return it->second;
      const char* s = tiparm(cup.c_str(), row, col);
      return known->emplace(key, s ? withoutPadding(s) : std::string()).first->second;
    };
  }
  caps.column = withNumber("hpa");
  caps.row = withNumber("vpa");
  caps.left = withNumber("cub");
  caps.right = withNumber("cuf");
  caps.up = withNumber("cuu");
  caps.down = withNumber("cud");
  caps.eraseChars = withNumber("ech");
  caps.eraseLine = capability("el");

  const std::string acsc = capability("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    auto letter = static_cast<unsigned char>(acsc[i]);
    if (letter < caps.acs.size()) caps.acs[letter] = acsc[i + 1];
  }

  const int colours = tigetnum("colors");
  auto foreground = withNumber("setaf"), background = withNumber("setab");
  bool oldOrder = false;
  if (!foreground || !background) {
    foreground = withNumber("setf");
    background = withNumber("setb");
    oldOrder = true;
  }
  if (colours >= 8 && foreground && background) {
    caps.colours = colours;
    const int count = colours >= 16 ? 16 : 8;
    for (int c = 0; c < count; ++c) {
      caps.foreground[c] = foreground(oldOrder ? setfOrder(c) : c);
      caps.background[c] = background(oldOrder ? setfOrder(c) : c);
    }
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
