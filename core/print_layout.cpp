// The printer bytes of a program, from its profile's print layout and its
// height table.
#include "core/print_layout.h"

#include <algorithm>

namespace quillory {
namespace {

constexpr std::string_view CrLf = "\r\n";

void textLine(std::string& out, std::string_view text) {
  out += text;
  out += CrLf;
}

// The result is a view, not a copy: for a control string it points at the bytes `codes` points at,
// so those must outlive its use.
std::string_view bytesOf(const PrintPart& part, const PrinterCodes& codes) {
  switch (part.kind) {
    case PrintPart::Kind::Text:
      return part.text;
    case PrintPart::Kind::BoundaryCode:
      return codes.boundary;
    case PrintPart::Kind::LineCode:
      return codes.line;
    case PrintPart::Kind::LastLineCode:
      return codes.lastLine;
  }
  // Reached only by a kind outside the four above; such a part adds no bytes.
  return {};
}

void append(std::string& out, const PrintParts& parts, const PrinterCodes& codes) {
  for (const PrintPart& part : parts) out += bytesOf(part, codes);
}

std::string bytesOf(const PrintParts& parts, const PrinterCodes& codes) {
  std::string out;
  append(out, parts, codes);
  return out;
}

// Label start and text lines, the last line included.
std::string labelText(const ProgramProfile& p, const LabelDesign& d, const PrinterCodes& codes) {
  // labelBody and testLabel both begin with these bytes, so whatever only one of them sends has to
  // stay out of here.
  std::string out;
  append(out, p.print.labelStart, codes);
  const int count = printedLineCount(p, d.heightCode);
  for (int n = 1; n <= count; ++n) {
    append(out, p.print.beforeEachLine, codes);
    textLine(out, lineOf(d, n));
  }
  // The last line comes on top of the count from the height table, and only for a profile that has
  // one.
  if (p.lastLine) {
    append(out, p.print.beforeLastLine, codes);
    textLine(out, d.lastLine);
  }
  return out;
}

}  // namespace

int printedLineCount(const ProgramProfile& p, std::string_view heightCode) {
  return heightRowOf(p, heightCode).lines;
}

std::string jobStart(const ProgramProfile& p, const PrinterCodes& codes) {
  return bytesOf(p.print.jobStart, codes);
}

std::string labelBody(const ProgramProfile& p, const LabelDesign& d, const PrinterCodes& codes) {
  std::string out = labelText(p, d, codes);
  // A row with 2 blank lines adds two bare CR LF pairs, 4 bytes; 0 adds nothing.
  for (int i = heightRowOf(p, d.heightCode).blankLinesAfter; i > 0; --i) out += CrLf;
  return out;
}

std::string labelEnd(const ProgramProfile& p, const PrinterCodes& codes) {
  return bytesOf(p.print.labelEnd, codes);
}

std::string jobEnd(const ProgramProfile& p, const PrinterCodes& codes) {
  return bytesOf(p.print.jobEnd, codes);
}

std::string wholeJob(const ProgramProfile& p, const LabelDesign& d, const PrinterCodes& codes,
                     long copies) {
  // Every copy is the same, so the label is built once and its bytes are repeated.
  const std::string label = labelBody(p, d, codes) + labelEnd(p, codes);
  std::string out = jobStart(p, codes);
  for (long copy = 1; copy <= copies; ++copy) out += label;
  return out + jobEnd(p, codes);
}

std::string testLabel(const ProgramProfile& p, const LabelDesign& d, const PrinterCodes& codes) {
  const HeightRow& h = heightRowOf(p, d.heightCode);
  // A 0 in the row means the test label is an ordinary label, blank lines included. Any other
  // value leaves the blank lines out and sends that text line once more, after the last line.
  if (h.testLabelLine == 0) return labelBody(p, d, codes) + labelEnd(p, codes);
  std::string out = labelText(p, d, codes);
  textLine(out, lineOf(d, h.testLabelLine));
  return out + labelEnd(p, codes);
}

// " +12.5x" gives 12: the blank and the sign are passed, 1 and then 12 are read, and the point
// ends the loop. "- 5" gives 0, since a blank after the sign is no digit.
long copyCountOf(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  // The index moves past either sign, but only a minus sets the flag.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  constexpr long Ceiling = 1'000'000'000;  // far beyond any count the field holds
  long whole = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    whole = std::min(whole * 10 + (t[i] - '0'), Ceiling);
  // A fraction is cut off; whatever follows the number is not read.
  return negative ? -whole : whole;
}

}  // namespace quillory
