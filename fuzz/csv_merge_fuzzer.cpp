// Fuzzes qlry-print's data file merge: the input's first line is a STRIPC
// label line (placeholders, braces), the rest the CSV data file. Besides not
// crashing: the records and the outcome do not depend on how the file is
// split into reads; records are numbered by the lines they start on, in
// order; every merged line fits its field, holds no line break and, where
// the label's own text holds none, no control code that a printer would
// obey; and records written out again as CSV read back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/csv_records.h"
#include "qlry_print/label_merge.h"
#include "qlry_print/program_for_file_type.h"

namespace {

using namespace quillory;
using Records = std::vector<std::vector<std::string>>;

struct Outcome {
  Records records;
  std::vector<long> numbers;
  std::vector<std::string> merged;  // the printed lines of each record's label
  std::string error;
};

// Line-break bytes: only the label's own text may hold them, never a field.
std::size_t breaks(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '\r' || c == '\n';
  return n;
}

// Codes a printer takes as commands (code page 437 shows glyphs for them).
std::size_t controls(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  return n;
}

// The lines of `s`, as the reader counts them: LF, CR LF or a CR alone ends
// one.
long linesIn(std::string_view s) {
  long n = 1;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++n;
  return n;
}

Outcome merge(const qprint::FoundLabel& label, std::string_view csv, std::size_t chunk) {
  Outcome o;
  std::optional<qprint::LabelMerge> m, byBody;
  const PrinterCodes codes{"\x0c", "<L>", "\x1b(s3B"};
  try {
    qprint::CsvReader reader("f.csv", [&](const std::vector<std::string>& fields, long number) {
      o.records.push_back(fields);
      FUZZ_CHECK(number >= 1 && (o.numbers.empty() || number > o.numbers.back()));
      o.numbers.push_back(number);
      if (!m) {
        m.emplace(label, false, fields, "f.csv");
        byBody.emplace(label, false, fields, "f.csv");
        return;
      }
      // The body made from the compiled template is that of the merged
      // design, and refused for the same fault.
      std::string body, bodyError;
      try {
        body = byBody->bodyFor(fields, number, codes);
      } catch (const qprint::BadInput& e) {
        bodyError = e.what();
      }
      try {
        m->designFor(fields, number);
      } catch (const qprint::BadInput& e) {
        FUZZ_CHECK(bodyError == e.what());
        throw;
      }
      const LabelDesign& d = m->designFor(fields, number);
      FUZZ_CHECK(bodyError.empty() && body == label.program->labelBody(d, codes));
      for (const PrintedField& f : label.program->printedFields(d, false)) {
        const std::string& line = fieldOf(d, f.field);
        FUZZ_CHECK(line.size() <= static_cast<std::size_t>(f.width));
        FUZZ_CHECK(breaks(line) == breaks(fieldOf(label.design, f.field)));
        const std::size_t own = controls(fieldOf(label.design, f.field));
        FUZZ_CHECK(own != 0 || controls(line) == 0);
        o.merged.push_back(line);
      }
    });
    for (std::size_t i = 0; i < csv.size(); i += chunk) reader.feed(csv.substr(i, chunk));
    reader.finish();
  } catch (const qprint::BadInput& e) {
    o.error = e.what();
  }
  return o;
}

std::string quoted(const std::string& field) {
  std::string out = "\"";
  for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = 1 + data[0] % 7;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view line = input.substr(0, lineEnd);
  const std::string_view csv =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  const PrintProgram* program = PrintProgram::forFileType(".LB3");
  qprint::FoundLabel label{program, program->emptyDesign(), "F.LB3"};
  label.design.heightCode = "1";
  label.design.lines[0] = std::string(line.substr(0, line.find('|')));
  label.design.lastLine =
      line.find('|') == std::string_view::npos ? "" : std::string(line.substr(line.find('|') + 1));

  const Outcome whole = merge(label, csv, csv.size() + 1);
  const Outcome pieces = merge(label, csv, chunk);
  FUZZ_CHECK(whole.records == pieces.records);
  FUZZ_CHECK(whole.numbers == pieces.numbers);
  FUZZ_CHECK(whole.numbers.empty() || whole.numbers.back() <= linesIn(csv));
  FUZZ_CHECK(whole.merged == pieces.merged);
  FUZZ_CHECK(whole.error == pieces.error);

  // A file that read without a CSV fault, written out again with every field
  // quoted, reads back as the same records.
  if (whole.error.find("malformed CSV") == std::string::npos &&
      whole.error.find("longer than") == std::string::npos) {
    std::string again;
    for (const auto& record : whole.records) {
      for (std::size_t i = 0; i < record.size(); ++i) again += (i ? "," : "") + quoted(record[i]);
      again += "\r\n";
    }
    Records back;
    qprint::CsvReader reader("again.csv",
                             [&](const std::vector<std::string>& f, long) { back.push_back(f); });
    reader.feed(again);
    reader.finish();
    // A record that is one empty field is a blank line to the reader; quoted
    // it is a record of its own, so compare only where none was read.
    bool blank = false;
    for (const auto& r : whole.records) blank = blank || (r.size() == 1 && r[0].empty());
    if (!blank) FUZZ_CHECK(back == whole.records);
  }
  return 0;
}
