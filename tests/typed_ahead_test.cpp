// The terminal handed over across an exec: the decoder's backlog taken up
// by the next decoder as if nothing had come between, the terminal's normal
// modes carried whole, the hand-over variable decoded strictly (valid,
// malformed, too long), and the variable taken out of the environment by
// the process it was meant for.
#include "platform/terminal/typed_ahead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace quillory {
namespace {

using Keys = std::vector<Key>;
using Backlog = KeyDecoder::Backlog;
namespace pc = scancodes;

constexpr Key ch(std::uint8_t c) {
  return Key::character(c);
}
constexpr Key sc(std::uint8_t s) {
  return Key::scan(s);
}

Keys drain(KeyDecoder& d, Keys keys = {}) {
  while (auto k = d.take()) keys.push_back(*k);
  return keys;
}

// Reads (bytes and the time they came) fed to one decoder, `taken` keys
// taken, then the rest handed to a new decoder through the variable's text.
struct HandOverCase {
  const char* what;
  std::vector<std::pair<std::string, std::int64_t>> before;
  std::size_t taken;
  std::string after;  // typed once the next program runs, 1 s later
  Keys expected;      // every key, before and after the hand-over
};

TEST(TypedAhead, TheNextDecoderGoesOnWhereTheLastOneStopped) {
  const std::string longCsi = "\x1b[" + std::string(40, '1');
  const HandOverCase cases[] = {
      {"keys decoded and not taken",
       {{"1\x1b[C\x1b[D", 0}},
       1,
       "",
       {ch('1'), sc(pc::Right), sc(pc::Left)}},
      {"a sequence cut in two by the exec", {{"2\x1b[", 0}}, 1, "C", {ch('2'), sc(pc::Right)}},
      {"a lone Esc settled before a letter", {{"\x1b", 0}, {"a", 100}}, 0, "", {ch(27), ch('a')}},
      {"a lone Esc still waiting", {{"q\x1b", 0}}, 1, "", {ch('q'), ch(27)}},
      {"half a UTF-8 character", {{"\xc3", 0}}, 0, "\xa9", {ch(130)}},
      {"a long sequence being dropped", {{longCsi, 0}}, 0, "111~x", {ch('x')}},
      {"a long sequence with intermediates", {{longCsi + "  ", 0}}, 0, " ~x", {ch('x')}},
      {"a long SS3 sequence", {{"\x1bO" + std::string(40, '2'), 0}}, 0, "2Px", {ch('x')}},
      {"nothing", {{"z", 0}}, 1, "", {ch('z')}},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder first;
    Keys seen;
    for (const auto& [bytes, at] : c.before) {
      first.expire(at);
      first.feed(bytes, at);
    }
    for (std::size_t i = 0; i < c.taken; ++i) seen.push_back(first.take().value());

    auto handed = typed_ahead::decode(typed_ahead::encode(4242, first.backlog()));
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->pid, 4242);
    EXPECT_EQ(handed->in.backlog, first.backlog());
    EXPECT_FALSE(handed->in.normalModes);
    KeyDecoder next;
    next.resume(handed->in.backlog, 1000);
    next.feed(c.after, 1001);
    next.expire(2000);
    EXPECT_EQ(drain(next, seen), c.expected);
  }
}

TEST(TypedAhead, DecodesOnlyWhatItWrites) {
  const std::string manyKeys(4 * typed_ahead::MaxKeys, '0');
  const std::string tooManyKeys = manyKeys + "0031";
  std::string allKeys;
  for (std::size_t i = 0; i < typed_ahead::MaxKeys; ++i) allKeys += "0031";
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"17:0031014d:", true},
      {"17::1b5b", true},
      {"17::", true},
      {"2147483647:0071:", true},
      {"17:" + allKeys + ":" + std::string(2 * typed_ahead::MaxBytes, 'a'), true},
      {"", false},
      {"17", false},
      {"17:0031", false},
      {":0031:", false},     // no process id
      {"017:0031:", false},  // not as it is written
      {"-17:0031:", false},
      {"12345678901:0031:", false},  // longer than any process id
      {"17:0031:00:", false},        // a third colon
      {"17:003:", false},            // half a key
      {"17:0031:1b5", false},        // half a byte
      {"17:0031:1B", false},         // capitals are not written
      {"17:00g1:", false},
      {"17:0231:", false},  // neither character nor scan code
      {"17:0000:", false},  // NUL is no key
      {"17:0100:", false},  // nor scan code 0
      {" 17:0031:", false},
      {"17:0031: ", false},
      {std::string("17:00\0"
                   "31:",
                   9),
       false},
      {"17:" + tooManyKeys + ":", false},
      {"17::" + std::string(2 * typed_ahead::MaxBytes + 2, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto h = typed_ahead::decode(c.text);
    ASSERT_EQ(h.has_value(), c.valid);
    if (h) {
      EXPECT_EQ(typed_ahead::encode(h->pid, h->in.backlog, h->in.normalModes), c.text);
    }
  }
  auto h = typed_ahead::decode("17:0031014d:1b5b");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->in.backlog.keys, (Keys{ch('1'), sc(pc::Right)}));
  EXPECT_EQ(h->in.backlog.bytes, "\x1b[");
}

