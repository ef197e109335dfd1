// The character sets of a data file through iconv: bytes of a named set
// made UTF-8 as they are read, and the nearest code page 437 form of a
// character that the code page lacks (Ł L, Œ OE, – -).
#pragma once
#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillory::qprint {

// Bytes of the character set `name` as UTF-8, a piece at a time: a
// character split between two pieces is made whole with the next one.
class Recoder {
 public:
  // Throws BadInput when iconv does not know `name`.
  explicit Recoder(const std::string& name);
  ~Recoder();
  Recoder(const Recoder&) = delete;
  Recoder& operator=(const Recoder&) = delete;

  // `bytes` as UTF-8 in `out` (replaced). A byte that is no character of
  // the set is kept as it is, so the check of the field finds it.
  void recode(std::string_view bytes, std::string& out);
  // The end of the data: a character cut short at the end is kept as its
  // bytes.
  void finish(std::string& out);

 private:
  void convert(std::string_view bytes, std::string& out);

  iconv_t cd_;
  std::string held_;  // the start of a character that the next piece ends
};

// The nearest form of characters in code page 437, through iconv's
// transliteration (with the rules of the C.UTF-8 locale, whatever the
// user's locale is).
class Transliterator {
 public:
  Transliterator();
  ~Transliterator();
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  // Code page 437 bytes for `c`, none of them a control code; nullopt when
  // there is no such form.
  std::optional<std::string> nearest(char32_t c);

 private:
  iconv_t cd_;
  std::unordered_map<char32_t, std::optional<std::string>> known_;
};

}  // namespace quillory::qprint
