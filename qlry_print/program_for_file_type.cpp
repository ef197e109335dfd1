// qlry-print's view of the three label programs, drawn from their own
// program parts (profile and entry fields) and the shared print layout.
#include "qlry_print/program_for_file_type.h"

#include "core/label_program.h"
#include "platform/dos_file_name.h"
#include "stripa/stripa_program.h"
#include "stripb/stripb_program.h"
#include "stripc/stripc_program.h"

namespace quillory {

const std::vector<const PrintProgram*>& PrintProgram::all() {
  static const PrintProgram a(std::make_unique<StripaProgram>());
  static const PrintProgram b(std::make_unique<StripbProgram>());
  static const PrintProgram c(std::make_unique<StripcProgram>());
  static const std::vector<const PrintProgram*> programs{&a, &b, &c};
  return programs;
}

const PrintProgram* PrintProgram::forFileType(std::string_view fileType) {
  for (const PrintProgram* p : all())
    if (dosname::equalIgnoringCase(p->fileType(), fileType)) return p;
  return nullptr;
}

PrintProgram::PrintProgram(std::unique_ptr<LabelProgram> program) : program_(std::move(program)) {}
PrintProgram::~PrintProgram() = default;

std::string_view PrintProgram::name() const {
  return program_->profile().name;
}
std::string_view PrintProgram::fileType() const {
  return program_->profile().fileType;
}
const std::vector<DesignField>& PrintProgram::records() const {
  return program_->profile().records;
}
LabelDesign PrintProgram::emptyDesign() const {
  return LabelDesign(program_->profile().lineCount);
}

void PrintProgram::prepareForPrinting(LabelDesign& d) const {
  // STRIPB's tallest label never has lines 3 and 4: its label screen
  // empties them when it opens, before text entry and printing.
  if (program_->profile().kind == ProgramKind::StripB && d.heightCode == "6") {
    d.lines[2].clear();
    d.lines[3].clear();
  }
}

std::vector<PrintedField> PrintProgram::printedFields(const LabelDesign& d, bool testLabel) const {
  const ProgramKind kind = program_->profile().kind;
  const std::vector<EntrySlot> slots = program_->entrySlots(d);
  // A printed line without an entry field of its own (STRIPA's line 12)
  // is as wide as the other text lines.
  int lineWidth = 0;
  for (const EntrySlot& s : slots)
    if (s.field.kind == DesignField::Kind::Line) lineWidth = std::max(lineWidth, s.width);
  auto widthOf = [&](DesignField f) {
    for (const EntrySlot& s : slots)
      if (s.field == f) return s.width;
    return lineWidth;
  };
  std::vector<PrintedField> fields;
  const int count = printedLineCount(kind, d.heightCode);
  for (int n = 1; n <= count; ++n)
    fields.push_back({DesignField::textLine(n), widthOf(DesignField::textLine(n))});
  if (kind == ProgramKind::StripC)
    fields.push_back({DesignField::last(), widthOf(DesignField::last())});
  // STRIPA's test label of the tallest stock shows line 12 (print_layout).
  if (testLabel && kind == ProgramKind::StripA && count == 11)
    fields.push_back({DesignField::textLine(12), lineWidth});
  return fields;
}

std::string PrintProgram::jobStart(const PrinterCodes& codes) const {
  return quillory::jobStart(program_->profile().kind, codes);
}
std::string PrintProgram::labelBody(const LabelDesign& d, const PrinterCodes& codes) const {
  return quillory::labelBody(program_->profile().kind, d, codes);
}
std::string PrintProgram::labelEnd(const PrinterCodes& codes) const {
  return quillory::labelEnd(program_->profile().kind, codes);
}
std::string PrintProgram::jobEnd(const PrinterCodes& codes) const {
  return quillory::jobEnd(program_->profile().kind, codes);
}
std::string PrintProgram::testLabel(const LabelDesign& d, const PrinterCodes& codes) const {
  return quillory::testLabel(program_->profile().kind, d, codes);
}

}  // namespace quillory
