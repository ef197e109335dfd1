// Merging a CSV data file into a label: the CSV rules (quotes, line ends,
// byte order mark), UTF-8 into code page 437, placeholders and braces, the
// width of each program's lines, and the bad data files that print nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "qlry_print/csv_records.h"
#include "qlry_print/label_lookup.h"
#include "qlry_print/label_merge.h"
#include "qlry_print/program_for_file_type.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

std::string records(std::initializer_list<std::string_view> rs) {
  std::string out;
  for (std::string_view r : rs) (out += r) += "\r\n";
  return out;
}

// A STRIPB label of the smallest height: two lines of 25, with no control
// strings, so each label prints "L1 CR LF L2 CR LF CR LF" and the job ends
// with CR LF.
std::string stripbLabel(std::string_view line1, std::string_view line2) {
  return records({line1, line2, "", "", "", "", "", "", "", "", "", "", "", "", "", "1"});
}

std::string printedLabels(
    std::initializer_list<std::pair<std::string_view, std::string_view>> labels) {
  std::string out;
  for (auto [a, b] : labels) out += std::string(a) + "\r\n" + std::string(b) + "\r\n\r\n";
  return out + "\r\n";
}

struct MergeCase {
  const char* what;
  std::string line1, line2;  // the label's lines
  std::string csv;
  int status;
  std::string printedOrError;  // the bytes printed, or a part of the one error line
};

TEST(QlryPrintMerge, CsvRulesPlaceholdersAndBadData) {
  const MergeCase kCases[] = {
      {"quotes, commas and doubled quotes", "{name}", "{city}",
       "name,city\r\n\"Smith, J\",\"A \"\"B\"\" C\"\r\n", 0,
       printedLabels({{"Smith, J", "A \"B\" C"}})},
      {"LF or CR LF, blanks kept, blank lines skipped, no line end at the end", "{name}", "{city}",
       "name,city\n ann , x\r\n\nbob,y", 0, printedLabels({{" ann ", " x"}, {"bob", "y"}})},
      {"a byte order mark is skipped", "{name}", "", "\xEF\xBB\xBFname\nann\n", 0,
       printedLabels({{"ann", ""}})},
      {"UTF-8 becomes code page 437", "{name}", "{city}",
       "name,city\nM\xC3\xBCller,K\xC3\xB6ln \xE2\x96\x91\n", 0,
       printedLabels({{"M\x81ller", "K\x94ln \xB0"}})},
      {"past the first eight bytes: UTF-8, DEL and a line break", "{name}", "{city}",
       "name,city\nABCDEFGHIJ\xC3\xBC,ABCDEFGHIJ\x7F\nABCDEFGHIJKLMNOPQRS,\"ABCDEFGHIJK\nL\"\n", 2,
       "a.csv: record 2, field city: U+007F (a control character) is not in code page 437"},
      {"long plain fields and one with UTF-8 after eight bytes", "{name}", "{city}",
       "name,city\nABCDEFGHIJKLMNOPQRSTUVWXY,abcdefgh\xC3\xBC~\n", 0,
       printedLabels({{"ABCDEFGHIJKLMNOPQRSTUVWXY", "abcdefgh\x81~"}})},
      {"names ignore case; braces doubled are braces", "{NAME}{{x}}", "{{{City}}}",
       "Name,city\nann,rome\n", 0, printedLabels({{"ann{x}", "{rome}"}})},
      {"a field no line uses is not looked at", "{name}", "",
       "name,notes\nann,\"a\nb \xE2\x82\xAC\"\n", 0, printedLabels({{"ann", ""}})},
      {"a line break in a quoted field", "{name}", "{city}",
       "name,city\nann,rome\nbob,\"OS\r\nLO\"\n", 2,
       "a.csv: record 3, field city: a line break inside the field"},
      {"a character code page 437 lacks", "{name}", "{city}", "name,city\nann,\xE2\x82\xAC 5\n", 2,
       "a.csv: record 2, field city: U+20AC \"\xE2\x82\xAC\" is not in code page 437"},
      {"a control character, which would reach the printer", "{name}", "", "name\nA\tB\n", 2,
       "a.csv: record 2, field name: U+0009 (a control character) is not in code page 437"},
      {"bytes that are not UTF-8", "{name}", "", "name\nK\xF6ln\n", 2,
       "a.csv: record 2, field name: a byte that is not UTF-8 is not in code page 437"},
      {"a record with a field missing", "{name}", "{city}", "name,city\nann,rome\nbob\n", 2,
       "a.csv: record 3 has 1 field, the header 2"},
      {"a record with a field too many", "{name}", "", "name\nann,rome\n", 2,
       "a.csv: record 2 has 2 fields, the header 1"},
      {"a placeholder that is no field", "{name}", "{zip}", "name,city\nann,rome\n", 2,
       "C:\\LABELS\\A.LB2: line 2: {zip} is no field of "},
      {"a field the header names twice", "{name}", "", "name,NAME\nann,bob\n", 2,
       "a.csv: the header names the field name 2 times"},
      {"a brace left open", "{name", "", "name\nann\n", 2,
       "A.LB2: line 1: a \"{\" without its \"}\""},
      {"a closing brace alone", "a}b", "", "name\nann\n", 2,
       "A.LB2: line 1: a \"}\" without its \"{\""},
      {"a line longer than its field", "{name}", "{city}",
       "name,city\nann,rome\nbob," + std::string(26, 'x') + "\n", 2,
       "a.csv: record 3: line 2 of C:\\LABELS\\A.LB2 is 26 characters long, its field holds 25"},
      {"a line that just fits", "{name}", "{city}", "name,city\nbob," + std::string(25, 'x') + "\n",
       0, printedLabels({{"bob", std::string(25, 'x')}})},
      {"a header and no record", "{name}", "", "name\r\n", 2, "a.csv: no record after the header"},
      {"no header either", "{name}", "", "", 2, "a.csv: empty (no header record)"},
      {"a quote inside an unquoted field", "{name}", "", "name\nan\"n\n", 2,
       "a.csv: record 2, field 1: malformed CSV"},
      {"a quote left open at the end", "{name}", "", "name\n\"ann\n", 2,
       "a.csv: record 2, field 1: malformed CSV"},
  };
  for (const MergeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    QprintRun q;
    put(q.labelsDir() / "A.LB2", stripbLabel(c.line1, c.line2));
    q.putFile("a.csv", c.csv);
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), c.status) << q.err.str();
    if (c.status == 0) {
      EXPECT_EQ(q.printer.bytes, c.printedOrError);
      EXPECT_EQ(q.err.str(), "");
    } else {
      // One line, and nothing printed: the printer was never opened.
      const std::string err = q.err.str();
      EXPECT_NE(err.find(c.printedOrError), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_EQ(q.printer.opens, 0);
    }
  }
}

