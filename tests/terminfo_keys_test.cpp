// The terminal's own key table as terminfo gives it for the terminal types
// this machine knows: the keys with Shift, Ctrl and Alt come out as the
// PC's own keys, and no entry reads bytes differently from the common forms.
#include "platform/terminal/terminfo_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: term.h defines a macro for every capability name.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace quillory {
namespace {

namespace pc = scancodes;

// The key table of terminal type `name`, or nothing when terminfo lacks it.
std::optional<std::vector<KeySequence>> tableOf(const char* name) {
  int error = 0;
  TERMINAL* before = cur_term;
  if (setupterm(name, -1, &error) != OK) return std::nullopt;
  auto table = terminfoKeySequences();
  TERMINAL* loaded = set_curterm(before);
  del_curterm(loaded);
  return table;
}

std::optional<Key> keyFor(const std::vector<KeySequence>& table, const std::string& bytes) {
  for (const KeySequence& s : table)
    if (s.bytes == bytes) return s.key;
  return std::nullopt;
}

// The keys the common forms alone make of `bytes`.
std::vector<Key> commonForms(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes, 0);
  d.expire(1000);
  std::vector<Key> out;
  while (auto k = d.take()) out.push_back(*k);
  return out;
}

TEST(TerminfoKeys, ModifiedKeysOfXterm) {
  auto table = tableOf("xterm-256color");
  if (!table) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  struct Case {
    const char* bytes;
    std::uint8_t scan;
  };
  for (auto c : {Case{"\x1b[1;5F", pc::CtrlEnd}, Case{"\x1b[1;5H", pc::CtrlHome},
                 Case{"\x1b[3;5~", pc::CtrlDel}, Case{"\x1b[2;5~", pc::CtrlIns},
                 Case{"\x1b[1;2F", pc::End}, Case{"\x1b[1;2D", pc::Left}, Case{"\x1b[1;2A", pc::Up},
                 Case{"\x1b[1;3D", pc::AltLeft}, Case{"\x1b[1;6F", pc::CtrlEnd},
                 Case{"\x1b[1;7F", pc::AltEnd}, Case{"\x1b[6;5~", pc::CtrlPgDn}}) {
    EXPECT_EQ(keyFor(*table, c.bytes), Key::scan(c.scan)) << c.bytes + 1;
  }
}

TEST(TerminfoKeys, RxvtCtrlShiftDownIsNotGivenThePlainDownOfTheOtherCursorMode) {
  auto table = tableOf("rxvt");
  if (!table) GTEST_SKIP() << "no terminfo entry for rxvt";
  EXPECT_EQ(keyFor(*table, "\x1bOb"), Key::scan(pc::CtrlDown));
  EXPECT_EQ(keyFor(*table, "\x1bOB"), std::nullopt);
  EXPECT_EQ(keyFor(*table, "\x1b[8$"), Key::scan(pc::End));
}

// Where the common forms know a terminal's bytes, its table agrees with them.
TEST(TerminfoKeys, EveryTableAgreesWithTheCommonForms) {
  for (const char* name : {"xterm-256color", "xterm", "tmux-256color", "screen-256color", "rxvt",
                           "rxvt-unicode", "linux", "vt220"}) {
    auto table = tableOf(name);
    if (!table) continue;
    for (const KeySequence& s : *table) {
      auto common = commonForms(s.bytes);
      if (common.size() == 1 && common[0].extended) {
        EXPECT_EQ(common[0], s.key) << name << " " << s.bytes.substr(1);
      }
    }
  }
}

}  // namespace
}  // namespace quillory
