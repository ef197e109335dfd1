// Merging a CSV data file into a label: the CSV rules (quotes, line ends,
// byte order mark), UTF-8 into code page 437, placeholders and braces, the
// width of each program's lines, and the bad data files that print nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/csv_records.h"
#include "qlry_print/label_lookup.h"
#include "qlry_print/label_merge.h"
#include "qlry_print/program_for_file_type.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

// Each string gets a CR LF of its own, the last one too, and an empty string still makes a line:
// records({"a", ""}) is "a\r\n\r\n". Labels depend on this, since their fields are told apart by
// line number alone.
std::string records(std::initializer_list<std::string_view> rs) {
  std::string out;
  for (std::string_view r : rs) (out += r) += "\r\n";
  return out;
}

// A STRIPB label of the smallest height: two lines of 25, with no control
// strings, so each label prints "L1 CR LF L2 CR LF CR LF" and the job ends
// with CR LF.
std::string stripbLabel(std::string_view line1, std::string_view line2) {
  // The empty strings hold the places of fields left unset. The height is the last line, so
  // leaving one out would shift "1" to another field. Both texts go in unmerged, with placeholders
  // and braces as the test gives them.
  return records({line1, line2, "", "", "", "", "", "", "", "", "", "", "", "", "", "1"});
}

// Builds the whole job expected from a stripbLabel, one pair of line texts for each label, in
// printing order. The texts are compared byte for byte with what was printed, so they must be in
// code page 437 already: "M\x81ller", not its UTF-8 form.
std::string printedLabels(
    std::initializer_list<std::pair<std::string_view, std::string_view>> labels) {
  std::string out;
  for (auto [a, b] : labels) out += std::string(a) + "\r\n" + std::string(b) + "\r\n\r\n";
  // The job's end comes once, after the last label: the single pair {"ann", ""} gives "ann" and
  // four CR LF, three of the label and one of the job. A test label and a job stopped early lack
  // this last pair, so their tests don't use this function.
  return out + "\r\n";
}

// One run of a two-line label against a data file. `status` decides how the last field is read:
// with 0 it is the complete job, otherwise text to look for in standard error.
struct MergeCase {
  const char* what;
  std::string line1, line2;  // the label's lines
  std::string csv;
  int status;
  // A case with several faults puts a line feed between the parts, one part for each error line
  // expected. The test splits them there and also counts them, so a part must not hold a line feed
  // of its own.
  std::string printedOrError;  // the bytes printed, or a part of the one error line
};