TEST(QlryPrintMerge, EachProgramsLinesAreAsWideAsItsEntryFields) {
  struct Case {
    std::string file;
    std::string bytes;  // {v} on the line checked
    std::string line;   // how the error names it
    std::size_t width;
  };
  const Case kCases[] = {
      {"A.LB1", records({"{v}", "", "", "", "", "", "", "", "", "", "", "", "", "1", "23"}),
       "line 1", 23},
      {"A.LB1", records({"", "", "", "{v}", "", "", "", "", "", "", "", "", "", "4", "48"}),
       "line 4", 48},
      {"A.LB2", records({"", "", "", "", "{v}", "", "", "", "", "", "", "", "", "", "", "2"}),
       "line 5", 25},
      {"A.LB3", records({"", "{v}", "", "", "", "", "", "", "2", "23"}), "line 2", 23},
      {"A.LB3", records({"", "", "", "", "", "", "", "{v}", "3", "23"}), "the last line", 75},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file + " " + c.line);
    QprintRun q;
    put(q.labelsDir() / c.file, c.bytes);
    q.putFile("fits.csv", "v\n" + std::string(c.width, 'x') + "\n");
    q.putFile("long.csv", "v\n" + std::string(c.width + 1, 'x') + "\n");
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("fits.csv"), c.file}), 0) << q.err.str();
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("long.csv"), c.file}), 2);
    EXPECT_NE(q.err.str().find(": " + c.line + " of C:\\LABELS\\" + c.file + " is " +
                               std::to_string(c.width + 1) + " characters long, its field holds " +
                               std::to_string(c.width)),
              std::string::npos)
        << q.err.str();
  }
}

TEST(QlryPrintMerge, EachRecordsBodyIsTheBodyOfItsMergedDesign) {
  // Every printed line merged, with text around the fields; control
  // strings that hold most bytes, and then every byte.
  const std::string files[][2] = {
      {"A.LB1",
       records({"<{a}>", "{b}{a}", "", "{{{c}}}", "", "", "", "", "", "", "", "", "", "5", "33"})},
      {"A.LB2",
       records({"{a}", "x{b}", "3", "4", "{c}", "", "", "", "", "", "", "", "", "", "", "6"})},
      {"A.LB3", records({"{a}", "{b}", "", "", "", "", "", "LAST {c} {a}", "3", "23"})},
  };
  std::string most, every;
  for (int b = 1; b < 256; ++b) (b < 250 ? most : every) += static_cast<char>(b);
  every = most + every;
  const std::vector<std::vector<std::string>> rows = {
      {"a", "b", "c"}, {"ANN", "K\xC3\xB6ln", ""}, {"", "\xE2\x95\x94\xC3\xA9", "12345"}};
  for (const std::string& codes : {std::string(), most, every}) {
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name + " with control strings of " + std::to_string(codes.size()) + " bytes");
      QprintRun q;
      put(q.labelsDir() / name, bytes);
      HandoverFile h = readHandoverFile(q.handover());
      const qprint::FoundLabel label = qprint::findLabel(name, h);
      auto part = [&](std::size_t at, std::size_t n) {
        return std::string_view(codes).substr(std::min(at, codes.size()), n);
      };
      const PrinterCodes c{part(0, 100), part(100, 100), part(200, std::string::npos)};
      qprint::LabelMerge byDesign(label, false, rows.front(), "d.csv");
      qprint::LabelMerge byBody(label, false, rows.front(), "d.csv");
      for (std::size_t r = 1; r < rows.size(); ++r) {
        const long number = static_cast<long>(r) + 1;
        const std::string expected =
            label.program->labelBody(byDesign.designFor(rows[r], number), c);
        EXPECT_EQ(byBody.bodyFor(rows[r], number, c), expected);
      }
    }
  }
}

