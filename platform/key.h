// A key as the label programs see it: one character of the PC character set,
// or an extended key (NUL followed by a PC scan code). Every scan code the
// PC keyboard gives for a key the terminal can send is named here, the keys
// with Shift, Ctrl and Alt included: those are keys of their own, with
// their own codes, never the plain key. A key as it came in also tells
// whether it was typed or pasted, and which keys came with it.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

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

// A key as it came in: typed at the keyboard, or a character of pasted
// text (a line break in it as Enter); and the arrival it came with. Keys
// that came together, in one read from the terminal or in one paste, share
// an arrival.
struct KeyInput {
  Key key;
  bool pasted = false;
  std::uint32_t arrival = 0;
  friend constexpr bool operator==(const KeyInput&, const KeyInput&) = default;
};

namespace keys {
// NUL: what the terminal sends for Ctrl-Space and Ctrl-@, and what a
// character arrives as when code page 437 has no code for it (or only a
// control code, which would act as a key). Every field refuses it.
inline constexpr std::uint8_t Nul = 0;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Space = 32;
}  // namespace keys

namespace scancodes {

inline constexpr std::uint8_t ShiftTab = 15;

// Alt with a letter: the code of the letter's key, row by row.
inline constexpr std::uint8_t AltQ = 16;
inline constexpr std::uint8_t AltW = 17;
inline constexpr std::uint8_t AltE = 18;
inline constexpr std::uint8_t AltR = 19;
inline constexpr std::uint8_t AltT = 20;
inline constexpr std::uint8_t AltY = 21;
inline constexpr std::uint8_t AltU = 22;
inline constexpr std::uint8_t AltI = 23;
inline constexpr std::uint8_t AltO = 24;
inline constexpr std::uint8_t AltP = 25;
inline constexpr std::uint8_t AltA = 30;
inline constexpr std::uint8_t AltS = 31;
inline constexpr std::uint8_t AltD = 32;
inline constexpr std::uint8_t AltF = 33;
inline constexpr std::uint8_t AltG = 34;
inline constexpr std::uint8_t AltH = 35;
inline constexpr std::uint8_t AltJ = 36;
inline constexpr std::uint8_t AltK = 37;
inline constexpr std::uint8_t AltL = 38;
inline constexpr std::uint8_t AltZ = 44;
inline constexpr std::uint8_t AltX = 45;
inline constexpr std::uint8_t AltC = 46;
inline constexpr std::uint8_t AltV = 47;
inline constexpr std::uint8_t AltB = 48;
inline constexpr std::uint8_t AltN = 49;
inline constexpr std::uint8_t AltM = 50;

inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F2 = 60;
inline constexpr std::uint8_t F3 = 61;
inline constexpr std::uint8_t F4 = 62;
inline constexpr std::uint8_t F5 = 63;
inline constexpr std::uint8_t F6 = 64;
inline constexpr std::uint8_t F7 = 65;
inline constexpr std::uint8_t F8 = 66;
inline constexpr std::uint8_t F9 = 67;
inline constexpr std::uint8_t F10 = 68;

inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;

inline constexpr std::uint8_t ShiftF1 = 84;
inline constexpr std::uint8_t ShiftF2 = 85;
inline constexpr std::uint8_t ShiftF3 = 86;
inline constexpr std::uint8_t ShiftF4 = 87;
inline constexpr std::uint8_t ShiftF5 = 88;
inline constexpr std::uint8_t ShiftF6 = 89;
inline constexpr std::uint8_t ShiftF7 = 90;
inline constexpr std::uint8_t ShiftF8 = 91;
inline constexpr std::uint8_t ShiftF9 = 92;
inline constexpr std::uint8_t ShiftF10 = 93;
inline constexpr std::uint8_t CtrlF1 = 94;
inline constexpr std::uint8_t CtrlF2 = 95;
inline constexpr std::uint8_t CtrlF3 = 96;
inline constexpr std::uint8_t CtrlF4 = 97;
inline constexpr std::uint8_t CtrlF5 = 98;
inline constexpr std::uint8_t CtrlF6 = 99;
inline constexpr std::uint8_t CtrlF7 = 100;
inline constexpr std::uint8_t CtrlF8 = 101;
inline constexpr std::uint8_t CtrlF9 = 102;
inline constexpr std::uint8_t CtrlF10 = 103;
inline constexpr std::uint8_t AltF1 = 104;
inline constexpr std::uint8_t AltF2 = 105;
inline constexpr std::uint8_t AltF3 = 106;
inline constexpr std::uint8_t AltF4 = 107;
inline constexpr std::uint8_t AltF5 = 108;
inline constexpr std::uint8_t AltF6 = 109;
inline constexpr std::uint8_t AltF7 = 110;
inline constexpr std::uint8_t AltF8 = 111;
inline constexpr std::uint8_t AltF9 = 112;
inline constexpr std::uint8_t AltF10 = 113;

inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;

// Alt with a digit of the top row, 1 to 9 and then 0.
inline constexpr std::uint8_t Alt1 = 120;
inline constexpr std::uint8_t Alt2 = 121;
inline constexpr std::uint8_t Alt3 = 122;
inline constexpr std::uint8_t Alt4 = 123;
inline constexpr std::uint8_t Alt5 = 124;
inline constexpr std::uint8_t Alt6 = 125;
inline constexpr std::uint8_t Alt7 = 126;
inline constexpr std::uint8_t Alt8 = 127;
inline constexpr std::uint8_t Alt9 = 128;
inline constexpr std::uint8_t Alt0 = 129;

inline constexpr std::uint8_t CtrlPgUp = 132;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
inline constexpr std::uint8_t ShiftF11 = 135;
inline constexpr std::uint8_t ShiftF12 = 136;
inline constexpr std::uint8_t CtrlF11 = 137;
inline constexpr std::uint8_t CtrlF12 = 138;
inline constexpr std::uint8_t AltF11 = 139;
inline constexpr std::uint8_t AltF12 = 140;
inline constexpr std::uint8_t CtrlUp = 141;
inline constexpr std::uint8_t CtrlDown = 145;
inline constexpr std::uint8_t CtrlIns = 146;
inline constexpr std::uint8_t CtrlDel = 147;

// Alt with the cursor and editing keys of the keyboard's own block.
inline constexpr std::uint8_t AltHome = 151;
inline constexpr std::uint8_t AltUp = 152;
inline constexpr std::uint8_t AltPgUp = 153;
inline constexpr std::uint8_t AltLeft = 155;
inline constexpr std::uint8_t AltRight = 157;
inline constexpr std::uint8_t AltEnd = 159;
inline constexpr std::uint8_t AltDown = 160;
inline constexpr std::uint8_t AltPgDn = 161;
inline constexpr std::uint8_t AltIns = 162;
inline constexpr std::uint8_t AltDel = 163;

// The key Alt gives with a letter (either case) or a digit; nothing for
// any other character.
constexpr std::optional<std::uint8_t> altKeyOf(char c) {
  constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr std::uint8_t rowStarts[] = {AltQ, AltA, AltZ};
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int r = 0; r < 3; ++r) {
    std::size_t at = rows[r].find(c);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(rowStarts[r] + at);
  }
  if (c == '0') return Alt0;
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(Alt1 + (c - '1'));
  return std::nullopt;
}

}  // namespace scancodes

}  // namespace quillory
