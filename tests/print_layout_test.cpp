// The printer bytes of each program: text lines and lines per label for
// every height code, STRIPC's line codes and last line, the test labels,
// control strings with awkward bytes, and the copy count of a quantity.
#include "core/print_layout.h"

#include <gtest/gtest.h>

#include "stripa/stripa_program.h"
#include "stripb/stripb_program.h"
#include "stripc/stripc_program.h"

namespace quillory {
namespace {

// A design whose line n holds "Ln", so the bytes show which lines went out.
LabelDesign namedLines(const ProgramProfile& program, std::string height) {
  LabelDesign d(designLineCount(program));
  for (std::size_t i = 0; i < d.lines.size(); ++i) d.lines[i] = "L" + std::to_string(i + 1);
  d.lastLine = "LAST";
  d.heightCode = std::move(height);
  return d;
}

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

const PrinterCodes NoCodes{};

struct HeightCase {
  const ProgramProfile* program;
  std::string height;
  int textLines;      // text lines sent
  int linesPerLabel;  // line ends of one label, its label end included
};

class PrintHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(PrintHeights, SendTheirTextLinesAndTakeTheirLinesOfStock) {
  const auto& c = GetParam();
  const ProgramProfile& p = *c.program;
  LabelDesign d = namedLines(p, c.height);
  std::string label = labelBody(p, d, NoCodes) + labelEnd(p, NoCodes);
  std::string expected;
  for (int n = 1; n <= c.textLines; ++n) expected += "L" + std::to_string(n) + "\r\n";
  if (p.lastLine) expected += " LAST\r\n";
  EXPECT_EQ(label.substr(0, expected.size()), expected);
  EXPECT_EQ(label.find("L" + std::to_string(c.textLines + 1) + "\r"), std::string::npos);
  EXPECT_EQ(count(label, "\r\n"), static_cast<std::size_t>(c.linesPerLabel));
  EXPECT_EQ(printedLineCount(p, c.height), c.textLines);
}

void PrintTo(const HeightCase& c, std::ostream* os) {
  *os << c.program->name << " height \"" << c.height << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    AllPrograms, PrintHeights,
    ::testing::Values(
        HeightCase{&stripaProfile(), "1", 1, 2}, HeightCase{&stripaProfile(), "2", 2, 3},
        HeightCase{&stripaProfile(), "3", 5, 6}, HeightCase{&stripaProfile(), "4", 8, 9},
        HeightCase{&stripaProfile(), "5", 11, 12}, HeightCase{&stripaProfile(), "", 11, 12},
        HeightCase{&stripaProfile(), "9", 11, 12}, HeightCase{&stripbProfile(), "1", 2, 3},
        HeightCase{&stripbProfile(), "2", 5, 6}, HeightCase{&stripbProfile(), "3", 8, 9},
        HeightCase{&stripbProfile(), "4", 11, 12}, HeightCase{&stripbProfile(), "6", 15, 18},
        HeightCase{&stripbProfile(), "5", 15, 18}, HeightCase{&stripbProfile(), "", 15, 18},
        HeightCase{&stripcProfile(), "1", 1, 3}, HeightCase{&stripcProfile(), "2", 4, 6},
        HeightCase{&stripcProfile(), "3", 7, 9}, HeightCase{&stripcProfile(), "4", 7, 9},
        HeightCase{&stripcProfile(), "", 7, 9}));

TEST(PrintLayout, ControlStringsGoOutRawAtTheirPoints) {
  const std::string B("B\0\r\n", 4), L("\x1bL\0", 3), S("S\x0c", 2);
  PrinterCodes codes{B, L, S};

  LabelDesign c = namedLines(stripcProfile(), "2");
  EXPECT_EQ(jobStart(stripcProfile(), codes), B);
  EXPECT_EQ(labelBody(stripcProfile(), c, codes),
            L + "L1\r\n" + L + "L2\r\n" + L + "L3\r\n" + L + "L4\r\n" + S + " LAST\r\n" + "\r\n");
  EXPECT_EQ(labelEnd(stripcProfile(), codes), B);
  EXPECT_EQ(jobEnd(stripcProfile(), codes), B);

  LabelDesign b = namedLines(stripbProfile(), "6");
  std::string body = labelBody(stripbProfile(), b, codes);
  EXPECT_EQ(body.substr(0, B.size() + 4), B + "L1\r\n");
  EXPECT_EQ(body.substr(body.size() - 9), "L15\r\n\r\n\r\n");
  EXPECT_EQ(count(body, B), 1u);
  EXPECT_EQ(jobStart(stripbProfile(), codes), "");
  EXPECT_EQ(labelEnd(stripbProfile(), codes), "\r\n");
  EXPECT_EQ(jobEnd(stripbProfile(), codes), B + "\r\n");

  // STRIPA sends none of them.
  LabelDesign a = namedLines(stripaProfile(), "2");
  EXPECT_EQ(jobStart(stripaProfile(), codes) + labelBody(stripaProfile(), a, codes) +
                labelEnd(stripaProfile(), codes) + jobEnd(stripaProfile(), codes),
            "L1\r\nL2\r\n\r\n");
}

TEST(PrintLayout, AWholeJobWithoutASession) {
  // Two copies of the smallest label, as the print step sends them when no
  // key is pressed; no copies leave the job's start and end alone.
  const PrinterCodes codes{"<B>", "<L>", "<S>"};
  struct Case {
    const ProgramProfile* program;
    std::string twoCopies;
    std::string none;
  };
  for (const Case& c :
       {Case{&stripaProfile(), "ONE\r\n\r\nONE\r\n\r\n", ""},
        Case{&stripbProfile(), "<B>ONE\r\nTWO\r\n\r\n<B>ONE\r\nTWO\r\n\r\n<B>\r\n", "<B>\r\n"},
        Case{&stripcProfile(), "<B><L>ONE\r\n<S> LAST\r\n\r\n<B><L>ONE\r\n<S> LAST\r\n\r\n<B><B>",
             "<B><B>"}}) {
    LabelDesign d(designLineCount(*c.program));
    d.heightCode = "1";
    d.lines[0] = "ONE";
    d.lines[1] = "TWO";
    d.lastLine = "LAST";
    EXPECT_EQ(wholeJob(*c.program, d, codes, 2), c.twoCopies) << c.program->name;
    EXPECT_EQ(wholeJob(*c.program, d, codes, 0), c.none) << c.program->name;
  }
}

TEST(PrintLayout, LinesGoOutExactlyAsStored) {
  LabelDesign a(12);
  a.heightCode = "2";
  a.lines[0] = "  left pad ";
  a.lines[1] = "";
  EXPECT_EQ(labelBody(stripaProfile(), a, NoCodes), "  left pad \r\n\r\n\r\n");
}

TEST(PrintLayout, TestLabels) {
  const std::string B = "<B>", L = "<L>", S = "<S>";
  PrinterCodes codes{B, L, S};
  // STRIPA: line 12 in place of the closing blank line on the tallest stock only.
  EXPECT_EQ(testLabel(stripaProfile(), namedLines(stripaProfile(), "1"), codes), "L1\r\n\r\n");
  for (std::string h : {"5", "x"}) {
    std::string t = testLabel(stripaProfile(), namedLines(stripaProfile(), h), codes);
    EXPECT_EQ(count(t, "\r\n"), 12u) << h;
    EXPECT_EQ(t.substr(t.size() - 10), "L11\r\nL12\r\n") << h;
    EXPECT_EQ(labelBody(stripaProfile(), namedLines(stripaProfile(), h), codes).find("L12"),
              std::string::npos)
        << "a job never prints line 12";
  }
  // STRIPB: label start to label end, no job end.
  EXPECT_EQ(testLabel(stripbProfile(), namedLines(stripbProfile(), "1"), codes),
            "<B>L1\r\nL2\r\n\r\n");
  // STRIPC: its label end B, no job start and no job end.
  EXPECT_EQ(testLabel(stripcProfile(), namedLines(stripcProfile(), "1"), codes),
            "<L>L1\r\n<S> LAST\r\n\r\n<B>");
}

TEST(PrintLayout, EmptyControlStringsLeaveOnlyLinesAndLineEnds) {
  EXPECT_EQ(labelBody(stripcProfile(), namedLines(stripcProfile(), "1"), NoCodes) +
                labelEnd(stripcProfile(), NoCodes),
            "L1\r\n LAST\r\n\r\n");
  EXPECT_EQ(jobStart(stripcProfile(), NoCodes) + jobEnd(stripcProfile(), NoCodes), "");
  EXPECT_EQ(jobEnd(stripbProfile(), NoCodes), "\r\n");
}

TEST(CopyCount, OfAQuantityText) {
  struct Case {
    std::string_view text;
    long count;
  };
  for (auto [text, expected] :
       {Case{"0", 0},    Case{"", 0},     Case{"00", 0},      Case{" 0", 0},    Case{"A", 0},
        Case{"-1", -1},  Case{"2.5", 2},  Case{"9999", 9999}, Case{"1.", 1},    Case{".5", 0},
        Case{"+3", 3},   Case{" 12", 12}, Case{"3A", 3},      Case{"1 2", 1},   Case{"-", 0},
        Case{"+", 0},    Case{".", 0},    Case{"-0.5", 0},    Case{"1.9.9", 1}, Case{"--1", 0},
        Case{"    ", 0}, Case{"1e3", 1}}) {
    EXPECT_EQ(copyCountOf(text), expected) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace quillory
