// Glyphs on the terminal: every code has a printable ASCII stand-in, box
// lines find the terminal's line drawing, and the locale decides which
// glyphs are shown as themselves.
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace quillory {
namespace {

TEST(TerminalGlyphs, EveryCodeHasAPrintableAsciiStandIn) {
  for (int code = 0; code < 256; ++code) {
    char c = nearestAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 32 && c <= 126) << "code " << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(c, code);
    }
  }
  // A few that a reader of a label screen must recognise.
  EXPECT_EQ(nearestAscii(130), 'e');  // é
  EXPECT_EQ(nearestAscii(201), '+');  // ╔
  EXPECT_EQ(nearestAscii(205), '=');  // ═
  EXPECT_EQ(nearestAscii(179), '|');  // │
  EXPECT_EQ(nearestAscii(0), ' ');
}

TEST(TerminalGlyphs, BoxCharactersUseLineDrawing) {
  struct Row {
    std::uint8_t code;
    LineGlyph glyph;
  };
  const Row rows[] = {
      {196, LineGlyph::HLine},    {205, LineGlyph::HLine},    {179, LineGlyph::VLine},
      {186, LineGlyph::VLine},    {218, LineGlyph::ULCorner}, {201, LineGlyph::ULCorner},
      {188, LineGlyph::LRCorner}, {199, LineGlyph::LTee},     {182, LineGlyph::RTee},
      {206, LineGlyph::Plus},     {219, LineGlyph::Block},    {'A', LineGlyph::None},
      {130, LineGlyph::None}};
  for (const Row& r : rows) EXPECT_EQ(lineGlyph(r.code), r.glyph) << "code " << int(r.code);
}

class LocaleGlyphsTest : public ::testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }
  std::string saved_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(LocaleGlyphsTest, Utf8LocaleShowsEveryGlyph) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  LocaleGlyphs glyphs;
  for (int code = 1; code < 256; ++code)
    EXPECT_TRUE(glyphs.native(static_cast<std::uint8_t>(code))) << code;
  EXPECT_EQ(glyphs.bytes(201), "\xe2\x95\x94");
  EXPECT_EQ(glyphs.bytes(1), "\xe2\x98\xba");
}

TEST_F(LocaleGlyphsTest, AsciiLocaleNeverGivesBytesAbove127) {
  ASSERT_TRUE(std::setlocale(LC_CTYPE, "C"));
  LocaleGlyphs glyphs;
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(glyphs.native(c), code == 0 || (code >= 32 && code < 127)) << code;  // 0 is a blank
    ASSERT_EQ(glyphs.bytes(c).size(), 1u);
    EXPECT_EQ(glyphs.bytes(c)[0], nearestAscii(c));
  }
}

}  // namespace
}  // namespace quillory
