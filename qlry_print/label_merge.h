// Merging a data file into a label: each printed line of the label is a
// template in which {NAME} stands for the field NAME of the current record
// (names matched ignoring case) and {{ and }} for single braces. Fields are
// UTF-8 in the data file and code page 437 on the label; a merged line must
// fit the entry field of its line.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/label_design.h"
#include "core/print_layout.h"
#include "qlry_print/label_lookup.h"

namespace quillory::qprint {

class Transliterator;

// What a merge does beyond putting fields into lines.
struct MergeRules {
  // A character that code page 437 lacks becomes its nearest form.
  bool transliterate = false;
  // Empty lines close up: the lines below move up, the blank ones go last.
  bool squeeze = false;
  // {#} is the label's number in the run (a field named "#" comes first).
  bool serial = false;
};

class LabelMerge {
 public:
  // `header`: the fields of the data file's first record (none for a run
  // without a data file, whose lines only take {#}). Throws BadInput for a
  // placeholder that names no field (or a field named twice), and for a
  // brace that is neither a placeholder nor doubled.
  LabelMerge(const FoundLabel& label, bool testLabel, const std::vector<std::string>& header,
             std::string dataFileName, MergeRules rules = {});
  ~LabelMerge();
  LabelMerge(const LabelMerge&) = delete;
  LabelMerge& operator=(const LabelMerge&) = delete;

  // A line takes {#}: each label has its own number, set before it is made.
  bool usesSerial() const { return usesSerial_; }
  void setSerial(std::string_view number);
  // The characters changed to their nearest form so far.
  long transliterated() const { return transliterated_; }

  // The label for one record (`number` counts the header as 1). Throws
  // BadInput naming the record and field, or the record and line, for a
  // record with another number of fields than the header, a character that
  // code page 437 lacks or holds only as a control code, bytes that are not
  // UTF-8, a line break in a field, or a line longer than its field.
  const LabelDesign& designFor(const std::vector<std::string>& record, long number);

  // The checks of designFor() alone.
  void check(const std::vector<std::string>& record, long number);

  // The label body (PrintProgram::labelBody) of one record's label, the
  // same bytes as that of designFor()'s design, checked as designFor()
  // checks. Made from a template of the body compiled once for `codes`.
  const std::string& bodyFor(const std::vector<std::string>& record, long number,
                             const PrinterCodes& codes);

 private:
  struct Segment {
    std::string text;  // literal text, when `field` is negative
    int field = -1;    // index into the record
  };
  struct LineTemplate {
    DesignField where;
    int width;
    std::vector<Segment> segments;
  };

  std::string lineName(DesignField f) const;
  // The label file as messages name it: its host path.
  std::string labelName() const;
  // "a.csv: record 3", or "label 3" without a data file.
  std::string recordName(long number) const;
  // The merged lines into design_, closed up with --squeeze; checked.
  void mergeLines(long number);
  // Each field the lines use as code page 437 in converted_.
  void convertRecord(const std::vector<std::string>& record, long number);
  // The length of line `t` for the converted record; a line too long is
  // refused.
  void checkLength(const LineTemplate& t, std::size_t length, long number) const;
  std::size_t lengthOf(const LineTemplate& t) const;  // for the converted record
  // The body as pieces of text and fields; empty when it cannot be made
  // so (a line that the body does not hold exactly once).
  void compileBody(const PrinterCodes& codes);
  // `text` as code page 437; false for a line break, bytes that are not
  // UTF-8, a character the code page lacks or one of its control codes.
  // `cp` is `text` itself when it is printable ASCII, else what `buffer`
  // holds; valid while the record and the buffer are.
  bool convert(std::string_view text, std::string& buffer, std::string_view& cp);
  // The code of `c`, -1 when the code page lacks it.
  int codeOf(char32_t c);
  LineTemplate compile(DesignField where, int width, std::string_view text,
                       const std::vector<std::string>& names);

  const FoundLabel& label_;
  std::string dataFileName_;
  MergeRules rules_;
  std::unique_ptr<Transliterator> transliterator_;
  long transliterated_ = 0;
  bool usesSerial_ = false;
  int serialField_ = -1;             // the slot of converted_ that holds the number
  std::vector<std::string> header_;  // UTF-8, as the file names them
  std::vector<LineTemplate> lines_;
  std::vector<int> used_;  // the fields any line uses
  // Per field of the current record: code page 437, in the record's own
  // string or in its buffer.
  std::vector<std::string_view> converted_;
  std::vector<std::string> buffers_;
  LabelDesign design_;
  bool bodyCompiled_ = false;
  std::vector<Segment> body_;  // the body's template, when it has one
  std::string bodyBytes_;
  // The codes of the first characters, looked up as they come.
  static constexpr std::int16_t Unknown = -2;
  std::array<std::int16_t, 0x800> codes_ = makeUnknown();
  static std::array<std::int16_t, 0x800> makeUnknown() {
    std::array<std::int16_t, 0x800> a{};
    a.fill(Unknown);
    return a;
  }
};

// Why `text` (UTF-8, no line break) cannot be printed, in words, from the
// first thing in it that a label line cannot hold: a character code page 437
// lacks ("U+20AC \"€\" is not in code page 437"), one it holds only among
// its control codes (♪ is 13, a CR to the printer), bytes that are not
// UTF-8; empty when it can be.
// With `nearest` (--transliterate), a character that has a nearest form
// is no fault.
std::string whyNotPrintable(std::string_view text, Transliterator* nearest = nullptr);

}  // namespace quillory::qprint
