// The terminfo capabilities of the keys the programs use, with their PC keys.
#include "platform/terminal/terminfo_keys.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <optional>
#include <string>

namespace quillory {
namespace {

namespace sc = scancodes;

struct Capability {
  const char* name;
  Key key;
};

constexpr Capability Capabilities[] = {
    {"khome", Key::scan(sc::Home)},
    {"kend", Key::scan(sc::End)},
    {"kich1", Key::scan(sc::Ins)},
    {"kdch1", Key::scan(sc::Del)},
    {"kcuu1", Key::scan(sc::Up)},
    {"kcud1", Key::scan(sc::Down)},
    {"kcub1", Key::scan(sc::Left)},
    {"kcuf1", Key::scan(sc::Right)},
    {"kpp", Key::scan(sc::PgUp)},
    {"knp", Key::scan(sc::PgDn)},
    {"kf1", Key::scan(sc::F1)},
    {"kf2", Key::scan(sc::F2)},
    {"kf3", Key::scan(sc::F3)},
    {"kf4", Key::scan(sc::F4)},
    {"kf5", Key::scan(sc::F5)},
    {"kf6", Key::scan(sc::F6)},
    {"kf7", Key::scan(sc::F7)},
    {"kf8", Key::scan(sc::F8)},
    {"kf9", Key::scan(sc::F9)},
    {"kf10", Key::scan(sc::F10)},
    {"kf11", Key::scan(sc::F11)},
    {"kf12", Key::scan(sc::F12)},
    {"kcbt", Key::scan(sc::ShiftTab)},
    {"kent", Key::character(keys::Enter)},
    {"kbs", Key::character(keys::Backspace)},
    // Shift with the cursor and editing keys is the plain key, as on the PC.
    {"kHOM", Key::scan(sc::Home)},
    {"kEND", Key::scan(sc::End)},
    {"kIC", Key::scan(sc::Ins)},
    {"kDC", Key::scan(sc::Del)},
    {"kLFT", Key::scan(sc::Left)},
    {"kRIT", Key::scan(sc::Right)},
    {"kri", Key::scan(sc::Up)},
    {"kind", Key::scan(sc::Down)},
    {"kPRV", Key::scan(sc::PgUp)},
    {"kNXT", Key::scan(sc::PgDn)},
};

// The keys that ncurses' extended names give with a modifier, as xterm
// counts it in the name's number: 2 Shift, 3 Alt, 4 Shift-Alt, 5 Ctrl,
// 6 Shift-Ctrl, 7 Alt-Ctrl (Alt wins over Ctrl and Ctrl over Shift, as on
// the PC). The numbered function keys beyond kf12 are left out: terminals
// count them differently (xterm's F13 is Shift-F1, rxvt's Shift-F3), and
// the decoder knows each one's own form.
struct ModifiedCapability {
  const char* name;  // without the number
  std::uint8_t plain, ctrl, alt;
};

constexpr ModifiedCapability ModifiedCapabilities[] = {
    {"kUP", sc::Up, sc::CtrlUp, sc::AltUp},        {"kDN", sc::Down, sc::CtrlDown, sc::AltDown},
    {"kLFT", sc::Left, sc::CtrlLeft, sc::AltLeft}, {"kRIT", sc::Right, sc::CtrlRight, sc::AltRight},
    {"kHOM", sc::Home, sc::CtrlHome, sc::AltHome}, {"kEND", sc::End, sc::CtrlEnd, sc::AltEnd},
    {"kPRV", sc::PgUp, sc::CtrlPgUp, sc::AltPgUp}, {"kNXT", sc::PgDn, sc::CtrlPgDn, sc::AltPgDn},
    {"kIC", sc::Ins, sc::CtrlIns, sc::AltIns},     {"kDC", sc::Del, sc::CtrlDel, sc::AltDel},
};

std::optional<std::string> stringCapability(const std::string& name) {
  const char* value = tigetstr(name.c_str());
  if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0')
    return std::nullopt;
  return std::string(value);
}

// Whether the common forms read `bytes` as the plain key `plain`.
bool isPlainKeyForm(const std::string& bytes, std::uint8_t plain) {
  KeyDecoder decoder;
  decoder.feed(bytes, 0);
  decoder.expire(decoder.deadline().value_or(0));
  auto key = decoder.take();
  return key == Key::scan(plain) && !decoder.hasKey();
}

void addEntry(std::vector<KeySequence>& out, const std::string& bytes, Key key) {
  bool backspace = key == Key::character(keys::Backspace);
  if (bytes.size() == 1 && !backspace) return;
  if (bytes.size() > 1 && bytes[0] != '\x1b') return;
  out.push_back({bytes, key});
}

}  // namespace

std::vector<KeySequence> terminfoKeySequences() {
  std::vector<KeySequence> out;
  for (const Capability& cap : Capabilities)
    if (auto bytes = stringCapability(cap.name)) addEntry(out, *bytes, cap.key);
  for (const ModifiedCapability& cap : ModifiedCapabilities) {
    for (int modifier = 2; modifier <= 7; ++modifier) {
      const bool alt = modifier == 3 || modifier == 4 || modifier == 7;
      const bool ctrl = modifier >= 5;
      const std::uint8_t code = alt ? cap.alt : ctrl ? cap.ctrl : cap.plain;
      auto bytes = stringCapability(cap.name + std::to_string(modifier));
      // Some entries give a modified key the bytes that the plain key sends
      // in the terminal's other cursor mode (rxvt's Ctrl-Shift-Down is
      // ESC O B); those stay the plain key.
      if (bytes && !isPlainKeyForm(*bytes, cap.plain)) addEntry(out, *bytes, Key::scan(code));
    }
  }
  return out;
}

}  // namespace quillory
