// The strict UTF-8 decoder.
#include "qlry_print/utf8.h"

namespace quillory::qprint {

std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

Utf8Char decodeUtf8(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s.front());
  const std::size_t n = utf8SequenceLength(lead);
  if (n == 0 || s.size() < n) return {};
  // The lead's bits: all of a single byte, else those below its length mark.
  char32_t c = lead;
  if (n > 1) c &= char32_t{0x7F} >> n;
  for (std::size_t k = 1; k < n; ++k) {
    const auto cont = static_cast<unsigned char>(s[k]);
    if ((cont & 0xC0) != 0x80) return {};
    c = (c << 6) | (char32_t{cont} & char32_t{0x3F});
  }
  // The least character that needs n bytes.
  static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return {};
  return {c, n};
}

}  // namespace quillory::qprint
