// UTF-8, read and written in one place for the whole suite: the screen
// library, the keys typed at a terminal, host file names and the data files
// that qlry-print merges all go through this decoder.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::utf8 {

// What a sequence at the front of some bytes is.
struct Decoded {
  char32_t c = 0;
  // The character's bytes; 0 when the bytes do not start with a character.
  std::size_t length = 0;
  // Not a character: how many bytes at the front belong to the broken
  // sequence (the lead and the continuation bytes that fit it so far; at
  // least 1), so that a reader that skips them goes on at the next byte
  // that may start a character.
  std::size_t broken = 0;
  // Not a character only because the bytes end before the sequence does:
  // more bytes may still make it one.
  bool cutShort = false;

  bool ok() const { return length != 0; }
};

// The character that `s` (not empty) starts with. Refused, as UTF-8 forbids:
// a byte that starts no sequence, a continuation byte that does not fit,
// an overlong form (C1 81 for "A", C0 AF for "/"), a surrogate (U+D800 to
// U+DFFF) and anything past U+10FFFF. A sequence cut short is refused too,
// with `cutShort` set.
Decoded decode(std::string_view s);

// The length of the sequence that a lead byte's bit pattern announces
// (1 to 4), whether or not the sequence can be valid; 0 for a continuation
// byte or a byte of the form 11111xxx.
std::size_t announcedLength(unsigned char lead);

// The UTF-8 bytes of one character (at most U+10FFFF).
std::string encode(char32_t c);

}  // namespace quillory::utf8
