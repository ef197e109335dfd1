// Fuzzes what qlry-print reads from its options and a data file's other
// forms: record lists (--records) and serial numbers (--serial) from the
// command line, and the CSV reader with a delimiter found from the header,
// a character set recoded through iconv and every fault reported in one
// pass. Besides not crashing: a record list written out again is the same
// list; a serial number has START's digits; the records and faults do not
// depend on how the file is split into reads; a file without a fault reads
// as the reader that stops at the first fault reads it; a merge that
// squeezes and transliterates keeps every line within its field.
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
#include "qlry_print/record_list.h"

namespace {

using namespace quillory;
using Records = std::vector<std::vector<std::string>>;

struct Read {
  Records records;
  std::vector<long> numbers;
  std::vector<std::string> faults;
  char delimiter = 0;
};

const char* const kEncodings[] = {nullptr, "WINDOWS-1252", "ISO-8859-1", "UTF-16", "CP437"};

Read readAll(std::string_view csv, std::size_t chunk, const char* encoding, bool collect) {
  Read r;
  qprint::CsvReader::FaultHandler onFault;
  if (collect) onFault = [&](const std::string& f) { r.faults.push_back(f); };
  qprint::CsvReader reader(
      "f.csv",
      [&](const std::vector<std::string>& fields, long number) {
        FUZZ_CHECK(r.numbers.empty() || number > r.numbers.back());
        r.records.push_back(fields);
        r.numbers.push_back(number);
      },
      std::nullopt, onFault);
  if (encoding) reader.recodeFrom(encoding);
  try {
    for (std::size_t i = 0; i < csv.size(); i += chunk) reader.feed(csv.substr(i, chunk));
    reader.finish();
  } catch (const qprint::BadInput& e) {
    FUZZ_CHECK(!collect);
    r.faults.push_back(e.what());
  }
  r.delimiter = reader.delimiter();
  return r;
}

void checkRecordList(std::string_view text) {
  const auto list = qprint::RecordList::parse(text);
  if (!list) return;
  const std::string again = list->textFrom(1);
  const auto back = qprint::RecordList::parse(again);
  FUZZ_CHECK(back.has_value());
  for (long n : {1L, 2L, 3L, 10L, 99L, 1000L, 123456L}) {
    FUZZ_CHECK(back->holds(n) == list->holds(n));
    // What is left from a record on holds just the records from there.
    const std::string rest = list->textFrom(n);
    if (rest.empty()) {
      FUZZ_CHECK(!list->holds(n));
      continue;
    }
    const auto from = qprint::RecordList::parse(rest);
    FUZZ_CHECK(from.has_value());
    FUZZ_CHECK(!from->holds(n - 1) || n == 1);
    FUZZ_CHECK(from->holds(n) == list->holds(n));
    FUZZ_CHECK(from->holds(n + 1) == list->holds(n + 1));
  }
}

void checkSerial(std::string_view text) {
  const auto serial = qprint::Serial::parse(text);
  if (!serial) return;
  const std::string first = serial->text(0);
  FUZZ_CHECK(first.size() >= text.size());
  FUZZ_CHECK(first.find_first_not_of("0123456789") == std::string::npos);
  FUZZ_CHECK(serial->text(5).size() >= first.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t chunk = 1 + data[0] % 7;
  const char* encoding = kEncodings[(data[0] >> 3) % std::size(kEncodings)];
  const bool squeeze = (data[0] & 0x80) != 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first line: a record list and a serial number, and the label line.
  const std::size_t lineEnd = input.find('\n');
  const std::string_view options = input.substr(0, lineEnd);
  const std::string_view csv =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
  const std::size_t space = options.find(' ');
  checkRecordList(options.substr(0, space));
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : options.substr(space + 1);
  checkSerial(rest.substr(0, rest.find(' ')));

  const Read whole = readAll(csv, csv.size() + 1, encoding, true);
  const Read pieces = readAll(csv, chunk, encoding, true);
  FUZZ_CHECK(whole.records == pieces.records);
  FUZZ_CHECK(whole.numbers == pieces.numbers);
  FUZZ_CHECK(whole.faults == pieces.faults);
  FUZZ_CHECK(whole.delimiter == pieces.delimiter);
  if (whole.faults.empty()) {
    const Read strict = readAll(csv, chunk, encoding, false);
    FUZZ_CHECK(strict.faults.empty() && strict.records == whole.records);
  }

  // The records merged into a STRIPB label of two lines, squeezed or not,
  // with transliteration and numbers.
  if (whole.records.empty()) return 0;
  const PrintProgram* program = PrintProgram::forFileType(".LB2");
  qprint::FoundLabel label{program, program->emptyDesign(), "F.LB2"};
  label.design.heightCode = "1";
  const std::vector<std::string>& header = whole.records.front();
  if (!header.empty()) label.design.lines[0] = "{" + header.front() + "}";
  label.design.lines[1] = header.size() > 1 ? "{" + header[1] + "} {#}" : "{#}";
  try {
    qprint::LabelMerge merge(label, false, header, "f.csv", {true, squeeze, true});
    for (std::size_t i = 1; i < whole.records.size(); ++i) {
      merge.setSerial(std::to_string(i));
      try {
        const LabelDesign& d = merge.designFor(whole.records[i], whole.numbers[i]);
        bool emptySeen = false;
        for (const PrintedField& f : program->printedFields(d, false)) {
          const std::string& line = fieldOf(d, f.field);
          FUZZ_CHECK(line.size() <= static_cast<std::size_t>(f.width));
          // Squeezed, no line with text comes after an empty one.
          if (squeeze && f.field.kind == DesignField::Kind::Line) {
            FUZZ_CHECK(!emptySeen || line.empty());
            emptySeen = emptySeen || line.empty();
          }
        }
      } catch (const qprint::BadInput&) {
      }
    }
    FUZZ_CHECK(merge.transliterated() >= 0);
  } catch (const qprint::BadInput&) {
  }
  return 0;
}
