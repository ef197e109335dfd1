// Scripted keys for tests.
#include "platform/testing/test_keyboard.h"

#include <map>
#include <string>

namespace quillory {

std::vector<std::optional<Key>> parseKeyScript(std::string_view script) {
  namespace sc = scancodes;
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
  std::vector<std::optional<Key>> out;
  for (std::size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '{' && i + 1 < script.size() && script[i + 1] == '{') {
      out.push_back(Key::character('{'));
      ++i;
      continue;
    }
    if (c != '{') {
      out.push_back(Key::character(static_cast<std::uint8_t>(c)));
      continue;
    }
    std::size_t close = script.find('}', i);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
    std::string_view name = script.substr(i + 1, close - i - 1);
    i = close;
    if (name.substr(0, 2) == "c:") {
      out.push_back(
          Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
    } else if (name.substr(0, 2) == "s:") {
      out.push_back(Key::scan(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
    } else if (name.size() == 4 && name.substr(0, 3) == "Alt" && sc::altKeyOf(name[3])) {
      out.push_back(Key::scan(*sc::altKeyOf(name[3])));  // {AltA}, {Alt1}
    } else {
      auto it = named.find(name);
      if (it == named.end()) throw std::invalid_argument("unknown key {" + std::string(name) + "}");
      out.push_back(it->second);
    }
  }
  return out;
}

void TestKeyboard::type(std::string_view script) {
  for (auto& k : parseKeyScript(script)) script_.push_back(k);
}

std::optional<Key> TestKeyboard::takeKey() {
  if (script_.empty()) return std::nullopt;
  auto k = script_.front();
  script_.pop_front();
  return k;
}

Key TestKeyboard::waitKey() {
  while (!script_.empty()) {
    auto k = script_.front();
    script_.pop_front();
    if (k) return *k;
  }
  throw ScriptEnded();
}

}  // namespace quillory
