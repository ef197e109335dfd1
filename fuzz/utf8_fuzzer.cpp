// Fuzzes the UTF-8 decoder with any bytes. What must hold: a character taken
// is in range, no surrogate, and written back in exactly the bytes it came
// from (so no overlong form gets through); the decoder takes and refuses
// what a plain reading of the standard's rules does (the bits of the whole
// announced sequence, then its range); a refusal skips only the lead and
// the continuation bytes that fit it; and a sequence refused as cut short
// becomes a character with more bytes, while one refused as broken never
// does. Whole texts: code page 437 text made from what was decoded is the
// same whether the text is read all at once or one character at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

namespace utf8 = quillory::utf8;

// The rules read plainly: the announced length's bits, then the range.
std::optional<char32_t> plainReading(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t n = utf8::announcedLength(lead);
  if (n == 0 || s.size() < n) return std::nullopt;
  char32_t c = n == 1 ? lead : lead & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3Fu);
  }
  static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < Least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  return c;
}

bool isContinuation(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  const utf8::Decoded d = utf8::decode(s);
  const std::size_t announced = utf8::announcedLength(data[0]);
  const std::optional<char32_t> plain = plainReading(s);
  FUZZ_CHECK(d.ok() == plain.has_value());
  if (d.ok()) {
    FUZZ_CHECK(d.c == *plain);
    FUZZ_CHECK(d.length == announced && d.length <= s.size());
    FUZZ_CHECK(utf8::encode(d.c) == s.substr(0, d.length));
  } else {
    FUZZ_CHECK(d.broken >= 1 && d.broken <= 3 && d.broken <= s.size());
    for (std::size_t k = 1; k < d.broken; ++k) FUZZ_CHECK(isContinuation(s[k]));
    FUZZ_CHECK(!d.cutShort || d.broken == s.size());
    // Some continuation bytes make a sequence cut short whole: after E0 and
    // F0 the second byte is at least A0 and 90, after ED and F4 at most 9F
    // and 8F.
    bool completes = false;
    for (char second : {'\x80', '\xA0'}) {
      std::string longer(s);
      while (longer.size() < announced) longer += longer.size() == 1 ? second : '\x80';
      completes = completes || (announced > s.size() && plainReading(longer).has_value());
    }
    FUZZ_CHECK(d.cutShort == completes);
  }

  // Reading a text all at once and one character at a time agree.
  std::string oneByOne;
  bool all = true;
  for (std::string_view rest = s; !rest.empty() && all;) {
    const utf8::Decoded c = utf8::decode(rest);
    const auto code = c.ok() ? quillory::cp437::fromUnicode(c.c) : std::nullopt;
    if (!code)
      all = false;
    else
      oneByOne += static_cast<char>(*code);
    rest.remove_prefix(c.ok() ? c.length : c.broken);
  }
  const std::optional<std::string> atOnce = quillory::cp437::fromUtf8(s);
  FUZZ_CHECK(atOnce.has_value() == all);
  if (atOnce) FUZZ_CHECK(*atOnce == oneByOne);
  return 0;
}
