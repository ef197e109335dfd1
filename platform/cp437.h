// The PC character set (code page 437) and its Unicode equivalents.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::cp437 {

// The Unicode character shown for a code (the glyphs of codes 1 to 31 and 127
// included; code 0 shows as a blank).
char32_t toUnicode(std::uint8_t code);

// The code that shows `c`, or nothing when code page 437 lacks it.
std::optional<std::uint8_t> fromUnicode(char32_t c);

// The capital of a letter: a to z, and the letters of the code page that
// have both cases (ä Ä, é É, ç Ç, å Å, æ Æ, ñ Ñ, ö Ö, ü Ü), as the PC's
// country table makes them; any other code as it is.
char upperCase(char c);

// Code page 437 bytes as UTF-8 text.
std::string toUtf8(std::string_view bytes);

// UTF-8 text as code page 437 bytes; nothing when the text is not valid UTF-8
// (overlong forms included: C1 81 is no "A") or holds a character that code
// page 437 lacks.
std::optional<std::string> fromUtf8(std::string_view text);

}  // namespace quillory::cp437
