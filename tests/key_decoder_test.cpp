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
namespace pc = scancodes;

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
      {"NUL (Ctrl-Space) is NUL", std::string("\0a", 2), {ch(0), ch('a')}},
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
      {"a character code page 437 lacks is NUL",
       "\xe2\x82\xac"
       "a",
       {ch(0), ch('a')}},
      {"unknown CSI keys are dropped", "\x1b[99~\x1b[1;5Xq\x1b[?1;2c\x1b[4;1$y", {ch('q')}},
      {"a CSI broken by a control byte",
       "\x1b[1;\x01"
       "a",
       {ch(1), ch('a')}},
      {"a CSI broken by Esc", "\x1b[2\x1b[A", {sc(72)}},
      {"stray UTF-8 bytes are NUL each",
       "\x80\xbf"
       "a\xc0\xaf"
       "b\xff",
       {ch(0), ch(0), ch('a'), ch(0), ch(0), ch('b'), ch(0)}},
      {"UTF-8 cut short by ASCII",
       "\xe2\x95"
       "c",
       {ch(0), ch('c')}},
      {"overlong and surrogate forms",
       "\xe0\x80\xaf\xed\xa0\x80"
       "d",
       {ch(0), ch(0), ch(0), ch(0), ch(0), ch(0), ch('d')}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
}

