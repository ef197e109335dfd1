// The table of code page 437 and the UTF-8 conversions built on it.
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

#include "platform/utf8.h"

namespace quillory::cp437 {
namespace {

// The position of an entry is its code, 0 to 31. Entry 0 is a blank, the same character that code
// 32 gives.
constexpr std::array<char32_t, 32> Low = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the code less 128: code 0xE1 is entry 97, U+00DF.
constexpr std::array<char32_t, 128> High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Filled on the first call and kept, so later calls get the same map.
const std::unordered_map<char32_t, std::uint8_t>& reverseTable() {
  static const auto table = [] {
    std::unordered_map<char32_t, std::uint8_t> t;
    // Code 0 stays out because it shows a blank as well, and a blank has to map back to 32.
    // Counting down lets the lowest code win should two codes show one character.
    for (int c = 255; c >= 1; --c)
      t[toUnicode(static_cast<std::uint8_t>(c))] = static_cast<std::uint8_t>(c);
    t[0x0020] = 0x20;
    // Look-alikes that terminals and keyboards commonly produce.
    t[0x03B2] = 0xE1;  // Greek beta for sharp s
    // This works one way: code 0xE6 turns back into U+00B5, so a mu returns as the micro sign.
    t[0x03BC] = 0xE6;  // Greek mu for micro sign
    t[0x2126] = 0xEA;  // ohm sign for omega
    t[0x2205] = 0xED;  // empty set for phi
    t[0x220A] = 0xEE;  // small element of for epsilon
    t[0x2208] = 0xEE;
    t[0x2211] = 0xE4;  // n-ary summation for sigma
    return t;
  }();
  return table;
}

}  // namespace

// Each of the 256 codes has a character, so there is no failure to report. 127 is tested on its
// own since it shows a glyph here, not the ASCII control character.
char32_t toUnicode(std::uint8_t code) {
  if (code < 32) return Low[code];
  if (code == 127) return 0x2302;
  if (code < 127) return code;
  return High[code - 128];
}

// Printable ASCII skips the table. Control characters, U+007F among them, are not in it, so a tab
// or a line feed gives nothing.
std::optional<std::uint8_t> fromUnicode(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<std::uint8_t>(c);
  const auto& table = reverseTable();
  auto it = table.find(c);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

char upperCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  // small -> capital: ä é ç å æ ñ ö ü
  static constexpr unsigned char Pairs[][2] = {{0x84, 0x8E}, {0x82, 0x90}, {0x87, 0x80},
                                               {0x86, 0x8F}, {0x91, 0x92}, {0xA4, 0xA5},
                                               {0x94, 0x99}, {0x81, 0x9A}};
  // Plain char may be signed; byte 0x84 would then be -124 and match no pair without the cast.
  for (const auto& [small, capital] : Pairs)
    if (static_cast<unsigned char>(c) == small) return static_cast<char>(capital);
  return c;
}

// Codes 1 to 31 come out as their glyphs: byte 10 gives U+25D9, not a line end.
std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) out += utf8::encode(toUnicode(static_cast<unsigned char>(b)));
  return out;
}

// One character that cannot be converted discards the whole result, and a line feed is such a
// character. Empty text gives an empty string, not nothing.
std::optional<std::string> fromUtf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const utf8::Decoded d = utf8::decode(text);
    if (!d.ok()) return std::nullopt;
    auto code = fromUnicode(d.c);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
    text.remove_prefix(d.length);
  }
  return out;
}

}  // namespace quillory::cp437
