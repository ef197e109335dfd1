// Inputs that the fuzz targets (fuzz/) found to break a parser, kept as
// plain cases so that the fault stays fixed without a fuzz build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen_library.h"
#include "platform/terminal/key_decoder.h"

namespace quillory {
namespace {

// The keys a decoder gives, written out as "char 113 scan 71 ...".
std::string keysOf(KeyDecoder& d) {
  std::string keys;
  while (auto k = d.take())
    keys += (k->extended ? "scan " : "char ") + std::to_string(k->code) + " ";
  return keys;
}

// A sequence longer than any key (a report or line noise) arrives in reads
// that happen to end inside it. Split or whole, it must come out the same
// way, and its tail never turns into typed characters: the only character
// is the key typed after it.
TEST(FuzzRegressions, OverlongSequenceSplitAcrossReadsIsDroppedWhole) {
  const std::string csiParams = std::string("\x1b[") + [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += "1;";
    return s;
  }();
  const std::string ss3Params = std::string("\x1bO") + std::string(40, ';');
  // Digits ending in "$", the end of a Shift key on some terminals.
  const std::string dollarParams = std::string("\x1b[") + std::string(31, '0') + "$";
  struct Case {
    std::string sequence;
    std::size_t firstRead;  // bytes in the first read; the rest follow at once
  };
  const Case cases[] = {
      {csiParams + "~", 32},
      {csiParams + "~", 33},
      {ss3Params + "~", 32},
      {dollarParams + "~", 28},
  };
  for (const Case& c : cases) {
    KeyDecoder whole;
    whole.feed(c.sequence + "q", 0);
    whole.expire(1000);

    KeyDecoder split;
    split.feed(std::string_view(c.sequence).substr(0, c.firstRead), 0);
    split.feed(c.sequence.substr(c.firstRead) + "q", 0);
    split.expire(1000);

    const std::string wholeKeys = keysOf(whole), splitKeys = keysOf(split);
    EXPECT_EQ(splitKeys, wholeKeys) << "first read of " << c.firstRead << " bytes";
    for (const std::string& keys : {wholeKeys, splitKeys}) {
      EXPECT_EQ(keys.find("char "), keys.size() - std::string("char 113 ").size()) << keys;
    }
  }
}

// A comment or screen name line that ends in more than one CR read, written
// and read again comes back the same.
TEST(FuzzRegressions, ScreenLibraryLinesEndingInSeveralCarriageReturnsReadBackTheSame) {
  std::string text =
      "# pictures\r\r\r\n\r\n# of the box\r\r\nSCREEN BOX\r\r\nCOLOURS a=15,0\r\nTEXT\n";
  for (int r = 0; r < 25; ++r) text += "||\r\r\n";
  text += "PAINT\n";
  for (int r = 0; r < 25; ++r) text += "||\n";
  text += "END\r\r";
  ScreenLibrary first = parseScreenLibrary(text, "t");
  ASSERT_NE(first.find("BOX"), nullptr);
  EXPECT_EQ(first.comment, std::vector<std::string>{" pictures"});
  EXPECT_EQ(first.find("BOX")->comment, std::vector<std::string>{" of the box"});
  const std::string once = formatScreenLibrary(first);
  EXPECT_EQ(formatScreenLibrary(parseScreenLibrary(once, "t")), once);
}

}  // namespace
}  // namespace quillory