// Runs the command on each case and checks both outcomes in full: a good file prints exactly the
// expected bytes and no message, a bad one gives the expected number of lines and leaves the
// printer unopened. That a file has one good record before the bad one, as with "ann,rome" before
// "bob", shows that checking ends before printing starts.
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
       "a.csv: record 2, field city: U+007F (a control character) is not in code page 437\n"
       "a.csv: record 3, field city: a line break inside the field"},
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
      {"a byte that is not UTF-8", "{name}", "", "name\nK\xF6ln\n", 2,
       "a.csv: record 2, field name: a byte that is not UTF-8 (\\xF6)"},
      {"an overlong form of \"/\"", "{name}", "", "name\nA\xC0\xAF\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xC0\\xAF)"},
      {"an overlong form of \"/\" in three bytes", "{name}", "", "name\n\xE0\x80\xAF\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xE0\\x80\\xAF)"},
      {"an overlong form of \"A\" past eight plain bytes", "{name}", "",
       "name\nABCDEFGHIJ\xC1\x81\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xC1\\x81)"},
      {"a surrogate", "{name}", "", "name\n\xED\xA0\x80\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xED\\xA0\\x80)"},
      {"past U+10FFFF", "{name}", "", "name\n\xF4\x90\x80\x80\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xF4\\x90\\x80\\x80)"},
      {"a sequence cut short", "{name}", "", "name\nab\xE2\x82\n", 2,
       "a.csv: record 2, field name: bytes that are not UTF-8 (\\xE2\\x82)"},
      {"the largest characters of two, three and four bytes are UTF-8", "{name}", "",
       "name\n\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF\n", 2,
       "a.csv: record 2, field name: U+07FF \"\xDF\xBF\" is not in code page 437"},
      {"a record with a field missing", "{name}", "{city}", "name,city\nann,rome\nbob\n", 2,
       "a.csv: record 3 has 1 field, the header 2"},
      {"a record with a field too many", "{name}", "", "name\nann,rome\n", 2,
       "a.csv: record 2 has 2 fields, the header 1"},
      {"records numbered as lines, blank lines counted", "{name}", "{city}",
       "name,city\n\nann,rome\n\r\n\nbob\n", 2, "a.csv: record 6 has 1 field, the header 2"},
      {"a record that is nothing but separators", "{name}", "",
       "name\n" + std::string(qprint::MaxRecordBytes, ',') + "\n", 2,
       "a.csv: record 2: longer than 16777216 bytes"},
      {"a header of more fields than a spreadsheet has columns", "{name}", "",
       "name" + std::string(qprint::MaxHeaderFields, ',') + "\nann\n", 2,
       "a.csv: record 1: a header of more than 16384 fields"},
      {"a placeholder that is no field", "{name}", "{zip}", "name,city\nann,rome\n", 2,
       "/C/LABELS/A.LB2: line 2: {zip} is no field of "},
      {"a field the header names twice", "{name}", "", "name,NAME\nann,bob\n", 2,
       "a.csv: the header names the field name 2 times"},
      {"a brace left open", "{name", "", "name\nann\n", 2,
       "A.LB2: line 1: a \"{\" without its \"}\""},
      {"a closing brace alone", "a}b", "", "name\nann\n", 2,
       "A.LB2: line 1: a \"}\" without its \"{\""},
      {"a line longer than its field", "{name}", "{city}",
       "name,city\nann,rome\nbob," + std::string(26, 'x') + "\n", 2,
       "/C/LABELS/A.LB2 is 26 characters long, its field holds 25"},
      {"a line that just fits", "{name}", "{city}", "name,city\nbob," + std::string(25, 'x') + "\n",
       0, printedLabels({{"bob", std::string(25, 'x')}})},
      {"a header and no record", "{name}", "", "name\r\n", 2, "a.csv: no record after the header"},
      {"no header either", "{name}", "", "", 2, "a.csv: empty (no header record)"},
      {"a quote inside a field that does not start with one is a quote", "{name}", "{city}",
       "name,city\n5\" WIDE,37\xC2\xB0"
       "36'37.8\"N\nan\"\"n,\" \"\"x\"\"\"\n",
       0,
       printedLabels({{"5\" WIDE",
                       "37\xF8"
                       "36'37.8\"N"},
                      {"an\"\"n", " \"x\""}})},
      {"a quote left open at the end", "{name}", "", "name\n\"ann\n", 2,
       "a.csv: record 2, field name: malformed CSV: a quote left open at the end of the file"},
      {"text after a closing quote", "{name}", "", "name\n\"5\" WIDE\n", 2,
       "a.csv: record 2, field name: malformed CSV: text after the closing quote"},
      {"a header of semicolons is read so", "{name}", "{city}", "name;city\nann;rome, lazio\n", 0,
       printedLabels({{"ann", "rome, lazio"}})},
      {"a header of tabs is read so", "{name}", "{city}", "\nname\tcity\nann\trome; lazio\n", 0,
       printedLabels({{"ann", "rome; lazio"}})},
      {"a comma in the header wins", "{a;b}", "{c}", "a;b,c\nx;y,z\n", 0,
       printedLabels({{"x;y", "z"}})},
      {"a quoted header field hides its separators", "{a;b}", "{c}",
       "\"a;b\",\"c\"\n\"x\",\"\"\"y\"\n", 0, printedLabels({{"x", "\"y"}})},
  };
  for (const MergeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // New for each case, because the printer's bytes and count of opens add up over the runs of
    // one QprintRun; the check for no opens below needs a printer that starts at zero.
    QprintRun q;
    put(q.labelsDir() / "A.LB2", stripbLabel(c.line1, c.line2));
    q.putFile("a.csv", c.csv);
    // The label is named "A" without its file type and is found as A.LB2, the one label file in
    // the data directory. The error text is shown on a mismatch of status, since it says which
    // check refused the file.
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), c.status) << q.err.str();
    if (c.status == 0) {
      EXPECT_EQ(q.printer.bytes, c.printedOrError);
      EXPECT_EQ(q.err.str(), "");
    } else {
      // A line for each fault (and one for each hint: at --encoding, at
      // --transliterate), and nothing printed: the printer was never opened.
      const std::string err = q.err.str();
      // Counts the lines expected: first one for each part, then the hints, for comparison with
      // the line feeds really written.
      std::size_t lines = 0;
      // For "x\ny" the parts are found at 0 and 2, `at` ends at 4 and `lines` at 2. Without a
      // further line feed find() gives npos, the largest value, so min() picks the end of the
      // string and the loop stops after the last part.
      for (std::size_t at = 0; at < c.printedOrError.size(); ++lines) {
        const std::size_t end = std::min(c.printedOrError.find('\n', at), c.printedOrError.size());
        // Looks for the part anywhere in the output, so the order of the error lines is not
        // checked; an additional line is caught by the count below.
        EXPECT_NE(err.find(c.printedOrError.substr(at, end - at)), std::string::npos) << err;
        at = end + 1;
      }
      // One hint is expected for the whole run, however many fields have such bytes, hence an if
      // and not a count of matches.
      if (err.find("not UTF-8") != std::string::npos) ++lines;
      // The quote before " is not in" picks out errors that show the character, as U+20AC does.
      // One for a control character has a closing parenthesis there and brings no hint, so the
      // case with DEL and a line break expects two lines and no more.
      if (err.find("\" is not in code page 437\n") != std::string::npos) ++lines;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), lines) << err;
      EXPECT_EQ(q.printer.opens, 0);
    }
  }
}

