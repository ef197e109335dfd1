// The test face of the keyboard: a script of keys typed ahead. A script item
// may also be "no key", which one look without waiting finds empty (for keys
// that arrive during a print job). When the script runs dry, a wait for a key
// ends the run with ScriptEnded. Each key typed is an arrival of its own,
// unless the script makes keys arrive together or pastes them.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace quillory {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script ended") {}
};

// Keys written as text: characters stand for themselves; braces name keys:
// {Enter} {Esc} {BS} {Tab} {Space} {Home} {End} {Ins} {Del} {Up} {Down}
// {Left} {Right} {PgUp} {PgDn} {F1}..{F12} {ShiftTab}, Ctrl with the cursor
// and editing keys ({CtrlEnd}, {CtrlUp}, ...), Alt with a letter or digit
// ({AltH}, {AltA}, {Alt1}), {none} (one look finds no key), {c:N} (character
// code N), {s:N} (extended key with scan code N), {{ for "{". The keys
// between {read} and {/read} arrive together, as in one read from the
// terminal; those between {paste} and {/paste} are pasted text, arriving
// together ({Enter} in it is a line break).
struct ScriptItem {
  std::optional<Key> key;  // nothing: one look finds no key
  bool pasted = false;
  bool withPrevious = false;  // arrives together with the item before it
};
std::vector<ScriptItem> parseKeyScript(std::string_view script);

class TestKeyboard : public Keyboard {
 public:
  void type(std::string_view script);
  void press(Key k) { script_.push_back(KeyInput{k, false, ++arrivals_}); }
  std::optional<KeyInput> takeInput() override;
  KeyInput waitInput() override;
  std::size_t pending() const { return script_.size(); }

 private:
  std::deque<std::optional<KeyInput>> script_;
  std::uint32_t arrivals_ = 0;
};

}  // namespace quillory
