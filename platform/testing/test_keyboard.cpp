// Scripted keys for tests.
#include "platform/testing/test_keyboard.h"

#include <map>
#include <string>

namespace quillory {

std::vector<std::optional<Key>> parseKeyScript(std::string_view script) {
  static const std::map<std::string, std::optional<Key>, std::less<>> named = {
      {"Enter", Key::character(keys::Enter)}, {"Esc", Key::character(keys::Esc)},
      {"BS", Key::character(keys::Backspace)}, {"Tab", Key::character(keys::Tab)},
      {"Space", Key::character(keys::Space)}, {"AltH", Key::scan(scancodes::AltH)},
      {"Home", Key::scan(scancodes::Home)},   {"End", Key::scan(scancodes::End)},
      {"Ins", Key::scan(scancodes::Ins)},     {"Del", Key::scan(scancodes::Del)},
      {"Up", Key::scan(scancodes::Up)},       {"Down", Key::scan(scancodes::Down)},
      {"Left", Key::scan(scancodes::Left)},   {"Right", Key::scan(scancodes::Right)},
      {"F1", Key::scan(59)}, {"F2", Key::scan(60)}, {"F3", Key::scan(61)}, {"F4", Key::scan(62)},
      {"F5", Key::scan(63)}, {"F6", Key::scan(64)}, {"F7", Key::scan(65)}, {"F8", Key::scan(66)},
      {"F9", Key::scan(67)}, {"F10", Key::scan(68)}, {"none", std::nullopt}};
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
      out.push_back(Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
    } else if (name.substr(0, 2) == "s:") {
      out.push_back(Key::scan(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(2))))));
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
