// qlry-print's view of the label programs of the list, read from their
// profiles and made into bytes by the shared print layout.
#include "qlry_print/program_for_file_type.h"

#include <deque>

#include "core/text_entry.h"
#include "platform/dos_file_name.h"
#include "programs/program_registry.h"

namespace quillory {

// Wraps each profile from labelPrograms() in a PrintProgram, which answers from that profile what
// a label file holds and what gets printed. The wrappers are built once, on the first call of
// all(), and stay until exit, so pointers from all() and forFileType() can be kept. The printer
// bytes come from free functions that take the profile with the caller's design and codes.
const std::vector<const PrintProgram*>& PrintProgram::all() {
  // A deque keeps each PrintProgram where it was made.
  static const std::deque<PrintProgram> each = [] {
    std::deque<PrintProgram> made;
    // The wrapper holds a reference to *p, not a copy, so the profile must outlive it.
    for (const ProgramProfile* p : labelPrograms()) made.emplace_back(*p);
    return made;
  }();
  static const std::vector<const PrintProgram*> programs = [] {
    std::vector<const PrintProgram*> list;
    for (const PrintProgram& p : each) list.push_back(&p);
    return list;
  }();
  return programs;
}

const PrintProgram* PrintProgram::forFileType(std::string_view fileType) {
  // The first match in list order wins.
  for (const PrintProgram* p : all())
    if (dosname::equalIgnoringCase(p->fileType(), fileType)) return p;
  return nullptr;
}

std::string_view PrintProgram::name() const {
  return profile_.name;
}
std::string_view PrintProgram::fileType() const {
  return profile_.fileType;
}
const std::vector<DesignField>& PrintProgram::records() const {
  return profile_.records;
}
LabelDesign PrintProgram::emptyDesign() const {
  return LabelDesign(designLineCount(profile_));
}

void PrintProgram::prepareForPrinting(LabelDesign& d) const {
  // Changes the caller's design in place.
  clearUntypedLines(profile_, d);
}

std::vector<PrintedField> PrintProgram::printedFields(const LabelDesign& d, bool testLabel) const {
  const HeightRow& h = heightRowOf(profile_, d.heightCode);
  const int width = fieldWidthOf(profile_, d.widthCode);
  std::vector<PrintedField> fields;
  for (int n = 1; n <= h.lines; ++n) fields.push_back({DesignField::textLine(n), width});
  if (profile_.lastLine) fields.push_back({DesignField::last(), profile_.lastLine->width});
  // A testLabelLine of 0 adds nothing. With 3 lines, a last line and testLabelLine 4, a test label
  // gives 1, 2, 3, last, 4.
  if (testLabel && h.testLabelLine > 0)
    fields.push_back({DesignField::textLine(h.testLabelLine), width});
  return fields;
}

std::string PrintProgram::jobStart(const PrinterCodes& codes) const {
  // Without the qualifier, the name would find this member, which hides the free function.
  return quillory::jobStart(profile_, codes);
}
std::string PrintProgram::labelBody(const LabelDesign& d, const PrinterCodes& codes) const {
  return quillory::labelBody(profile_, d, codes);
}
std::string PrintProgram::labelEnd(const PrinterCodes& codes) const {
  return quillory::labelEnd(profile_, codes);
}
std::string PrintProgram::jobEnd(const PrinterCodes& codes) const {
  return quillory::jobEnd(profile_, codes);
}
std::string PrintProgram::testLabel(const LabelDesign& d, const PrinterCodes& codes) const {
  return quillory::testLabel(profile_, d, codes);
}

}  // namespace quillory
