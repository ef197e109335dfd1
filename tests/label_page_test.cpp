// A label as a page: every stock of the three programs at its size, the
// lines in their bands at their pitch, every character's cell on the page,
// and the page following the raw job line for line.
#include "core/label_page.h"

#include <gtest/gtest.h>

#include "core/print_layout.h"
#include "stripa/stripa_program.h"
#include "stripb/stripb_program.h"
#include "stripc/stripc_program.h"

namespace quillory {
namespace {

// Every line of the design filled to its field's width, so the page's
// widest lines are there.
LabelDesign fullDesign(const ProgramProfile& p, std::string height, std::string width) {
  LabelDesign d(designLineCount(p));
  const auto chars = static_cast<std::size_t>(fieldWidthOf(p, width));
  for (std::size_t i = 0; i < d.lines.size(); ++i)
    d.lines[i] = std::string(chars - 1, 'W') + std::to_string(i % 10);
  if (p.lastLine) d.lastLine = std::string(static_cast<std::size_t>(p.lastLine->width), 'L');
  d.heightCode = std::move(height);
  d.widthCode = std::move(width);
  return d;
}

struct StockCase {
  const ProgramProfile* program;
  std::string height;
  std::string width;
  double pageWidth;   // inches
  double pageHeight;  // the label's pitch
};

class PageOfEveryStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(PageOfEveryStock, HasTheStocksSizeAndEveryCellInside) {
  const StockCase& c = GetParam();
  const LabelDesign d = fullDesign(*c.program, c.height, c.width);
  const Page page = labelPage(*c.program, d);
  EXPECT_DOUBLE_EQ(page.width, c.pageWidth);
  EXPECT_DOUBLE_EQ(page.height, c.pageHeight);
  // The page has the raw label's lines: as many bands as line ends.
  const std::string raw = labelBody(*c.program, d, {}) + labelEnd(*c.program, {});
  std::size_t lineEnds = 0;
  for (auto at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at + 2))
    ++lineEnds;
  EXPECT_DOUBLE_EQ(page.height, static_cast<double>(lineEnds) / LinesPerInch);
  for (const PageLine& l : page.lines) {
    SCOPED_TRACE(l.text);
    EXPECT_GE(l.left, 0);
    EXPECT_GE(l.top, 0);
    EXPECT_LE(l.top + 1 / LinesPerInch, page.height + 1e-9);
    EXPECT_GT(l.baseline, l.top);
    EXPECT_LT(l.baseline, l.top + 1 / LinesPerInch);
    EXPECT_LE(l.left + static_cast<double>(l.text.size()) / l.charsPerInch, page.width + 1e-9);
  }
}

const StockCase AllStocks[] = {
    // STRIPA: five widths, five heights (each with one blank line after).
    {&stripaProfile(), "1", "23", 2.5, 2 / 6.0},
    {&stripaProfile(), "2", "28", 3, 3 / 6.0},
    {&stripaProfile(), "3", "33", 3.5, 6 / 6.0},
    {&stripaProfile(), "4", "38", 4, 9 / 6.0},
    {&stripaProfile(), "5", "48", 5, 12 / 6.0},
    // STRIPB: one width; the height includes the space to the next label.
    {&stripbProfile(), "1", "", 2.75, 0.5},
    {&stripbProfile(), "2", "", 2.75, 1},
    {&stripbProfile(), "3", "", 2.75, 1.5},
    {&stripbProfile(), "4", "", 2.75, 2},
    {&stripbProfile(), "6", "", 2.75, 3},
    // STRIPC: five inches wide, the last line condensed to fit.
    {&stripcProfile(), "1", "23", 5, 0.5},
    {&stripcProfile(), "2", "23", 5, 1},
    {&stripcProfile(), "3", "23", 5, 1.5},
};
INSTANTIATE_TEST_SUITE_P(Stocks, PageOfEveryStock, ::testing::ValuesIn(AllStocks));

TEST(LabelPage, LinesStandInTheirBandsAtTheProgramsPitch) {
  const ProgramProfile& c = stripcProfile();
  LabelDesign d(designLineCount(c));
  d.heightCode = "2";
  d.widthCode = "23";
  d.lines = {"ONE", "", "THREE", "FOUR", "", "", ""};
  d.lastLine = "LAST";
  const Page page = labelPage(c, d);
  ASSERT_EQ(page.lines.size(), 4U);  // the empty line 2 draws nothing
  struct Want {
    std::string text;
    int band;
    double pitch;
  };
  const Want want[] = {{"ONE", 0, 5}, {"THREE", 2, 5}, {"FOUR", 3, 5}, {" LAST", 4, 120.0 / 7}};
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    const PageLine& l = page.lines[i];
    EXPECT_EQ(l.text, want[i].text);
    EXPECT_DOUBLE_EQ(l.top, want[i].band / 6.0);
    EXPECT_NEAR(l.baseline, (want[i].band + 0.8) / 6.0, 1e-12);
    EXPECT_DOUBLE_EQ(l.charsPerInch, want[i].pitch);
    EXPECT_EQ(l.left, 0);
  }
}

TEST(LabelPage, ControlStringsAreNotDrawn) {
  // STRIPB's boundary code leads line 1 and ends the job: on a page only the
  // text is there.
  const ProgramProfile& b = stripbProfile();
  LabelDesign d(designLineCount(b));
  d.heightCode = "1";
  d.lines[0] = "FIRST";
  const Page page = labelPage(b, d);
  ASSERT_EQ(page.lines.size(), 1U);
  EXPECT_EQ(page.lines[0].text, "FIRST");
  EXPECT_EQ(page.lines[0].top, 0);
}

TEST(LabelPage, TheTestLabelIsOnePageOfTheLabelsSize) {
  const ProgramProfile& a = stripaProfile();
  LabelDesign d = fullDesign(a, "5", "48");
  d.lines[11] = "TWELVE";
  const Page label = labelPage(a, d);
  const Page test = testLabelPage(a, d);
  EXPECT_EQ(test.height, label.height);
  EXPECT_EQ(test.width, label.width);
  // The tallest stock's test label prints line 12 in place of the blank line.
  ASSERT_FALSE(test.lines.empty());
  EXPECT_EQ(test.lines.back().text, "TWELVE");
  EXPECT_DOUBLE_EQ(test.lines.back().top, 11 / 6.0);
  d.heightCode = "1";
  EXPECT_EQ(testLabelPage(a, d).lines.size(), labelPage(a, d).lines.size());
}

TEST(LabelPage, ALineWiderThanTheStockWidensThePage) {
  // A STRIPC file may give main lines up to 59 characters: at 5 an inch
  // they pass the stock's edge, and the page grows so nothing is cut off.
  const ProgramProfile& c = stripcProfile();
  LabelDesign d = fullDesign(c, "1", "59");
  const Page page = labelPage(c, d);
  EXPECT_DOUBLE_EQ(page.width, 59 / 5.0);
}

}  // namespace
}  // namespace quillory