// Tries both sides of each limit: a value of exactly `width` characters must print and one of
// `width` + 1 must be refused. With 25 that is 25 and 26, so a limit off by one in either
// direction fails.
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
    // The placeholder stands alone on its line, so the length of the value is the length of the
    // merged line.
    q.putFile("fits.csv", "v\n" + std::string(c.width, 'x') + "\n");
    q.putFile("long.csv", "v\n" + std::string(c.width + 1, 'x') + "\n");
    // The label is named with its file type here, as the cases cover three types.
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("fits.csv"), c.file}), 0) << q.err.str();
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("long.csv"), c.file}), 2);
    // The label file by its path on this computer.
    EXPECT_NE(q.err.str().find(": " + c.line + " of " + (q.labelsDir() / c.file).string() + " is " +
                               std::to_string(c.width + 1) + " characters long, its field holds " +
                               std::to_string(c.width)),
              std::string::npos)
        << q.err.str();
  }
}

// Compares two ways to a label's bytes. One merges a record into a design and has the program
// build the body from it; the other, bodyFor, gives the body directly. The first serves as the
// reference, so a change to the layout of a label must reach both or this test fails.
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
  // Splits the bytes 1 to 255 in two: 249 of them, 1 to 249, go to `most`, and the six from 250 on
  // to `every`. Zero is in neither.
  for (int b = 1; b < 256; ++b) (b < 250 ? most : every) += static_cast<char>(b);
  // Now `every` has all 255 bytes in rising order. Together with `most` and the empty string it
  // gives the loop below three sets of control strings: none, some bytes left free, and no byte
  // from 1 up left free.
  every = most + every;
  // The first row is the header. The others cover plain text, characters beyond ASCII and an empty
  // field at the start and at the end of a record.
  const std::vector<std::vector<std::string>> rows = {
      {"a", "b", "c"}, {"ANN", "K\xC3\xB6ln", ""}, {"", "\xE2\x95\x94\xC3\xA9", "12345"}};
  for (const std::string& codes : {std::string(), most, every}) {
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name + " with control strings of " + std::to_string(codes.size()) + " bytes");
      QprintRun q;
      put(q.labelsDir() / name, bytes);
      // findLabel needs the hand-over data to get from the bare file name to drive C and its data
      // directory, so the label file must be in place before this.
      HandoverFile h = readHandoverFile(q.handover());
      const qprint::FoundLabel label = qprint::findLabel(name, h);
      // substr() throws when its start lies past the end, which part(100, 100) would cause with no
      // control strings; min() makes that an empty piece instead. The views point into `codes`,
      // which lives through the whole round.
      auto part = [&](std::size_t at, std::size_t n) {
        return std::string_view(codes).substr(std::min(at, codes.size()), n);
      };
      // Cuts the bytes into three control strings: 100, 100 and 49 bytes for the 249, with 55 in
      // the last for the 255, and three empty ones for the empty string.
      const PrinterCodes c{part(0, 100), part(100, 100), part(200, std::string::npos)};
      // Each way has a merge object of its own, used for all the rows in turn. Anything a row left
      // behind in one of them would show as a difference at a later row, such as the one with
      // empty fields after a full one.
      qprint::LabelMerge byDesign(label, false, rows.front(), "d.csv");
      qprint::LabelMerge byBody(label, false, rows.front(), "d.csv");
      // Starts at 1 to pass over the header. Records count from 1 with the header as the first, so
      // rows[1] is record 2.
      for (std::size_t r = 1; r < rows.size(); ++r) {
        const long number = static_cast<long>(r) + 1;
        const std::string expected =
            label.program->labelBody(byDesign.designFor(rows[r], number), c);
        EXPECT_EQ(byBody.bodyFor(rows[r], number, c), expected);
      }
    }
  }
}

