// Scripted keys for tests.
#include "platform/testing/test_keyboard.h"

#include <map>
#include <string>

namespace quillory {

// Walks the script once and turns each plain character or brace name into one item, while the
// group markers make none and only set the state for the items after them. An unclosed brace, an
// unknown name or a misplaced group marker throws std::invalid_argument, so a typing mistake in a
// test does not pass as keys.
std::vector<ScriptItem> parseKeyScript(std::string_view script) {
  namespace sc = scancodes;
  // std::less<> lets the map be searched with a string_view, without building a std::string for
  // each lookup.
  static const std::map<std::string, std::optional<Key>, std::less<>> named = {
      {"Enter", Key::character(keys::Enter)},
      {"Esc", Key::character(keys::Esc)},
      {"BS", Key::character(keys::Backspace)},
      {"Tab", Key::character(keys::Tab)},
      {"Space", Key::character(keys::Space)},
      {"AltH", Key::scan(sc::AltH)},
      {"Home", Key::scan(sc::Home)},
      {"End", Key::scan(sc::End)},
      {"Ins", Key::scan(sc::Ins)},
      {"Del", Key::scan(sc::Del)},
      {"Up", Key::scan(sc::Up)},
      {"Down", Key::scan(sc::Down)},
      {"Left", Key::scan(sc::Left)},
      {"Right", Key::scan(sc::Right)},
      {"PgUp", Key::scan(sc::PgUp)},
      {"PgDn", Key::scan(sc::PgDn)},
      {"F1", Key::scan(sc::F1)},
      {"F2", Key::scan(sc::F2)},
      {"F3", Key::scan(sc::F3)},
      {"F4", Key::scan(sc::F4)},
      {"F5", Key::scan(sc::F5)},
      {"F6", Key::scan(sc::F6)},
      {"F7", Key::scan(sc::F7)},
      {"F8", Key::scan(sc::F8)},
      {"F9", Key::scan(sc::F9)},
      {"F10", Key::scan(sc::F10)},
      {"F11", Key::scan(sc::F11)},
      {"F12", Key::scan(sc::F12)},
      {"ShiftTab", Key::scan(sc::ShiftTab)},
      {"CtrlHome", Key::scan(sc::CtrlHome)},
      {"CtrlEnd", Key::scan(sc::CtrlEnd)},
      {"CtrlIns", Key::scan(sc::CtrlIns)},
      {"CtrlDel", Key::scan(sc::CtrlDel)},
      {"CtrlLeft", Key::scan(sc::CtrlLeft)},
      {"CtrlRight", Key::scan(sc::CtrlRight)},
      {"CtrlUp", Key::scan(sc::CtrlUp)},
      {"CtrlDown", Key::scan(sc::CtrlDown)},
      {"none", std::nullopt}};
  std::vector<ScriptItem> out;
  // Inside {read} or {paste}: whether an item of the group came already.
  std::optional<bool> group;
  bool pasting = false;
  // The first item of a group gets withPrevious false and sets `group` to true, so the later ones
  // get true: {read}ab{/read} marks only "b" as arriving with the item before it.
  auto add = [&](std::optional<Key> k) {
    out.push_back(ScriptItem{k, pasting, group.value_or(false)});
    if (group) group = true;
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    // Tested ahead of the names, or {{ would be taken as the start of one.
    if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      add(Key::character('{'));
      ++i;
      continue;
    }
    if (c != '{') {
      add(Key::character(static_cast<std::uint8_t>(c)));
      continue;
    }
    std::size_t close = script.find('}', i);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
    std::string_view name = script.substr(i + 1, close - i - 1);
    // Leaves `i` on the closing brace, which the loop's own step then passes.
    i = close;
    if (name == "read" || name == "paste") {
      if (group) throw std::invalid_argument("{" + std::string(name) + "} inside another group");
      group = false;
      pasting = name == "paste";
    } else if (name == "/read" || name == "/paste") {
      // {/paste} ends only {paste}, and {/read} only {read}.
      if (!group || pasting != (name == "/paste"))
        throw std::invalid_argument("{" + std::string(name) + "} without its start");
      group.reset();
      pasting = false;
    } else if (name.substr(0, 2) == "c:") {
      // std::stoi throws when no number follows; {c:65} gives "A".
      add(Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
    } else if (name.substr(0, 2) == "s:") {
      add(Key::scan(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
    } else if (name.size() == 4 && name.substr(0, 3) == "Alt" && sc::altKeyOf(name[3])) {
      add(Key::scan(*sc::altKeyOf(name[3])));  // {AltA}, {Alt1}
    } else {
      auto it = named.find(name);
      if (it == named.end()) throw std::invalid_argument("unknown key {" + std::string(name) + "}");
      add(it->second);
    }
  }
  if (group) throw std::invalid_argument("key script ends inside a group");
  return out;
}

// Items that arrive together share one arrival number: on a new keyboard a{read}bc{/read} gives 1,
// 2, 2. The whole script is parsed before anything is queued, so a bad script adds no keys.
void TestKeyboard::type(std::string_view script) {
  for (const ScriptItem& item : parseKeyScript(script)) {
    if (!item.withPrevious) ++arrivals_;
    if (item.key)
      script_.push_back(KeyInput{*item.key, item.pasted, arrivals_});
    else
      script_.push_back(std::nullopt);
  }
}

// A {none} item answers like an empty script but is used up by this look, so the next look finds
// the key behind it.
std::optional<KeyInput> TestKeyboard::takeInput() {
  if (script_.empty()) return std::nullopt;
  auto k = script_.front();
  script_.pop_front();
  return k;
}

// Drops {none} items, since they stand only for looks that do not wait.
KeyInput TestKeyboard::waitInput() {
  while (!script_.empty()) {
    auto k = script_.front();
    script_.pop_front();
    if (k) return *k;
  }
  throw ScriptEnded();
}

}  // namespace quillory
