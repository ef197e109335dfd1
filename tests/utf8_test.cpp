// The one UTF-8 decoder: what it takes and refuses, how much of a broken
// sequence it skips, and that the screen library, the keys and the merge,
// which all read through it, agree on every case.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "qlry_print/label_merge.h"

namespace quillory {
namespace {

struct Case {
  const char* what;
  std::string bytes;
  std::optional<char32_t> c;  // the character; nothing when refused
  std::size_t used;           // its length, or the bytes of the broken sequence
  bool cutShort = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"ASCII", "A", U'A', 1},
      {"NUL", std::string(1, '\0'), U'\0', 1},
      {"the last byte of one", "\x7f", 0x7F, 1},
      {"the least of two bytes", "\xc2\x80", 0x80, 2},
      {"the most of two bytes", "\xdf\xbf", 0x7FF, 2},
      {"the least of three bytes", "\xe0\xa0\x80", 0x800, 3},
      {"the last before the surrogates", "\xed\x9f\xbf", 0xD7FF, 3},
      {"the first after the surrogates", "\xee\x80\x80", 0xE000, 3},
      {"the most of three bytes", "\xef\xbf\xbf", 0xFFFF, 3},
      {"the least of four bytes", "\xf0\x90\x80\x80", 0x10000, 4},
      {"the last character", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"a character followed by more", "\xc3\xa9z", 0xE9, 2},
      {"overlong A", "\xc1\x81", std::nullopt, 1},
      {"overlong / in two bytes", "\xc0\xaf", std::nullopt, 1},
      {"overlong / in three bytes", "\xe0\x80\xaf", std::nullopt, 1},
      {"overlong in four bytes", "\xf0\x8f\xbf\xbf", std::nullopt, 1},
      {"a surrogate", "\xed\xa0\x80", std::nullopt, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", std::nullopt, 1},
      {"a lead of the form 11110101", "\xf5\x80\x80\x80", std::nullopt, 1},
      {"a byte that starts nothing", "\xff", std::nullopt, 1},
      {"a stray continuation byte", "\x80", std::nullopt, 1},
      {"a sequence broken by ASCII", "\xe2\x95z", std::nullopt, 2},
      {"a four-byte one broken at its end", "\xf0\x9f\x98z", std::nullopt, 3},
      {"cut short after its lead", "\xe2", std::nullopt, 1, true},
      {"cut short before its last byte", "\xf0\x9f\x98", std::nullopt, 3, true},
      {"an overlong start is refused, not awaited", "\xe0\x80", std::nullopt, 1},
  };
  return table;
}

TEST(Utf8, DecodesTheFirstCharacterOrSaysHowMuchIsBroken) {
  for (const Case& t : cases()) {
    const utf8::Decoded d = utf8::decode(t.bytes);
    EXPECT_EQ(d.ok(), t.c.has_value()) << t.what;
    if (t.c) {
      EXPECT_EQ(d.c, *t.c) << t.what;
      EXPECT_EQ(d.length, t.used) << t.what;
      // A character taken is written back in the same bytes: no second form.
      EXPECT_EQ(utf8::encode(d.c), t.bytes.substr(0, d.length)) << t.what;
    } else {
      EXPECT_EQ(d.broken, t.used) << t.what;
      EXPECT_EQ(d.cutShort, t.cutShort) << t.what;
    }
  }
}

std::vector<Key> keysOf(const std::string& bytes) {
  KeyDecoder d;
  d.feed(bytes, 0);
  d.expire(KeyDecoder::DefaultEscapeTimeoutMs);
  std::vector<Key> out;
  while (auto k = d.take()) out.push_back(*k);
  return out;
}

// The three readers take a character through the same rule: a refused
// sequence is no character for the screen library (and for host file
// names), arrives as a NUL key, and is named as not UTF-8 by the merge.
TEST(Utf8, TheScreenTheKeysAndTheMergeAgree) {
  for (const Case& t : cases()) {
    const std::string bytes =
        t.bytes.substr(0, t.c ? utf8::decode(t.bytes).length : t.bytes.size());
    // The code page 437 code of the character, or -1.
    const int code = [&] {
      const auto c = t.c ? cp437::fromUnicode(*t.c) : std::nullopt;
      return c ? int{*c} : -1;
    }();
    const std::optional<std::string> asText = cp437::fromUtf8(bytes);
    if (code >= 0)
      EXPECT_EQ(asText, std::string(1, static_cast<char>(code))) << t.what;
    else
      EXPECT_EQ(asText, std::nullopt) << t.what;

    const std::vector<Key> keys = keysOf(bytes);
    if (!t.c) {
      ASSERT_FALSE(keys.empty()) << t.what;
      EXPECT_EQ(keys.front(), Key::character(keys::Nul)) << t.what;
    } else if (code >= 32 && code != 127) {  // 127 is the Backspace key
      EXPECT_EQ(keys, std::vector<Key>{Key::character(static_cast<std::uint8_t>(code))}) << t.what;
    }

    const std::string why = qprint::whyNotPrintable(bytes);
    EXPECT_EQ(why.find("not UTF-8") != std::string::npos, !t.c.has_value())
        << t.what << ": " << why;
  }
}

}  // namespace
}  // namespace quillory