// Sets the modification time of `path` to `t` (a rewrite that hides itself).
void setModified(const std::string& path, const timespec& t) {
  // The array holds the access time and then the modification time; UTIME_OMIT leaves the first as
  // it is. The change time of the inode can't be set this way and moves on with the call.
  const timespec times[2] = {{0, UTIME_OMIT}, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// With the spool the labels printed are those the check built, whatever the
// file holds meanwhile; a run that has no room for a spool reads the file
// again, and a change it finds there stops the run after the labels of the
// records read before it.
TEST(QlryPrintMerge, ADataFileChangedWhilePrintingPrintsOnlyWhatWasChecked) {
  // Larger than one read and than the spool keeps in memory, so that the
  // printing pass reads on while it prints.
  std::string csv = "v\n";
  // 30000 records of 10 bytes after a header of 2 make 300002 bytes, and a job of 30000 labels.
  for (int i = 0; i < 30000; ++i) csv += "ABCDEFGHI\n";
  // The last record starts at byte 299992, so this is its "I", with the line feed after it.
  // Writing "ZZ" here turns the record into "ABCDEFGHZZ" with no line end and leaves the size at
  // 300002.
  const std::size_t inSecondRead = 300000;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool stopsReadAgain;
  };
  // Cutting to 280000 bytes leaves 27999 whole records and 8 bytes of the next, which must not
  // come out as a label. The last flag says whether a second pass over the file can notice the
  // change; it has no bearing on a run that prints from its spool.
  const Case kCases[] = {
      {"a record added", [](const std::string& p) { std::ofstream(p, std::ios::app) << "LATE\n"; },
       true},
      {"cut short", [](const std::string& p) { std::filesystem::resize_file(p, 280000); }, true},
      {"cut to nothing", [](const std::string& p) { std::filesystem::resize_file(p, 0); }, true},
      {"rewritten in place, its size and time kept",
       [&](const std::string& p) {
         // Taken before the write, which sets a new modification time; the old one is put back
         // from here at the end.
         struct stat st {};
         ASSERT_EQ(::stat(p.c_str(), &st), 0);
         // Opening for reading as well as writing keeps the contents. An output stream alone would
         // cut the file to nothing first, which is another case.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(inSecondRead));
         f << "ZZ";
         // Must come before the time is set back: the bytes may still be in the stream's buffer,
         // and writing them out later would give the file a new modification time again.
         f.close();
         setModified(p, st.st_mtim);
       },
       true},
      {"replaced by a new file under its name (the run reads the one it opened)",
       [](const std::string& p) {
         // The rename puts another file under the name, while a descriptor already open stays with
         // the old one. Both passes of the run therefore see the old data and the job is complete.
         put(p + ".new", "v\nNEW\n");
         std::filesystem::rename(p + ".new", p);
       },
       false},
  };
  for (const bool spooled : {true, false})
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (spooled ? ", spooled" : ", no room for the spool"));
      QprintRun q;
      // Declared after `q`, so it is destroyed first in each round and TMPDIR is restored before
      // the next round starts. It stays empty for a spooled run, which then uses the usual
      // directory.
      std::optional<testing::SpoolDirectoryAs> noRoom;
      if (!spooled) noRoom.emplace(q.path("no such directory"));
      put(q.labelsDir() / "A.LB2", stripbLabel("{v}", ""));
      q.putFile("a.csv", csv);
      // A run without any change gives the job to compare with; `afterWrite` is not set yet.
      ASSERT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
      ASSERT_EQ(q.printer.jobs.size(), 1u);
      // A copy, as the second run adds to `jobs` and may move its elements.
      const std::string whole = q.printer.jobs.front();
      // 9 characters and three CR LF: 15 bytes a label. With the job's end the whole job is 450002
      // bytes.
      const std::size_t label = std::string("ABCDEFGHI\r\n\r\n\r\n").size();
      // A label at a time; the file changes once the first has gone.
      q.printer.batch = 1;
      // Lives outside the callback so that it is remembered from one write to the next.
      bool changed = false;
      q.afterWrite = [&](int) {
        // exchange() gives back the old value, so the change is made after the first write and not
        // repeated; adding a record at each write would be a different test.
        if (!std::exchange(changed, true)) c.change(q.path("a.csv"));
      };
      // A stop needs both: no spool, so that the file is read again, and a change which that
      // reading can see.
      const bool stops = !spooled && c.stopsReadAgain;
      ASSERT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), stops ? 2 : 0);
      ASSERT_EQ(q.printer.jobs.size(), 2u);
      // (Compared as a whole: a diff of two long jobs would be too long to show.)
      const std::string& got = q.printer.jobs.back();
      if (!stops) {
        EXPECT_TRUE(got == whole);
        EXPECT_EQ(q.err.str(), "");
        continue;
      }
      // The labels of the records read before the change, whole; no job end.
      const std::size_t printed = got.size() / label;
      // The header is record 1 and each record gives one label, so after 100 labels, from records
      // 2 to 101, the run goes on at 102: the number printed plus 2.
      EXPECT_EQ(q.err.str(), "qlry-print: " + q.path("a.csv") +
                                 ": changed while printing\nqlry-print: stopped after " +
                                 std::to_string(printed) + " labels; resume with --from-record=" +
                                 std::to_string(printed + 2) + "\n");
      // The change comes after a write, so at least one label is out; less than the full number
      // shows that the run did not go on to the end of the file.
      EXPECT_GT(printed, 0u);
      EXPECT_LT(printed, 30000u);
      // The division that gave `printed` drops a remainder. This shows there was none: neither
      // part of a label nor the two bytes of the job's end.
      EXPECT_EQ(got.size(), printed * label);
      EXPECT_TRUE(got == whole.substr(0, got.size()));
      EXPECT_FALSE(q.printer.isOpen());
    }
}

