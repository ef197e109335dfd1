// The label programs as qlry-print sees them: which program a file type
// belongs to, the records of its label files, and what it prints. This is
// the one place that knows how the programs describe themselves; everything
// else of qlry-print goes through it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/label_design.h"
#include "core/print_layout.h"
#include "core/program_profile.h"

namespace quillory {

// A text field of a label as it is printed, and how many characters the
// program's entry field for it holds.
struct PrintedField {
  DesignField field;
  int width;
};

class PrintProgram {
 public:
  // The program of a file type such as ".LB1" (either case); nullptr when
  // no program has that type.
  static const PrintProgram* forFileType(std::string_view fileType);
  // The programs of the list (programs.list), in its order.
  static const std::vector<const PrintProgram*>& all();

  explicit PrintProgram(const ProgramProfile& profile) : profile_(profile) {}

  const ProgramProfile& profile() const { return profile_; }
  std::string_view name() const;      // "STRIPA"
  std::string_view fileType() const;  // ".LB1"
  // The records of a label file, in order.
  const std::vector<DesignField>& records() const;
  // An empty LabelDesign of the program.
  LabelDesign emptyDesign() const;
  // The design as the program prints it after loading: what opening the
  // label screen changes before any line is typed.
  void prepareForPrinting(LabelDesign& d) const;
  // The text fields that one label of a job (or the test label) prints for
  // the design's height, each with the width of its entry field.
  std::vector<PrintedField> printedFields(const LabelDesign& d, bool testLabel) const;

  std::string jobStart(const PrinterCodes& codes) const;
  std::string labelBody(const LabelDesign& d, const PrinterCodes& codes) const;
  std::string labelEnd(const PrinterCodes& codes) const;
  std::string jobEnd(const PrinterCodes& codes) const;
  std::string testLabel(const LabelDesign& d, const PrinterCodes& codes) const;

 private:
  const ProgramProfile& profile_;
};

}  // namespace quillory
