// What each program sends to the printer at each point of a job, as bytes:
// job start, one label (label start, text lines, STRIPC's last line and the
// closing blank lines), label end, job end and the test label; and the copy
// count read from the quantity text.
#pragma once
#include <string>
#include <string_view>

#include "core/label_design.h"
#include "core/label_program.h"
#include "platform/handover_file.h"

namespace quillory {

// The printer control strings of the HandoverBlock, sent byte for byte.
struct PrinterCodes {
  std::string_view boundary;  // printerBoundaryCode (B): STRIPB, STRIPC
  std::string_view line;      // printerLineCode (L): STRIPC, before each text line
  std::string_view lastLine;  // printerLastLineCode (S): STRIPC, before the last line

  static PrinterCodes of(const HandoverBlock& b) {
    return {b.printerBoundaryCode(), b.printerLineCode(), b.printerLastLineCode()};
  }
};

// How many text lines one label sends for a height code.
int printedLineCount(ProgramKind kind, std::string_view heightCode);

std::string jobStart(ProgramKind kind, const PrinterCodes& codes);
// Everything of one label before the key check.
std::string labelBody(ProgramKind kind, const LabelDesign& design, const PrinterCodes& codes);
// What follows the key check.
std::string labelEnd(ProgramKind kind, const PrinterCodes& codes);
std::string jobEnd(ProgramKind kind, const PrinterCodes& codes);
// The single label for lining up the stock (quantity "0").
std::string testLabel(ProgramKind kind, const LabelDesign& design, const PrinterCodes& codes);

// The copy count of a quantity text: the whole part of the decimal number it
// begins with (leading blanks skipped, a sign and a decimal point allowed);
// 0 when it does not begin with a number.
long copyCountOf(std::string_view quantityText);

}  // namespace quillory