// The spool holds each record's labels as the check built them: a job that
// goes through its file prints what a run that reads the data file twice
// prints, and stops at a signal with the same line.
TEST(QlryPrintMerge, AJobBuiltIntoItsSpoolPrintsWhatTwoPassesPrint) {
  // Names of many lengths and copies from a field, 0 among them: far more
  // than the spool keeps in memory.
  std::string csv = "name,qty\n";
  // Record by record: i = 1 gives "bb,1", i = 4 gives "eeeee,0", i = 20 gives "u,0". Names run
  // from 1 to 20 letters, within the 25 of a line, and quantities go round from 0 to 3.
  for (int i = 1; i <= 12000; ++i)
    csv += std::string(static_cast<std::size_t>(i % 20 + 1), static_cast<char>('a' + i % 26)) +
           "," + std::to_string(i % 4) + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
  };
  // The jobs have 12000, 18000 and 24003 labels. The second sums the quantities, 3000 times 0 + 1
  // + 2 + 3. The third takes 4999 records and then 3002, 9000 to the last at 12001, three times
  // each. All are longer than the point where the stop comes.
  const Case kCases[] = {
      {"one label a record", {}},
      {"copies from a field, numbered", {"-n", "{qty}", "--serial=1"}},
      {"copies, chosen records", {"-n", "3", "--records=2-5000,9000-"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    struct Run {
      int status;
      std::string job, err;
    };
    // The whole job, and one stopped by a signal late in the job.
    auto run = [&](bool spooled, int stopAt) {
      // Each call has its own root and printer, so the spooled run and the one that reads twice
      // share nothing but the data in `csv`.
      QprintRun q;
      std::optional<testing::SpoolDirectoryAs> noRoom;
      if (!spooled) noRoom.emplace(q.path("no such directory"));
      put(q.labelsDir() / "A.LB2", stripbLabel("{name}", "NO {#}"));
      q.putFile("a.csv", csv);
      q.printer.batch = 1;
      q.afterWrite = [&](int writes) {
        // Sets the flag that the run watches, as a signal handler would, but at a known write, so
        // that both kinds of run are stopped at the same place. With `stopAt` 0 the whole job is
        // printed.
        if (writes == stopAt) q.stop = SIGTERM;
      };
      std::vector<std::string> args = {"-H", q.handover(), "-m", q.path("a.csv")};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back("A");
      const int status = q.run(args);
      // A run that printed nothing has no job, and back() on an empty vector is undefined.
      return Run{status, q.printer.jobs.empty() ? "" : q.printer.jobs.back(), q.err.str()};
    };
    for (const int stopAt : {0, 9500}) {
      SCOPED_TRACE(stopAt ? "stopped" : "whole");
      const Run spooled = run(true, stopAt), twice = run(false, stopAt);
      // 143 is 128 + 15, the number of SIGTERM: the status a shell gives for a command ended by
      // that signal.
      EXPECT_EQ(spooled.status, stopAt ? 143 : 0) << spooled.err;
      EXPECT_EQ(spooled.status, twice.status);
      // For a stopped run this covers the count of labels and the place to resume, which must not
      // depend on where the labels came from. For a whole job the two outputs must agree as well.
      EXPECT_EQ(spooled.err, twice.err);
      if (!stopAt) {
        // Keeps the data large enough: if the job came to fit in memory, the comparison would no
        // longer cover the spool's file.
        EXPECT_GT(spooled.job.size(), 256u * 1024);
      }
      EXPECT_TRUE(spooled.job == twice.job);
      if (stopAt) {
        EXPECT_NE(spooled.err.find("; resume with --"), std::string::npos) << spooled.err;
      }
    }
  }
}

// Uses DataFile directly, in the order of a run without a spool: check, ask whether the file is
// unchanged, read again. The second reading must notice the change by itself and throw before it
// hands over a record.
TEST(QlryPrintMerge, ADataFileChangedBeforeItIsReadAgainIsRefusedBeforeAnyRecord) {
  struct Case {
    const char* what;
    bool whileChecked;  // else after the check
  };
  for (const Case& c : {Case{"a record added after the check", false},
                        Case{"a record added while the check reads it", true}}) {
    SCOPED_TRACE(c.what);
    QprintRun q;
    q.putFile("a.csv", "v\nann\nbob\n");
    auto add = [&] { std::ofstream(q.path("a.csv"), std::ios::app) << "eve\n"; };
    // Opened once for both passes. The null pointer is in the place of the stop flag, as no signal
    // plays a part here.
    qprint::DataFile data(q.path("a.csv"), nullptr);
    long checked = 0;
    qprint::CsvReader check("a.csv", [&](const std::vector<std::string>&, long) {
      // The first record handed over is the header, so in that case the file grows while ann and
      // bob are still to come. The count goes up in both cases, as it is the left side of the
      // condition.
      if (++checked == 1 && c.whileChecked) add();
    });
    data.check(check);
    // The header, ann and bob: eve is not among the records checked, even when it was added during
    // the check.
    EXPECT_EQ(checked, 3);
    if (!c.whileChecked) {
      // First shows that the check alone does not make the file count as changed, so the answer
      // after add() is due to the added record.
      EXPECT_TRUE(data.unchanged());
      add();
    }
    EXPECT_FALSE(data.unchanged());
    // A run that printed from its spool prints what was checked, unless the
    // check saw no one state of the file.
    EXPECT_EQ(data.steadyWhileChecked(), !c.whileChecked);
    long again = 0;
    qprint::CsvReader reread("a.csv", [&](const std::vector<std::string>&, long) { ++again; });
    // The exception has a type of its own, apart from that of bad input, and the count below stays
    // at 0: not even the header was handed over again.
    EXPECT_THROW(data.reread(reread), qprint::DataChanged);
    EXPECT_EQ(again, 0);
  }
}

TEST(QlryPrintMerge, ASmallDataFileChangedAfterItWasReadAgainPrintsWhatWasChecked) {
  // One read holds the whole file: what prints was checked, whatever the
  // file holds later.
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", ""));
  q.putFile("a.csv", "v\nann\nbob\n");
  q.printer.batch = 1;
  // Cuts the file at each write; with two labels sent one at a time the later cut finds it empty
  // already.
  q.afterWrite = [&](int) { std::filesystem::resize_file(q.path("a.csv"), 0); };
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  // Both labels and the job's end, so the run did not stop early and took bob from what it had
  // read before the cut.
  EXPECT_EQ(q.printer.bytes, printedLabels({{"ann", ""}, {"bob", ""}}));
}

// Every code that code page 437 shows a glyph for but a printer obeys.
TEST(QlryPrintMerge, CharactersThatCodePage437HoldsAsControlCodesAreRefused) {
  // 127 and 1 to 31, 32 codes in all. Zero is left out.
  std::vector<int> codes = {127};
  for (int code = 1; code < 32; ++code) codes.push_back(code);
  for (int code : codes) {
    // The data file must hold the character shown for the code and not the code itself: for code 1
    // that is U+263A, three bytes in UTF-8. A raw control byte is a different fault with another
    // message.
    const char32_t c = cp437::toUnicode(static_cast<std::uint8_t>(code));
    const std::string glyph = utf8::encode(c);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    // A preview sends nothing to the printer but must refuse the same data, or it would show a
    // label that can't be printed.
    for (bool preview : {false, true}) {
      SCOPED_TRACE(glyph + (preview ? " in a preview" : ""));
      QprintRun q;
      put(q.labelsDir() / "A.LB2", stripbLabel("{name}", ""));
      // Record 2 is good and record 3 has the character in the middle of its text, so a run that
      // printed or showed records as it went would give itself away by the first Ann.
      q.putFile("a.csv", "name\nAnn\nAnn" + glyph + "X\n");
      std::vector<std::string> args = {"-H", q.handover(), "-m", q.path("a.csv"), "A"};
      if (preview) args.insert(args.begin(), "--preview");
      EXPECT_EQ(q.run(args), 2);
      EXPECT_EQ(q.err.str(), "qlry-print: " + q.path("a.csv") + ": record 3, field name: " + name +
                                 " \"" + glyph + "\" is control code " + std::to_string(code) +
                                 " in code page 437 (a printer would obey it, not print it)\n");
      EXPECT_EQ(q.printer.opens, 0);
      EXPECT_EQ(q.out.str(), "");
    }
  }
}

// The number handed over with a record is the line it starts on, which is what the error messages
// name. Each file is fed in pieces of several sizes, since a line end may be split between two
// reads.
TEST(QlryPrintMerge, RecordsAreNumberedAsTheLinesOfTheFile) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<long> numbers;
  };
  const Case kCases[] = {
      {"blank lines count", "h\n\na\n\n\nb\n", {1, 3, 6}},
      {"CR LF, blank lines of CR LF", "h\r\n\r\na\r\nb\r\n", {1, 3, 4}},
      {"a line break inside a quoted field", "h,n\na,\"x\ny\"\n\nb,z\n", {1, 2, 5}},
      {"CR LF inside a quoted field", "h,n\na,\"x\r\ny\"\r\nb,z\r\n", {1, 2, 4}},
      {"lines ended by a CR alone", "h\ra\r\rb\r", {1, 2, 4}},
      {"a CR alone, then CR LF", "h\r\r\na\n", {1, 3}},
      {"blank lines before the header", "\n\nh\na\n", {3, 4}},
      {"a byte order mark, no line end at the end", "\xEF\xBB\xBFh\n\na", {1, 3}},
      {"a line of blanks is a record", "h\n \na\n", {1, 2, 3}},
  };
  for (const Case& c : kCases) {
    // One byte at a time puts a break inside every CR LF, so the reader must remember a CR from
    // one call to the next; 1000 gives each of these files in one piece.
    for (std::size_t chunk : {1u, 2u, 3u, 7u, 1000u}) {
      SCOPED_TRACE(std::string(c.what) + ", read " + std::to_string(chunk) + " at a time");
      std::vector<long> got;
      qprint::CsvReader r("f.csv",
                          [&](const std::vector<std::string>&, long n) { got.push_back(n); });
      for (std::size_t i = 0; i < c.file.size(); i += chunk)
        r.feed(std::string_view(c.file).substr(i, chunk));
      // Needed for the file that ends without a line end: its last record is complete only once
      // the reader knows that no more bytes will come.
      r.finish();
      EXPECT_EQ(got, c.numbers);
    }
  }
}

