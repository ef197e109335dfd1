// The nearest ASCII and line-drawing stand-ins for the code page 437 glyphs,
// and which glyphs the locale shows as themselves.
#include "platform/terminal/terminal_glyphs.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "platform/cp437.h"

namespace quillory {
namespace {

// Codes 0 to 31, then 128 to 255 (127, the house, is '^').
constexpr std::string_view AsciiLow = " oo******oo*****><|!PS-|^v><L-^v";
// Indexed by code - 128, sixteen codes to a line: the pound sign 0x9c is 156 - 128 = 28, the
// thirteenth character of the second line, 'L'.
constexpr std::string_view AsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]~"
    "aBGpEsutOOOd8oen"
    "=+><()/~o..vn2# ";
// nearestAscii() indexes both tables without a range check, so a character lost or added in an
// edit has to stop the build here.
static_assert(AsciiLow.size() == 32 && AsciiHigh.size() == 128);

struct LineGlyphCodes {
  LineGlyph glyph;
  std::string_view codes;  // single, then double and mixed lines
};

constexpr LineGlyphCodes LineGlyphs[] = {
    {LineGlyph::VLine, "\xb3\xba"},
    {LineGlyph::HLine, "\xc4\xcd"},
    {LineGlyph::ULCorner, "\xda\xc9\xd5\xd6"},
    {LineGlyph::URCorner, "\xbf\xbb\xb8\xb7"},
    {LineGlyph::LLCorner, "\xc0\xc8\xd4\xd3"},
    {LineGlyph::LRCorner, "\xd9\xbc\xbe\xbd"},
    {LineGlyph::LTee, "\xc3\xcc\xc6\xc7"},
    {LineGlyph::RTee, "\xb4\xb9\xb5\xb6"},
    {LineGlyph::BTee, "\xc1\xca\xcf\xd0"},
    {LineGlyph::TTee, "\xc2\xcb\xd1\xd2"},
    {LineGlyph::Plus, "\xc5\xce\xd8\xd7"},
    {LineGlyph::Board, "\xb0"},
    {LineGlyph::CheckerBoard, "\xb1\xb2"},
    {LineGlyph::Block, "\xdb\xfe"},
    {LineGlyph::Bullet, "\x07\xf9\xfa"},
    {LineGlyph::Diamond, "\x04"},
    {LineGlyph::Degree, "\xf8"},
    {LineGlyph::PlusMinus, "\xf1"},
    {LineGlyph::LessEqual, "\xf3"},
    {LineGlyph::GreaterEqual, "\xf2"},
    {LineGlyph::Pi, "\xe3"},
    {LineGlyph::Sterling, "\x9c"},
    {LineGlyph::UpArrow, "\x18\x1e"},
    {LineGlyph::DownArrow, "\x19\x1f"},
    {LineGlyph::LeftArrow, "\x1b\x11"},
    {LineGlyph::RightArrow, "\x1a\x10"},
};

}  // namespace

char nearestAscii(std::uint8_t code) {
  if (code < 32) return AsciiLow[code];
  if (code == 127) return '^';
  if (code < 127) return static_cast<char>(code);
  return AsciiHigh[code - 128];
}

LineGlyph lineGlyph(std::uint8_t code) {
  // The first entry that holds the code wins, so a code belongs in one entry only. Code 0 is in
  // none of them and gives None.
  for (const LineGlyphCodes& g : LineGlyphs)
    if (g.codes.find(static_cast<char>(code)) != std::string_view::npos) return g.glyph;
  return LineGlyph::None;
}

// Fills both tables once, so LC_CTYPE has to be set before the object is made; a later change of
// locale does not reach them.
LocaleGlyphs::LocaleGlyphs() {
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<std::uint8_t>(code);
    char32_t u = unicode(c);
    std::string shown(1, nearestAscii(c));
    bool native = u < 0x80;
    if (!native) {
      char buf[MB_LEN_MAX];
      std::mbstate_t state{};
      auto w = static_cast<wchar_t>(u);
      std::size_t n = std::wcrtomb(buf, w, &state);
      // The locale must be able to encode the character, and it must take exactly one column: a
      // wider or zero-width one would shift the rest of the row against the renderer's count of
      // columns.
      if (n != static_cast<std::size_t>(-1) && wcwidth(w) == 1) {
        native = true;
        shown.assign(buf, n);
      }
    }
    native_[c] = native;
    bytes_[c] = shown;
  }
}

char32_t LocaleGlyphs::unicode(std::uint8_t code) const {
  return code == 0 ? U' ' : cp437::toUnicode(code);
}

}  // namespace quillory