TEST(QlryPrintMerge, ADataFileThatGrowsWhilePrintingStopsAfterTheRecordsChecked) {
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", ""));
  // Larger than one read, so that the printing pass reads on while it prints.
  std::string csv = "v\n";
  for (int i = 0; i < 30000; ++i) csv += "ABCDEFGHI\n";
  q.putFile("a.csv", csv);
  ASSERT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  ASSERT_EQ(q.printer.jobs.size(), 1u);
  const std::string whole = q.printer.jobs.front();
  // A label at a time; a record is added once the first has gone.
  q.printer.batch = 1;
  bool added = false;
  q.afterWrite = [&](int) {
    if (!std::exchange(added, true)) std::ofstream(q.path("a.csv"), std::ios::app) << "LATE\n";
  };
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 2);
  EXPECT_EQ(q.err.str(), "qlry-print: " + q.path("a.csv") + ": changed while printing\n");
  // Every label of the records checked, whole; no job end (CR LF).
  ASSERT_EQ(q.printer.jobs.size(), 2u);
  // (Compared as a whole: a diff of two long jobs would be too long to show.)
  const std::string& got = q.printer.jobs.back();
  EXPECT_EQ(got.size(), whole.size() - 2);
  EXPECT_TRUE(got == whole.substr(0, whole.size() - 2));
  EXPECT_FALSE(q.printer.isOpen());
}

TEST(QlryPrintMerge, ALineThatIsNotPrintedIsNotMerged) {
  // Height "1" of STRIPA prints line 1 only; line 2 may hold anything.
  QprintRun q;
  put(q.labelsDir() / "A.LB1",
      records({"{v}", "{nothing} {", "", "", "", "", "", "", "", "", "", "", "", "1", "23"}));
  q.putFile("a.csv", "v\nann\n");
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  EXPECT_EQ(q.printer.bytes, "ann\r\n\r\n");
}

TEST(QlryPrintMerge, TheTestLabelIsTheFirstRecordsAfterEveryRecordIsChecked) {
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", ""));
  q.putFile("a.csv", "v\nfirst\nsecond\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "-t", "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  EXPECT_EQ(q.printer.jobs, std::vector<std::string>{"first\r\n\r\n\r\n"});
  q.putFile("b.csv", "v\nfirst\n" + std::string(30, 'x') + "\n");
  EXPECT_EQ(q.run({"-H", q.handover(), "-t", "-m", q.path("b.csv"), "A"}), 2);
  EXPECT_EQ(q.printer.opens, 1);
}

TEST(QlryPrintMerge, PreviewShowsTheLinesAsUtf8WithoutControlStrings) {
  QprintRun q;
  HandoverBlock b;
  b.slots[9] = "\x0c";
  q.writeHandover(b);
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", "\x9c 5"));
  q.putFile("a.csv", "v\nK\xC3\xB6ln\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "--preview", "-n", "2", "-m", q.path("a.csv"), "A"}), 0)
      << q.err.str();
  EXPECT_EQ(q.out.str(),
            "K\xC3\xB6ln\n\xC2\xA3 5\n\n"
            "K\xC3\xB6ln\n\xC2\xA3 5\n\n"
            "\n");
  EXPECT_EQ(q.printer.opens, 0);
}

// The reader on its own: records arrive whole however the bytes are split
// into reads, a byte order mark split over reads included.
TEST(QlryPrintMerge, CsvRecordsDoNotDependOnHowTheFileIsRead) {
  const std::string file = "\xEF\xBB\xBFname,\"a \"\"q\"\"\"\r\n\"x,\ny\",2\r\n";
  for (std::size_t chunk : {1u, 2u, 3u, 5u, 64u}) {
    std::vector<std::vector<std::string>> got;
    qprint::CsvReader r(
        "f.csv", [&](const std::vector<std::string>& fields, long) { got.push_back(fields); });
    for (std::size_t i = 0; i < file.size(); i += chunk)
      r.feed(std::string_view(file).substr(i, chunk));
    r.finish();
    EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"name", "a \"q\""}, {"x,\ny", "2"}}))
        << chunk;
  }
}

}  // namespace
}  // namespace quillory
