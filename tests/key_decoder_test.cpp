// The key decoder: the byte forms of every key the programs use, the
// terminal's own table, the lone Esc and its time-out, sequences split
// across reads, broken input, and arbitrary bytes.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillory {
namespace {

using Keys = std::vector<Key>;

}  // namespace

void PrintTo(const Key& k, std::ostream* os) {
  *os << (k.extended ? "scan " : "char ") << int(k.code);
}

namespace {

constexpr Key ch(std::uint8_t c) {
  return Key::character(c);
}
constexpr Key sc(std::uint8_t s) {
  return Key::scan(s);
}

Keys drain(KeyDecoder& d) {
  Keys out;
  while (auto k = d.take()) out.push_back(*k);
  return out;
}

// Feeds everything at once, then lets the time-out pass.
Keys decodeAll(std::string_view bytes, KeyDecoder::Options options = {}) {
  KeyDecoder d(std::move(options));
  d.feed(bytes, 0);
  d.expire(1000);
  return drain(d);
}

// The keys are written as the PC's scan code numbers, so that the table
// also checks the named codes the decoder uses.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoder, DecodesEveryForm) {
  const std::vector<Case> cases = {
      {"letters and digits", "aZ0 ~", {ch('a'), ch('Z'), ch('0'), ch(' '), ch('~')}},
      {"Enter", "\r", {ch(13)}},
      {"Backspace as DEL and as ^H", "\x7f\x08", {ch(8), ch(8)}},
      {"Tab and other control keys", "\t\x01\x03", {ch(9), ch(1), ch(3)}},
      {"NUL is no key", std::string("\0a", 2), {ch('a')}},
      {"lone Esc", "\x1b", {ch(27)}},
      {"Esc Esc", "\x1b\x1b", {ch(27), ch(27)}},
      {"Esc before Enter", "\x1b\r", {ch(27), ch(13)}},
      {"Esc then a sign or a blank: both keys",
       "\x1b.\x1b \x1b-",
       {ch(27), ch('.'), ch(27), ch(' '), ch(27), ch('-')}},
      {"Esc then a character outside ASCII: both keys", "\x1b\xc3\xa9", {ch(27), ch(130)}},
      {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {sc(72), sc(80), sc(77), sc(75)}},
      {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {sc(72), sc(80), sc(77), sc(75)}},
      {"Home and End, all forms",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {sc(71), sc(79), sc(71), sc(79), sc(71), sc(79), sc(71), sc(79)}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {sc(82), sc(83), sc(73), sc(81)}},
      {"F1 to F4, SS3 and CSI", "\x1bOP\x1bOS\x1b[11~\x1b[14~", {sc(59), sc(62), sc(59), sc(62)}},
      {"F5 to F12",
       "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {sc(63), sc(64), sc(68), sc(133), sc(134)}},
      {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {sc(59), sc(63)}},
      {"Shift-Tab", "\x1b[Z", {sc(15)}},
      {"keypad Enter", "\x1bOM", {ch(13)}},

      // Ctrl and Alt make keys of their own; Shift with the cursor and
      // editing keys is the plain key.
      {"Ctrl with Home End Ins Del",
       "\x1b[1;5H\x1b[1;5F\x1b[2;5~\x1b[3;5~",
       {sc(119), sc(117), sc(146), sc(147)}},
      {"Ctrl-End and Ctrl-Home in VT220 numbering",
       "\x1b[4;5~\x1b[1;5~\x1b[8;5~\x1b[7;5~",
       {sc(117), sc(119), sc(117), sc(119)}},
      {"Ctrl with the arrows",
       "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C",
       {sc(141), sc(145), sc(115), sc(116)}},
      {"Ctrl with PgUp and PgDn", "\x1b[5;5~\x1b[6;5~", {sc(132), sc(118)}},
      {"Shift with Home End Ins Del and the arrows",
       "\x1b[1;2H\x1b[1;2F\x1b[2;2~\x1b[3;2~\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
       {sc(71), sc(79), sc(82), sc(83), sc(72), sc(80), sc(77), sc(75)}},
      {"Shift with PgUp and PgDn", "\x1b[5;2~\x1b[6;2~", {sc(73), sc(81)}},
      {"Alt with the cursor and editing keys",
       "\x1b[1;3H\x1b[1;3F\x1b[2;3~\x1b[3;3~\x1b[1;3A\x1b[1;3B\x1b[1;3D\x1b[1;3C\x1b[5;3~\x1b[6;3~",
       {sc(151), sc(159), sc(162), sc(163), sc(152), sc(160), sc(155), sc(157), sc(153), sc(161)}},
      {"Shift, Ctrl and Alt with F1 to F4",
       "\x1b[1;2P\x1b[1;2S\x1b[1;5P\x1b[1;5S\x1b[1;3P\x1b[1;3S",
       {sc(84), sc(87), sc(94), sc(97), sc(104), sc(107)}},
      {"Shift, Ctrl and Alt with F5 and F10",
       "\x1b[15;2~\x1b[21;2~\x1b[15;5~\x1b[21;5~\x1b[15;3~\x1b[21;3~",
       {sc(88), sc(93), sc(98), sc(103), sc(108), sc(113)}},
      {"Shift, Ctrl and Alt with F11 and F12",
       "\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
       {sc(135), sc(136), sc(137), sc(138), sc(139), sc(140)}},
      {"several modifiers: Alt before Ctrl before Shift",
       "\x1b[1;6F\x1b[1;7F\x1b[1;8F\x1b[1;4F\x1b[3;6~",
       {sc(117), sc(159), sc(159), sc(159), sc(147)}},
      {"Meta counts as Alt", "\x1b[1;9A\x1b[1;13F", {sc(152), sc(159)}},
      {"the modifier as the one parameter", "\x1b[5F\x1b[2H\x1b[1A", {sc(117), sc(71), sc(72)}},
      {"SS3 with a modifier",
       "\x1bO5F\x1bO5H\x1bO2P\x1bO1;5C\x1bO3A",
       {sc(117), sc(119), sc(84), sc(116), sc(152)}},
      {"sub-parameters and extra parameters are left out",
       "\x1b[1;5:1F\x1b[3;5;9~",
       {sc(117), sc(147)}},
      {"rxvt Shift and Ctrl with the arrows",
       "\x1b[a\x1b[d\x1bOa\x1bOb\x1bOc\x1bOd",
       {sc(72), sc(75), sc(141), sc(145), sc(116), sc(115)}},
      {"rxvt $ ^ @ forms",
       "\x1b[7$\x1b[8^\x1b[3^\x1b[2@\x1b[5^\x1b[11^\x1b[23$",
       {sc(71), sc(117), sc(147), sc(146), sc(132), sc(94), sc(135)}},
      {"rxvt and Linux console Shift-F3 to Shift-F10",
       "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~\x1b[34^",
       {sc(86), sc(87), sc(88), sc(89), sc(90), sc(91), sc(92), sc(93), sc(103)}},

      // Esc followed by a letter or digit is that Alt key.
      {"Alt-H both cases", "\x1bh\x1bH", {sc(35), sc(35)}},
      {"Alt with the first and last letter of each row",
       "\x1bq\x1bP\x1b"
       "a\x1bL\x1bz\x1bM",
       {sc(16), sc(25), sc(30), sc(38), sc(44), sc(50)}},
      {"Alt with the digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {sc(120), sc(128), sc(129)}},
      {"ESC O left alone is Alt-O, ESC [ left alone is dropped", "\x1bO\x1b[", {sc(24)}},
      {"Alt-O followed by a key that ends no sequence", "\x1bO\r", {sc(24), ch(13)}},

      {"UTF-8 in code page 437", "\xc3\xa9\xe2\x95\x94\xc2\xa3", {ch(130), ch(201), ch(156)}},
      {"a character code page 437 lacks",
       "\xe2\x82\xac"
       "a",
       {ch('a')}},
      {"unknown CSI keys are dropped", "\x1b[99~\x1b[1;5Xq\x1b[?1;2c\x1b[4;1$y", {ch('q')}},
      {"a CSI broken by a control byte",
       "\x1b[1;\x01"
       "a",
       {ch(1), ch('a')}},
      {"a CSI broken by Esc", "\x1b[2\x1b[A", {sc(72)}},
      {"stray UTF-8 bytes",
       "\x80\xbf"
       "a\xc0\xaf"
       "b\xff",
       {ch('a'), ch('b')}},
      {"UTF-8 cut short by ASCII",
       "\xe2\x95"
       "c",
       {ch('c')}},
      {"overlong and surrogate forms",
       "\xe0\x80\xaf\xed\xa0\x80"
       "d",
       {ch('d')}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, TerminalTableComesFirst) {
  KeyDecoder::Options options;
  options.sequences = {
      {"\x1b[99~", sc(59)}, {"\x1b[2~", sc(83)}, {"\x1b[2~x", sc(60)}, {"\x08", ch(8)}};
  // The longest entry wins; an entry's prefix waits for the rest.
  EXPECT_EQ(decodeAll("\x1b[99~\x1b[2~\x1b[2~x\x08", options),
            (Keys{sc(59), sc(83), sc(60), ch(8)}));
}

TEST(KeyDecoder, ISO8859InputWhenTheLocaleIsNotUtf8) {
  KeyDecoder::Options options;
  options.utf8 = false;
  EXPECT_EQ(decodeAll("\xe9\xa3\xa4"
                      "a",
                      options),
            (Keys{ch(130), ch(156), ch('a')}));
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeOut) {
  KeyDecoder d;
  d.feed("\x1b", 100);
  EXPECT_EQ(d.deadline(), 125);
  d.expire(124);
  EXPECT_FALSE(d.hasKey());
  d.feed("h", 110);
  EXPECT_EQ(drain(d), Keys{sc(35)});
  EXPECT_EQ(d.deadline(), std::nullopt);

  d.feed("\x1b", 200);
  d.expire(225);
  d.feed("h", 230);
  EXPECT_EQ(drain(d), (Keys{ch(27), ch('h')}));
}

TEST(KeyDecoder, UnfinishedSequencesAtTheirTimeOut) {
  EXPECT_EQ(decodeAll("\x1bO"), Keys{sc(24)});
  EXPECT_EQ(decodeAll("\x1b[1;5"), Keys{});
  EXPECT_EQ(decodeAll("\xe2\x95"), Keys{});
  EXPECT_EQ(decodeAll("\x1b[["), Keys{});
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAtEveryPoint) {
  const std::string stream =
      "a\x1b[A\x1bOH\xe2\x95\x94\x1bh\x1b[1;5C\x1b[15~\x7f\x1b[[B\r\xc3\xa9\x1b[3~\x1b"
      "7\x1bO5F\x1b[8^z";
  const Keys expected = {ch('a'), sc(72), sc(71),  ch(201), sc(35),  sc(116), sc(63),  ch(8),
                         sc(60),  ch(13), ch(130), sc(83),  sc(126), sc(117), sc(117), ch('z')};
  KeyDecoder::Options options;
  options.sequences = {{"\x1b[15~", sc(63)}};
  for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
    for (std::size_t cut2 = cut1; cut2 <= stream.size(); ++cut2) {
      KeyDecoder d(options);
      d.feed(std::string_view(stream).substr(0, cut1), 0);
      d.expire(10);
      d.feed(std::string_view(stream).substr(cut1, cut2 - cut1), 10);
      d.expire(20);
      d.feed(std::string_view(stream).substr(cut2), 20);
      d.expire(1000);
      ASSERT_EQ(drain(d), expected) << "cut at " << cut1 << " and " << cut2;
    }
  }
}

TEST(KeyDecoder, ArbitraryBytesNeverHangOrLoseLaterKeys) {
  std::mt19937 random(12345);
  KeyDecoder::Options options;
  options.sequences = {{"\x1b[2~", sc(82)}, {"\x7f", ch(8)}};
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d(options);
    std::int64_t now = 0;
    const int pieces = 1 + static_cast<int>(random() % 6);
    for (int p = 0; p < pieces; ++p) {
      std::string bytes(random() % 12, '\0');
      for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0x1b : random() % 256);
      now += static_cast<std::int64_t>(random() % 40);
      d.expire(now);
      d.feed(bytes, now);
    }
    d.expire(now + 25);
    ASSERT_EQ(d.deadline(), std::nullopt);
    drain(d);
    // Whatever came before, a key typed after the time-out arrives as itself.
    d.feed("\x1b[A", now + 100);
    ASSERT_EQ(drain(d), Keys{sc(72)});
  }
}

}  // namespace
}  // namespace quillory
