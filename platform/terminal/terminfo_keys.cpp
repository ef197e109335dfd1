// The terminfo capabilities of the keys the programs use, with their PC keys.
#include "platform/terminal/terminfo_keys.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace quillory {
namespace {

struct Capability {
  const char* name;
  Key key;
};

constexpr Capability kCapabilities[] = {
    {"khome", Key::scan(scancodes::Home)},
    {"kend", Key::scan(scancodes::End)},
    {"kich1", Key::scan(scancodes::Ins)},
    {"kdch1", Key::scan(scancodes::Del)},
    {"kcuu1", Key::scan(scancodes::Up)},
    {"kcud1", Key::scan(scancodes::Down)},
    {"kcub1", Key::scan(scancodes::Left)},
    {"kcuf1", Key::scan(scancodes::Right)},
    {"kpp", Key::scan(73)},
    {"knp", Key::scan(81)},
    {"kf1", Key::scan(59)},
    {"kf2", Key::scan(60)},
    {"kf3", Key::scan(61)},
    {"kf4", Key::scan(62)},
    {"kf5", Key::scan(63)},
    {"kf6", Key::scan(64)},
    {"kf7", Key::scan(65)},
    {"kf8", Key::scan(66)},
    {"kf9", Key::scan(67)},
    {"kf10", Key::scan(68)},
    {"kf11", Key::scan(133)},
    {"kf12", Key::scan(134)},
    {"kcbt", Key::scan(15)},
    {"kent", Key::character(keys::Enter)},
    {"kbs", Key::character(keys::Backspace)},
};

}  // namespace

std::vector<KeySequence> terminfoKeySequences() {
  std::vector<KeySequence> out;
  for (const Capability& cap : kCapabilities) {
    const char* value = tigetstr(cap.name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') continue;
    std::string bytes(value);
    bool backspace = cap.key == Key::character(keys::Backspace);
    if (bytes.size() == 1 && !backspace) continue;
    if (bytes.size() > 1 && bytes[0] != '\x1b') continue;
    out.push_back({bytes, cap.key});
  }
  return out;
}

}  // namespace quillory