// Names and values come from the data file and are quoted in errors, which a terminal would act on
// if the control bytes were passed through. Each case is checked for its escaped form and then for
// raw bytes in the whole output.
TEST(QlryPrintMerge, NamesAndValuesReachStandardErrorWithControlBytesEscaped) {
  struct Case {
    const char* what;
    std::string csv;
    std::string error;  // a part of the line
  };
  const Case kCases[] = {
      {"a header name that sets the terminal's title", "name,\x1b]0;owned\x07\nann,x\n",
       "(its fields: name, \\x1B]0;owned\\x07)"},
      {"a value with a right-to-left override", "name,zip\nab\xE2\x80\xAE,1\n",
       "field name: U+202E \"\\xE2\\x80\\xAE\" is not in code page 437"},
      {"a value with a C1 control", "name,zip\nab\xC2\x9B,1\n",
       "field name: U+009B (a control character) is not in code page 437"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QprintRun q;
    // {zip} is no field of the first file: its fields are listed.
    put(q.labelsDir() / "A.LB2", stripbLabel("{name}", "{zip}"));
    q.putFile("a.csv", c.csv);
    EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "A"}), 2);
    const std::string err = q.err.str();
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    // Covers the whole output, not just the quoted part. Bytes from 0x80 up pass here, as they may
    // belong to printable UTF-8, so the raw form of the override or of the C1 control would be
    // caught by the search above and not by this loop.
    for (std::size_t i = 0; i < err.size(); ++i) {
      // Where char is signed, a byte such as 0xE2 would be negative and fail the comparison with
      // 0x20.
      const auto b = static_cast<unsigned char>(err[i]);
      EXPECT_TRUE((b >= 0x20 && b != 0x7F) || b == '\n') << "byte " << int{b} << " at " << i;
    }
  }
}

