// The printer bytes of the three programs, after the print step's two
// tables: what is sent at each point of a job, and the text lines per
// height code.
#include "core/print_layout.h"

#include <algorithm>

namespace quillory {
namespace {

constexpr std::string_view LineEnd = "\r\n";

const std::string& lineOf(const LabelDesign& d, int n) {
  static const std::string none;
  auto i = static_cast<std::size_t>(n - 1);
  return i < d.lines.size() ? d.lines[i] : none;
}

void textLine(std::string& out, std::string_view text) {
  out += text;
  out += LineEnd;
}

// Blank lines after the text, before the key check.
int closingBlankLines(ProgramKind kind, std::string_view heightCode) {
  switch (kind) {
    case ProgramKind::StripA:
      return 1;
    case ProgramKind::StripB:
      return printedLineCount(kind, heightCode) == 15 ? 2 : 0;
    case ProgramKind::StripC:
      return 1;
  }
  return 0;
}

// Label start and text lines, STRIPC's last line included.
std::string labelText(ProgramKind kind, const LabelDesign& d, const PrinterCodes& codes) {
  std::string out;
  if (kind == ProgramKind::StripB) out += codes.boundary;  // leads text line 1 on its line
  int count = printedLineCount(kind, d.heightCode);
  for (int n = 1; n <= count; ++n) {
    if (kind == ProgramKind::StripC) out += codes.line;
    textLine(out, lineOf(d, n));
  }
  if (kind == ProgramKind::StripC) {
    out += codes.lastLine;
    out += ' ';
    textLine(out, d.lastLine);
  }
  return out;
}

}  // namespace

int printedLineCount(ProgramKind kind, std::string_view h) {
  switch (kind) {
    case ProgramKind::StripA:
      return h == "1" ? 1 : h == "2" ? 2 : h == "3" ? 5 : h == "4" ? 8 : 11;
    case ProgramKind::StripB:
      return h == "1" ? 2 : h == "2" ? 5 : h == "3" ? 8 : h == "4" ? 11 : 15;
    case ProgramKind::StripC:
      return h == "1" ? 1 : h == "2" ? 4 : 7;
  }
  return 0;
}

std::string jobStart(ProgramKind kind, const PrinterCodes& codes) {
  return kind == ProgramKind::StripC ? std::string(codes.boundary) : std::string();
}

std::string labelBody(ProgramKind kind, const LabelDesign& d, const PrinterCodes& codes) {
  std::string out = labelText(kind, d, codes);
  for (int i = closingBlankLines(kind, d.heightCode); i > 0; --i) out += LineEnd;
  return out;
}

std::string labelEnd(ProgramKind kind, const PrinterCodes& codes) {
  switch (kind) {
    case ProgramKind::StripA:
      return {};
    case ProgramKind::StripB:
      return std::string(LineEnd);
    case ProgramKind::StripC:
      return std::string(codes.boundary);
  }
  return {};
}

std::string jobEnd(ProgramKind kind, const PrinterCodes& codes) {
  switch (kind) {
    case ProgramKind::StripA:
      return {};
    case ProgramKind::StripB:
      return std::string(codes.boundary) + std::string(LineEnd);
    case ProgramKind::StripC:
      return std::string(codes.boundary);
  }
  return {};
}

std::string testLabel(ProgramKind kind, const LabelDesign& d, const PrinterCodes& codes) {
  // STRIPA's tallest stock has room for line 12, which the test label shows
  // in place of the closing blank line (a job never sends it).
  if (kind == ProgramKind::StripA && printedLineCount(kind, d.heightCode) == 11) {
    std::string out = labelText(kind, d, codes);
    textLine(out, lineOf(d, 12));
    return out;
  }
  return labelBody(kind, d, codes) + labelEnd(kind, codes);
}

long copyCountOf(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  constexpr long Ceiling = 1'000'000'000;  // far beyond any count the field holds
  long whole = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    whole = std::min(whole * 10 + (t[i] - '0'), Ceiling);
  // A fraction is cut off; whatever follows the number is not read.
  return negative ? -whole : whole;
}

}  // namespace quillory