TEST(TypedAhead, AnOverlongBacklogKeepsTheOldestKeys) {
  Backlog b{Keys(typed_ahead::MaxKeys + 5, ch('x')), "\x1b["};
  b.keys.front() = ch('a');
  auto h = typed_ahead::decode(typed_ahead::encode(17, b));
  ASSERT_TRUE(h);
  ASSERT_EQ(h->in.backlog.keys.size(), typed_ahead::MaxKeys);
  EXPECT_EQ(h->in.backlog.keys.front(), ch('a'));
  EXPECT_EQ(h->in.backlog.bytes, "");  // they came after the keys left out
}

TEST(TypedAhead, TheVariableServesThisProcessOnceAndGoesNoFurther) {
  typed_ahead::handOver({Backlog{{ch('2')}, ""}, std::nullopt});
  ASSERT_NE(std::getenv(typed_ahead::Variable), nullptr);
  auto b = typed_ahead::takeHandedOver();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->backlog.keys, Keys{ch('2')});
  EXPECT_EQ(std::getenv(typed_ahead::Variable), nullptr);
  EXPECT_FALSE(typed_ahead::takeHandedOver());

  // Meant for another process (one started by a program that passed the
  // variable on): ignored, and taken out all the same.
  const std::string other = typed_ahead::encode(static_cast<long>(::getpid()) + 1, {{ch('2')}, ""});
  ::setenv(typed_ahead::Variable, other.c_str(), 1);
  EXPECT_FALSE(typed_ahead::takeHandedOver());
  EXPECT_EQ(std::getenv(typed_ahead::Variable), nullptr);

  ::setenv(typed_ahead::Variable, "rubbish", 1);
  EXPECT_FALSE(typed_ahead::takeHandedOver());
  EXPECT_EQ(std::getenv(typed_ahead::Variable), nullptr);

  // Nothing to hand over: no variable.
  ::setenv(typed_ahead::Variable, other.c_str(), 1);
  typed_ahead::handOver({});
  EXPECT_EQ(std::getenv(typed_ahead::Variable), nullptr);
}

// Modes unlike any default, so that a field lost on the way shows.
termios someModes() {
  termios t;
  std::memset(&t, 0, sizeof t);
  t.c_iflag = ICRNL | IXON;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
  for (std::size_t i = 0; i < NCCS; ++i) t.c_cc[i] = static_cast<cc_t>(i + 1);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B9600);
  return t;
}

bool sameModes(const termios& a, const termios& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TypedAhead, TheTerminalGoesAcrossWithItsNormalModes) {
  const termios modes = someModes();
  // With keys or without, the modes come back whole.
  for (const Backlog& backlog : {Backlog{{ch('1'), sc(pc::Right)}, "\x1b["}, Backlog{}}) {
    const std::string text = typed_ahead::encode(17, backlog, modes);
    auto h = typed_ahead::decode(text);
    ASSERT_TRUE(h) << text;
    EXPECT_EQ(h->in.backlog, backlog);
    ASSERT_TRUE(h->in.normalModes);
    EXPECT_TRUE(sameModes(*h->in.normalModes, modes));
  }

  // Through the environment, also with no key typed ahead.
  typed_ahead::handOver({Backlog{}, modes});
  auto b = typed_ahead::takeHandedOver();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->normalModes);
  EXPECT_TRUE(sameModes(*b->normalModes, modes));
  EXPECT_EQ(std::getenv(typed_ahead::Variable), nullptr);

  // Modes are one whole record or nothing.
  const std::string whole = typed_ahead::encode(17, {}, modes);
  const std::string digits = whole.substr(whole.rfind(':') + 1);
  ASSERT_EQ(digits.size(), 2 * sizeof(termios));
  for (const std::string& bad :
       {std::string("17:::"), "17:::" + digits.substr(2), "17:::" + digits + "00",
        "17:::" + digits + ":", "17:::" + digits.substr(0, digits.size() - 1) + "G",
        "17:::" + digits.substr(0, digits.size() - 2) + "Ab"}) {
    SCOPED_TRACE(bad.substr(0, 12));
    EXPECT_FALSE(typed_ahead::decode(bad));
  }
}

}  // namespace
}  // namespace quillory
