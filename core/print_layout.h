// What a program sends to the printer at each point of a job, as bytes made
// from its profile's print layout, the design and the printer control
// strings alone (no Session): job start, one label (label start, text lines,
// the last line and the closing blank lines), label end, job end and the
// test label; and the copy count read from the quantity text.
#pragma once
#include <string>
#include <string_view>

#include "core/label_design.h"
#include "core/program_profile.h"
#include "platform/handover_file.h"

namespace quillory {

// The printer control strings of the HandoverBlock, sent byte for byte.
struct PrinterCodes {
  std::string_view boundary;  // printerBoundaryCode (B)
  std::string_view line;      // printerLineCode (L)
  std::string_view lastLine;  // printerLastLineCode (S)

  static PrinterCodes of(const HandoverBlock& b) {
    return {b.printerBoundaryCode(), b.printerLineCode(), b.printerLastLineCode()};
  }
};

// How many text lines one label sends for a height code.
int printedLineCount(const ProgramProfile& program, std::string_view heightCode);

std::string jobStart(const ProgramProfile& program, const PrinterCodes& codes);
// Everything of one label before the key check.
std::string labelBody(const ProgramProfile& program, const LabelDesign& design,
                      const PrinterCodes& codes);
// What follows the key check.
std::string labelEnd(const ProgramProfile& program, const PrinterCodes& codes);
std::string jobEnd(const ProgramProfile& program, const PrinterCodes& codes);
// A whole job of `copies` labels with no key pressed between them: job
// start, each label's body and end, job end (none below 1 copy but the job's
// start and end).
std::string wholeJob(const ProgramProfile& program, const LabelDesign& design,
                     const PrinterCodes& codes, long copies);
// The single label for lining up the stock (quantity "0").
std::string testLabel(const ProgramProfile& program, const LabelDesign& design,
                      const PrinterCodes& codes);

// The copy count of a quantity text: the whole part of the decimal number it
// begins with (leading blanks skipped, a sign and a decimal point allowed);
// 0 when it does not begin with a number.
long copyCountOf(std::string_view quantityText);

}  // namespace quillory
