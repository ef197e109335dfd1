// UTF-8 read strictly, as qlry-print reads data files and writes messages:
// one character at a time, with every form that UTF-8 forbids refused.
#pragma once
#include <cstddef>
#include <string_view>

namespace quillory::qprint {

struct Utf8Char {
  char32_t c = 0;
  std::size_t length = 0;  // 0: the bytes are not UTF-8
};

// The character that `s` (not empty) starts with. Not UTF-8: a byte that
// starts no sequence, a sequence cut short, and the forms UTF-8 forbids
// (an overlong form such as C0 AF for "/", a surrogate, past U+10FFFF).
Utf8Char decodeUtf8(std::string_view s);

// The length of the sequence that `lead` starts; 0 when it starts none.
std::size_t utf8SequenceLength(unsigned char lead);

}  // namespace quillory::qprint