TEST(QlryPrintMerge, TextShownSafelyKeepsPrintableUtf8AndEscapesTheRest) {
  // A backslash in the text stays single, so the result is for reading and can't be turned back
  // into the bytes. Valid UTF-8 is not enough to be kept: U+202E, U+200B and the byte order mark
  // show nothing themselves and are escaped byte by byte.
  const std::pair<std::string, std::string> kCases[] = {
      {"K\xC3\xB6ln \xE2\x82\xAC 5\" \\ ok", "K\xC3\xB6ln \xE2\x82\xAC 5\" \\ ok"},
      {"a\x1b[2Jb\tc\x7F", "a\\x1B[2Jb\\x09c\\x7F"},
      {"\xC0\xAF\xF6", "\\xC0\\xAF\\xF6"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B"
       "31m"},
      {"x\xE2\x80\xAEy\xE2\x80\x8Bz\xEF\xBB\xBF",
       "x\\xE2\\x80\\xAEy\\xE2\\x80\\x8Bz\\xEF\\xBB\\xBF"},
  };
  for (const auto& [text, shown] : kCases) EXPECT_EQ(qprint::shownSafely(text), shown) << text;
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

// With -t one label is printed, but the whole file is still checked first, so a fault in a later
// record is found before any label is used up.
TEST(QlryPrintMerge, TheTestLabelIsTheFirstRecordsAfterEveryRecordIsChecked) {
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", ""));
  q.putFile("a.csv", "v\nfirst\nsecond\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "-t", "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  // One label's 11 bytes of text and line ends, without the CR LF that ends a full job.
  EXPECT_EQ(q.printer.jobs, std::vector<std::string>{"first\r\n\r\n\r\n"});
  // The first record is good and the second has 30 characters for a field of 25.
  q.putFile("b.csv", "v\nfirst\n" + std::string(30, 'x') + "\n");
  EXPECT_EQ(q.run({"-H", q.handover(), "-t", "-m", q.path("b.csv"), "A"}), 2);
  // Still the one opening of the run on a.csv: the second run was refused before it came to the
  // printer.
  EXPECT_EQ(q.printer.opens, 1);
}

TEST(QlryPrintMerge, PreviewShowsTheLinesAsUtf8WithoutControlStrings) {
  QprintRun q;
  HandoverBlock b;
  // A control string for the printer, a form feed, which must not turn up in the preview below.
  b.slots[9] = "\x0c";
  q.writeHandover(b);
  // The label's own text is in code page 437 already, unlike the data: its byte 0x9C is the pound
  // sign and comes out as the UTF-8 bytes C2 A3.
  put(q.labelsDir() / "A.LB2", stripbLabel("{v}", "\x9c 5"));
  q.putFile("a.csv", "v\nK\xC3\xB6ln\n");
  // Two copies of one record, so that the preview has a gap to show between two labels.
  ASSERT_EQ(q.run({"-H", q.handover(), "--preview", "-n", "2", "-m", q.path("a.csv"), "A"}), 0)
      << q.err.str();
  // A line of "-" as wide as the lines stands for the gap between labels.
  EXPECT_EQ(q.out.str(), "K\xC3\xB6ln\n\xC2\xA3 5\n\n" + std::string(25, '-') +
                             "\n"
                             "K\xC3\xB6ln\n\xC2\xA3 5\n\n"
                             "\n");
  EXPECT_EQ(q.printer.opens, 0);
}

// The reader on its own: records arrive whole however the bytes are split
// into reads, a byte order mark split over reads included.
TEST(QlryPrintMerge, CsvRecordsDoNotDependOnHowTheFileIsRead) {
  // Has the places where a split could do harm: the three bytes of the mark, doubled quotes, a
  // quote followed by CR LF, and a comma and a line feed inside quotes.
  const std::string file = "\xEF\xBB\xBFname,\"a \"\"q\"\"\"\r\n\"x,\ny\",2\r\n";
  // Pieces of 1 and 2 bytes cut the mark in two; 64 is more than the file's length and feeds it
  // whole, as the plain case.
  for (std::size_t chunk : {1u, 2u, 3u, 5u, 64u}) {
    std::vector<std::vector<std::string>> got;
    qprint::CsvReader r(
        "f.csv", [&](const std::vector<std::string>& fields, long) { got.push_back(fields); });
    for (std::size_t i = 0; i < file.size(); i += chunk)
      r.feed(std::string_view(file).substr(i, chunk));
    r.finish();
    // The doubled quotes have become single ones, the mark is gone from "name", and the comma and
    // line feed stayed in their field instead of ending it.
    EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"name", "a \"q\""}, {"x,\ny", "2"}}))
        << chunk;
  }
}

}  // namespace
}  // namespace quillory
