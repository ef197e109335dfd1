// How the code page 437 glyphs reach a terminal: as their Unicode character
// where the locale can show it in one column, or else as the terminal's own
// line-drawing character or the nearest ASCII character, never as bytes the
// terminal would show broken.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quillory {

// The line-drawing and symbol characters of a terminal's alternate character
// set (terminfo's acsc); where the terminal lacks one, the nearest ASCII
// character stands in.
enum class LineGlyph {
  None,
  HLine,
  VLine,
  ULCorner,
  URCorner,
  LLCorner,
  LRCorner,
  LTee,
  RTee,
  BTee,
  TTee,
  Plus,
  Board,
  CheckerBoard,
  Block,
  Bullet,
  Diamond,
  Degree,
  PlusMinus,
  LessEqual,
  GreaterEqual,
  Pi,
  Sterling,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
};

// The ASCII character (32 to 126) that looks most like the glyph of `code`.
char nearestAscii(std::uint8_t code);

// The line-drawing character for `code`; double lines come out single.
LineGlyph lineGlyph(std::uint8_t code);

// Which glyphs the locale of the program (LC_CTYPE) shows as themselves.
class LocaleGlyphs {
 public:
  // Looks at the locale in force now.
  LocaleGlyphs();

  bool native(std::uint8_t code) const { return native_[code]; }
  // The Unicode character shown for `code` (a blank for 0).
  char32_t unicode(std::uint8_t code) const;
  // The bytes that show `code` in the locale: its own glyph or the nearest ASCII.
  const std::string& bytes(std::uint8_t code) const { return bytes_[code]; }

 private:
  std::array<bool, 256> native_{};
  std::array<std::string, 256> bytes_;
};

}  // namespace quillory