// What a field cannot take arrives as NUL, which every field refuses with
// the tone, rather than vanishing or acting as a key: a glyph that code
// page 437 keeps among its control codes (♪ 13, ← 27, ◘ 8) is no Enter,
// Esc or Backspace.
TEST(KeyDecoder, CharactersAFieldCannotTakeArriveAsNul) {
  const std::vector<Case> cases = {
      {"euro sign, L with stroke, an emoji",
       "\xe2\x82\xac\xc5\x81\xf0\x9f\x98\x80",
       {ch(0), ch(0), ch(0)}},
      {"an emoji with its variation selector", "\xe2\x9d\xa4\xef\xb8\x8f", {ch(0), ch(0)}},
      {"glyphs of the control codes",
       "\xe2\x99\xaa\xe2\x86\x90\xe2\x97\x98\xe2\x98\xba",
       {ch(0), ch(0), ch(0), ch(0)}},
      {"the house glyph is code 127, a character", "\xe2\x8c\x82", {ch(127)}},
      {"Ctrl-Space", std::string(1, '\0'), {ch(0)}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, ALetterAndACombiningAccentAreComposedFirst) {
  const std::vector<Case> cases = {
      {"e and acute", "e\xcc\x81", {ch(130)}},
      {"E and acute", "E\xcc\x81", {ch(144)}},
      {"every accent code page 437 has",
       "a\xcc\x80"
       "a\xcc\x82"
       "u\xcc\x88"
       "A\xcc\x8a"
       "c\xcc\xa7"
       "N\xcc\x83",
       {ch(133), ch(131), ch(129), ch(143), ch(135), ch(165)}},
      {"a letter that code page 437 lacks with that accent: the letter, the accent refused",
       "E\xcc\x80",
       {ch('E'), ch(0)}},
      {"no letter to take it", "\xcc\x81 \xcc\x81", {ch(0), ch(' '), ch(0)}},
      {"a second accent", "e\xcc\x81\xcc\x81", {ch(130), ch(0)}},
      {"after a key", "\x1b[A\xcc\x81", {sc(72), ch(0)}},
      {"after a sequence that is dropped", "e\x1b[99~\xcc\x81", {ch('e'), ch(0)}},
      {"a precomposed letter stays", "\xc3\xa9", {ch(130)}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.what;

  // The accent may come in a later read, while its letter waits to be taken;
  // once the letter was taken it stands alone.
  KeyDecoder d;
  d.feed("e", 0);
  d.feed("\xcc\x81", 1);
  EXPECT_EQ(drain(d), Keys{ch(130)});
  d.feed("e", 2);
  EXPECT_EQ(drain(d), Keys{ch('e')});
  d.feed("\xcc\x81", 3);
  EXPECT_EQ(drain(d), Keys{ch(0)});
  // A read that ends inside the accent holds its letter back until the
  // accent is whole, or until the time-out settles the broken bytes.
  d.feed("e\xcc", 10);
  EXPECT_FALSE(d.hasKey());
  d.feed("\x81", 20);
  EXPECT_EQ(drain(d), Keys{ch(130)});
  d.feed("a\xe2\x83", 30);
  EXPECT_EQ(drain(d), Keys{});
  d.expire(130);
  EXPECT_EQ(drain(d), (Keys{ch('a'), ch(0)}));
}

// The keys of a decoder, with how they came: "+" marks a pasted key.
struct Came {
  Key key;
  bool pasted;
  friend bool operator==(const Came&, const Came&) = default;
};
void PrintTo(const Came& c, std::ostream* os) {
  *os << (c.pasted ? "+" : "") << (c.key.extended ? "scan " : "char ") << int(c.key.code);
}
using Cames = std::vector<Came>;

Cames drainInputs(KeyDecoder& d, std::vector<std::uint32_t>* arrivals = nullptr) {
  Cames out;
  while (auto k = d.takeInput()) {
    out.push_back({k->key, k->pasted});
    if (arrivals) arrivals->push_back(k->arrival);
  }
  return out;
}
Came typed(Key k) {
  return {k, false};
}
Came pasted(Key k) {
  return {k, true};
}

TEST(KeyDecoder, PastedTextIsCharactersAndLineBreaks) {
  const Came enter = pasted(ch(13)), nul = pasted(ch(0));
  struct PasteCase {
    const char* what;
    std::string bytes;
    Cames keys;
  };
  const PasteCase cases[] = {
      {"text and line breaks, then a key typed",
       "\x1b[200~Ab\r\nc\x1b[201~x",
       {pasted(ch('A')), pasted(ch('b')), enter, pasted(ch('c')), typed(ch('x'))}},
      {"CR, LF and CR LF are one Enter each; LF CR two",
       "\x1b[200~\r.\n.\r\n.\n\r\x1b[201~",
       {enter, pasted(ch('.')), enter, pasted(ch('.')), enter, pasted(ch('.')), enter, enter}},
      {"control bytes, Backspace and Esc are NUL, and start no key",
       std::string("\x1b[200~\t\x08\x7f\x01\0\x1b[A\x1bh\x1b[201~", 22),
       {nul, nul, nul, nul, nul, nul, pasted(ch('[')), pasted(ch('A')), nul, pasted(ch('h'))}},
      {"UTF-8 and accents as typed",
       "\x1b[200~\xc3\xa9\xe2\x82\xac\xe2\x99\xaa"
       "e\xcc\x81\x1b[201~",
       {pasted(ch(130)), nul, nul, pasted(ch(130))}},
      {"an Esc right before the closing bracket",
       "\x1b[200~a\x1b\x1b[201~\x1b",
       {pasted(ch('a')), nul, typed(ch(27))}},
      {"an opening bracket inside a paste changes nothing",
       "\x1b[200~a\x1b[200~b\x1b[201~c",
       {pasted(ch('a')), pasted(ch('b')), typed(ch('c'))}},
      {"a closing bracket alone is dropped", "\x1b[201~q", {typed(ch('q'))}},
  };
  for (const PasteCase& c : cases) {
    KeyDecoder d;
    d.feed(c.bytes, 0);
    d.expire(1000);
    EXPECT_EQ(drainInputs(d), c.keys) << c.what;
  }
}

TEST(KeyDecoder, APasteLastsUntilItsClosingBracketHoweverItIsSplit) {
  const std::string paste = "\x1b[200~Ne\xcc\x81 \xe2\x95\x94\r\nYES\x1b[201~\x1b[A";
  const Cames expected = {pasted(ch('N')), pasted(ch(130)), pasted(ch(' ')),
                          pasted(ch(201)), pasted(ch(13)),  pasted(ch('Y')),
                          pasted(ch('E')), pasted(ch('S')), typed(sc(72))};
  for (std::size_t cut = 0; cut <= paste.size(); ++cut) {
    KeyDecoder d;
    std::vector<std::uint32_t> arrivals;
    d.feed(paste.substr(0, cut), 0);
    // Once its opening bracket is in, a paste outlasts the Esc time-out
    // (the arrow typed after it does not):
    // the program takes what has come so far long after, and the rest
    // still belongs to the paste.
    if (cut >= 6 && cut <= paste.size() - 3) d.expire(1'000);
    Cames keys = drainInputs(d, &arrivals);
    d.feed(paste.substr(cut), 2'000);
    d.expire(10'000);
    const Cames rest = drainInputs(d, &arrivals);
    keys.insert(keys.end(), rest.begin(), rest.end());
    ASSERT_EQ(keys, expected) << "cut at " << cut;
    // The pasted keys share one arrival, the key typed after has its own.
    for (std::size_t i = 1; i + 1 < arrivals.size(); ++i)
      EXPECT_EQ(arrivals[i], arrivals[0]) << "cut at " << cut;
    EXPECT_NE(arrivals.back(), arrivals[0]) << "cut at " << cut;
  }
}

// A paste whose closing bracket never comes ends at the paste's own
// time-out (far past the Esc time-out): what came of it is typed into the
// field, and keys typed after it are keys again.
TEST(KeyDecoder, APasteNeverClosedEndsAtItsTimeOut) {
  KeyDecoder::Options options;
  options.pasteTimeoutMs = 3000;
  for (const char* tail : {"", "\r", "\x1b[20", "e", "e\xcc"}) {
    KeyDecoder d(options);
    d.feed(std::string("\x1b[200~ab") + tail, 0);
    EXPECT_EQ(d.deadline(), 3000) << tail;
    d.expire(2999);
    Cames keys = drainInputs(d);
    d.expire(3000);
    const Cames rest = drainInputs(d);
    keys.insert(keys.end(), rest.begin(), rest.end());
    Cames expected = {pasted(ch('a')), pasted(ch('b'))};
    if (tail == std::string_view("\r")) expected.push_back(pasted(ch(13)));
    if (tail[0] == 'e') expected.push_back(pasted(ch('e')));
    if (tail == std::string_view("e\xcc")) expected.push_back(pasted(ch(0)));
    EXPECT_EQ(keys, expected) << tail;
    EXPECT_EQ(d.deadline(), std::nullopt) << tail;
    d.feed("\x1b", 4000);
    d.feed("[Ax", 4050);
    EXPECT_EQ(drainInputs(d), (Cames{typed(sc(72)), typed(ch('x'))})) << tail;
  }
}

TEST(KeyDecoder, KeysOfOneReadArriveTogether) {
  KeyDecoder d;
  std::vector<std::uint32_t> arrivals;
  d.feed("ab\x1b", 0);
  d.expire(100);  // the lone Esc settled: no read brought it, an arrival of its own
  d.feed("\x1b[", 200);
  d.feed("Ac\x1b[200~de\x1b[201~fg", 210);
  drainInputs(d, &arrivals);
  ASSERT_EQ(arrivals.size(), 9u);
  const auto a = arrivals;
  EXPECT_EQ(a[0], a[1]);
  EXPECT_NE(a[2], a[1]);
  EXPECT_NE(a[3], a[2]) << "the arrow came with the read that finished it";
  EXPECT_EQ(a[4], a[3]);
  EXPECT_EQ(a[5], a[6]);
  EXPECT_NE(a[5], a[4]);
  EXPECT_EQ(a[7], a[8]);
  EXPECT_NE(a[7], a[6]);
  EXPECT_NE(a[7], a[4]);
}

// Across an exec the next decoder goes on with an unfinished paste; the
// pasted keys and the NULs decoded already are not handed over, since the
// next program's first question would only drop them.
TEST(KeyDecoder, BacklogGoesOnWithAPasteUnderWay) {
  KeyDecoder d;
  d.feed(std::string("x\0\x1b[200~ab\x1b[20", 14), 0);
  const KeyDecoder::Backlog backlog = d.backlog();
  EXPECT_EQ(backlog.keys, Keys{ch('x')});
  KeyDecoder next;
  next.resume(backlog, 0);
  next.feed("1~y", 10);
  EXPECT_EQ(drainInputs(next), (Cames{typed(ch('x')), typed(ch('y'))}));

  KeyDecoder cut;
  cut.feed("\x1b[200~an", 0);
  KeyDecoder after;
  after.resume(cut.backlog(), 0);
  after.feed("\xcc\x83\x1b[201~", 10);
  EXPECT_EQ(drainInputs(after), (Cames{pasted(ch(164))}))
      << "the letter held for its accent goes across";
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
  // ¤ is not in code page 437, and the C1 control 0x85 is no character.
  EXPECT_EQ(decodeAll("\xe9\xa3\xa4\x85"
                      "a",
                      options),
            (Keys{ch(130), ch(156), ch(0), ch(0), ch('a')}));
}

TEST(KeyDecoder, LoneEscWaitsForItsTimeOut) {
  KeyDecoder d;
  d.feed("\x1b", 100);
  EXPECT_EQ(d.deadline(), 200) << "100 ms by default";
  d.expire(199);
  EXPECT_FALSE(d.hasKey());
  d.feed("h", 190);
  EXPECT_EQ(drain(d), Keys{sc(35)});
  EXPECT_EQ(d.deadline(), std::nullopt);

  d.feed("\x1b", 300);
  d.expire(400);
  d.feed("h", 401);
  EXPECT_EQ(drain(d), (Keys{ch(27), ch('h')}));
}

// Each byte of a key sequence restarts the time-out: a key whose bytes come
// in apart, each within the time-out of the one before, is still the key.
TEST(KeyDecoder, TheTimeOutRunsFromTheLastByteThatCame) {
  KeyDecoder::Options options;
  options.escapeTimeoutMs = 40;
  KeyDecoder d(options);
  d.feed("\x1b", 0);
  d.expire(39);
  d.feed("[", 39);
  d.expire(78);
  d.feed("1;5", 78);
  d.expire(117);
  d.feed("F", 117);
  EXPECT_EQ(drain(d), Keys{sc(pc::CtrlEnd)});
  // A gap of the whole time-out splits the key.
  d.feed("\x1b", 200);
  d.expire(240);
  d.feed("[A", 241);
  EXPECT_EQ(drain(d), (Keys{ch(27), ch('['), ch('A')}));
}

TEST(KeyDecoder, EscapeTimeOutFromEscdelay) {
  struct Setting {
    const char* value;
    std::int64_t ms;
  };
  for (auto c : {Setting{nullptr, 100}, Setting{"", 100}, Setting{"0", 0}, Setting{"250", 250},
                 Setting{"60000", 60000}, Setting{"60001", 100}, Setting{"-5", 100},
                 Setting{"+5", 100}, Setting{"25ms", 100}, Setting{" 25", 100}, Setting{"1e3", 100},
                 Setting{"99999999999999999999", 100}}) {
    EXPECT_EQ(escapeTimeoutOf(c.value), c.ms) << (c.value ? c.value : "(unset)");
  }
}

TEST(KeyDecoder, UnfinishedSequencesAtTheirTimeOut) {
  EXPECT_EQ(decodeAll("\x1bO"), Keys{sc(24)});
  EXPECT_EQ(decodeAll("\x1b[1;5"), Keys{});
  EXPECT_EQ(decodeAll("\xe2\x95"), Keys{ch(0)});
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
    d.expire(now + 100);
    ASSERT_EQ(d.deadline(), std::nullopt);
    drain(d);
    // Whatever came before, a key typed after the time-out arrives as itself.
    d.feed("\x1b[A", now + 100);
    ASSERT_EQ(drain(d), Keys{sc(72)});
  }
}

}  // namespace
}  // namespace quillory
