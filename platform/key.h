// A key as the label programs see it: one character of the PC character set,
// or an extended key (NUL followed by a PC scan code).
#pragma once
#include <cstdint>

namespace quillory {

struct Key {
  bool extended = false;
  std::uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr Key character(std::uint8_t c) { return Key{false, c}; }
  static constexpr Key scan(std::uint8_t s) { return Key{true, s}; }
  constexpr bool is(std::uint8_t c) const { return !extended && code == c; }
  constexpr bool isScan(std::uint8_t s) const { return extended && code == s; }
  friend constexpr bool operator==(Key, Key) = default;
};

namespace keys {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Space = 32;
}  // namespace keys

namespace scancodes {
inline constexpr std::uint8_t AltH = 35;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
}  // namespace scancodes

}  // namespace quillory
