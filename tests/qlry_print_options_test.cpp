// The merge options of qlry-print: the data file's delimiter and character
// set, transliteration into code page 437, squeezed lines, numbered labels,
// copies from a field, chosen records, every fault of a run in one pass, and
// the line that tells where a stopped run takes up again.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "qlry_print/record_list.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using testing::put;
using testing::QprintRun;

// A STRIPB label of the smallest height, two lines of 25, no control
// strings: each label prints "L1 CR LF L2 CR LF CR LF", the job ends CR LF.
std::string stripbLabel(std::string_view line1, std::string_view line2) {
  std::string out = std::string(line1) + "\r\n" + std::string(line2) + "\r\n";
  for (int i = 0; i < 13; ++i) out += "\r\n";
  return out + "1\r\n";
}

std::string label(std::string_view a, std::string_view b) {
  return std::string(a) + "\r\n" + std::string(b) + "\r\n\r\n";
}

struct MergeInput {
  std::string line1, line2;
  std::string csv;
  std::vector<std::string> options;
};

// Runs the merge; the status, what was printed and standard error.
struct Result {
  int status;
  std::string printed;
  std::string err;
};
Result merge(const MergeInput& r) {
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel(r.line1, r.line2));
  q.putFile("a.csv", r.csv);
  std::vector<std::string> args = {"-H", q.handover(), "-m", q.path("a.csv")};
  args.insert(args.end(), r.options.begin(), r.options.end());
  args.push_back("A");
  Result out{q.run(args), q.printer.bytes, q.err.str()};
  // Messages name the files by their host paths; here just a.csv, and
  // LABELS/ for the data directory.
  for (std::size_t at; (at = out.err.find(q.path("a.csv"))) != std::string::npos;)
    out.err.replace(at, q.path("a.csv").size(), "a.csv");
  const std::string labels = q.labelsDir().string() + "/";
  for (std::size_t at; (at = out.err.find(labels)) != std::string::npos;)
    out.err.replace(at, labels.size(), "LABELS/");
  return out;
}

TEST(QlryPrintOptions, SpreadsheetExportsAreReadAsTheirMakersWroteThem) {
  struct Case {
    const char* what;
    MergeInput run;
    std::string printed;
  };
  const Case kCases[] = {
      {"Windows-1252 with ; and CR LF",
       {"{Name}",
        "{Stra\xE1"
        "e}",
        "Name;Stra\xDF"
        "e\r\nM\xFCller;K\xF6nigsallee 5\r\n",
        {"--encoding=WINDOWS-1252"}},
       label("M\x81ller", "K\x94nigsallee 5") + "\r\n"},
      {"ISO-8859-1 with a byte order mark of its own kind: none",
       {"{a}", "{b}", "a\tb\nd\xE9j\xE0\tvu\n", {"--encoding", "ISO-8859-1"}},
       label("d\x82j\x85", "vu") + "\r\n"},
      {"UTF-16 with its byte order mark",
       {"{a}",
        "{b}",
        std::string("\xFF\xFE"
                    "a\0,\0b\0\n\0\xFC\0,\0x\0\n\0",
                    18),
        {"--encoding=UTF-16"}},
       label("\x81", "x") + "\r\n"},
      {"a delimiter given wins over the header",
       {"{a,b}", "{c}", "a,b;c\nx,y;z\n", {"--delimiter=;"}},
       label("x,y", "z") + "\r\n"},
      {"a tab given by name",
       {"{a}", "{b}", "a\tb\n1\t2\n", {"--delimiter=tab"}},
       label("1", "2") + "\r\n"},
      {"--squeeze closes up an empty street line",
       {"{street}", "{city}", "street,city\n,Rome\nVia Roma 1,Milan\n", {"--squeeze"}},
       label("Rome", "") + label("Via Roma 1", "Milan") + "\r\n"},
      {"without --squeeze the line stays empty",
       {"{street}", "{city}", "street,city\n,Rome\n", {}},
       label("", "Rome") + "\r\n"},
      {"--transliterate finds the nearest form",
       {"{a}",
        "{b}",
        "a,b\n\xC5\x81\xC3\xB3"
        "d\xC5\xBA,\xC5\x92uvre \xE2\x80\x93 1\n",
        {"--transliterate"}},
       label("L\xA2"
             "dz",
             "OEuvre - 1") +
           "\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Result r = merge(c.run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.printed, c.printed);
  }
}

TEST(QlryPrintOptions, TransliterationSaysHowManyCharactersItChanged) {
  Result r =
      merge({"{a}", "{b}", "a,b\n\xC5\x81\xC5\x81,x\n\xC5\x92,\xC3\xBC\n", {"--transliterate"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "qlry-print: 3 characters changed to the nearest form code page 437 has "
            "(--transliterate)\n");
  // Without it the same file is bad input; a character with no nearest form
  // stays bad input with it.
  r = merge({"{a}", "{b}", "a,b\n\xC5\x81,x\n", {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qlry-print: a.csv: record 2, field a: U+0141 \"\xC5\x81\" is not in code "
            "page 437\n"
            "qlry-print: a.csv: characters code page 437 lacks: --transliterate prints each "
            "that has a nearest form as that form (\xC5\x81 L, \xE2\x82\xAC EUR)\n");
  r = merge({"{a}", "{b}", "a,b\nx,\xE4\xB8\xAD\n\xE2\x99\xAA,x\n", {"--transliterate"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("record 2, field b: U+4E2D \"\xE4\xB8\xAD\" is not in code page 437, nor "
                       "has it a nearest form there"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("record 3, field a: U+266A \"\xE2\x99\xAA\" is control code 13"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.printed, "");
}

TEST(QlryPrintOptions, EveryFaultOfARunIsShownInOnePass) {
  std::string csv = "name,city\n";
  csv += "ann\n";                               // 2: a field missing
  csv += "bob," + std::string(26, 'x') + "\n";  // 3: too long
  csv += "\"c\"d,rome\n";                       // 4: text after a quote
  csv += "ok,ok\n";                             // 5
  csv += "\xE2\x82\xAC,x\n";                    // 6: not in the code page
  Result r = merge({"{name}", "{city}", csv, {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qlry-print: a.csv: record 2 has 1 field, the header 2\n"
            "qlry-print: a.csv: record 3: line 2 of LABELS/A.LB2 is 26 characters long, its "
            "field holds 25\n"
            "qlry-print: a.csv: record 4, field name: malformed CSV: text after the closing quote "
            "of a quoted field (a field that starts with a quote ends with one; write \"\" for a "
            "quote inside it)\n"
            "qlry-print: a.csv: record 6, field name: U+20AC \"\xE2\x82\xAC\" is not in code page "
            "437\n"
            "qlry-print: a.csv: characters code page 437 lacks: --transliterate prints each "
            "that has a nearest form as that form (\xC5\x81 L, \xE2\x82\xAC EUR)\n");
  EXPECT_EQ(r.printed, "");

  // Twenty are shown, then how many more.
  std::string many = "name,city\n";
  for (int i = 0; i < 25; ++i) many += "x\n";
  r = merge({"{name}", "{city}", many, {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 21) << r.err;
  EXPECT_TRUE(r.err.starts_with("qlry-print: a.csv: record 2 has 1 field, the header 2\n"));
  EXPECT_NE(r.err.find("record 21 has 1 field"), std::string::npos);
  EXPECT_EQ(r.err.find("record 22 has"), std::string::npos);
  EXPECT_TRUE(r.err.ends_with("qlry-print: ... and 5 more faults of the same run\n")) << r.err;
}

TEST(QlryPrintOptions, FaultsHintAtTheDelimiterAndTheEncoding) {
  // A header of one field holding ";": the comma was given, or the header
  // is quoted whole.
  Result r = merge({"{name}", "", "\"name;city\"\nann;rome\n", {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("qlry-print: a.csv: its header is one field that holds \";\": if that "
                       "separates the fields, give --delimiter=';'\n"),
            std::string::npos)
      << r.err;
  r = merge({"{name}", "", "name\tcity\nann\trome\n", {"--delimiter=,"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("holds a tab: if that separates the fields, give --delimiter=tab"),
            std::string::npos)
      << r.err;
  // Windows-1252 read as UTF-8.
  r = merge({"{name}", "", "name\nM\xFCller\nK\xF6ln\n", {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "qlry-print: a.csv: record 2, field name: a byte that is not UTF-8 (\\xFC)\n"
            "qlry-print: a.csv: record 3, field name: a byte that is not UTF-8 (\\xF6)\n"
            "qlry-print: a.csv: bytes that are not UTF-8: give the file's character set with "
            "--encoding (a spreadsheet's export is often --encoding=WINDOWS-1252)\n");
  // No hint where nothing is wrong that way.
  r = merge({"{zip}", "", "name\nann\n", {}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(QlryPrintOptions, SerialNumbersCopiesFromAFieldAndChosenRecords) {
  struct Case {
    const char* what;
    MergeInput run;
    std::string printed;
  };
  const Case kCases[] = {
      {"every label takes the next number, copies included",
       {"{name}", "NO {#}", "name\nann\nbob\n", {"-n", "2", "--serial=0098"}},
       label("ann", "NO 0098") + label("ann", "NO 0099") + label("bob", "NO 0100") +
           label("bob", "NO 0101") + "\r\n"},
      {"from 1 without --serial",
       {"{name}", "{#}", "name\nann\nbob\n", {}},
       label("ann", "1") + label("bob", "2") + "\r\n"},
      {"a field named # is the field",
       {"{#}", "", "#\nA7\n", {"--serial=5"}},
       label("A7", "") + "\r\n"},
      {"copies from a field, 0 skipping the record",
       {"{name}", "{#}", "name,qty\nann,2\nbob,0\ncy, 1 \n", {"-n", "{QTY}"}},
       label("ann", "1") + label("ann", "2") + label("cy", "3") + "\r\n"},
      {"chosen records, by their lines",
       {"{name}", "", "name\nann\nbob\n\ncy\ndi\n", {"--records=3,5-"}},
       label("bob", "") + label("cy", "") + label("di", "") + "\r\n"},
      {"from a record on",
       {"{name}", "{#}", "name\nann\nbob\ncy\n", {"--from-record=3", "-n2"}},
       label("bob", "1") + label("bob", "2") + label("cy", "3") + label("cy", "4") + "\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Result r = merge(c.run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.printed, c.printed);
  }
}

TEST(QlryPrintOptions, BadCopiesAndNumbersTooWideAreBadInputBeforeAnythingPrints) {
  struct Case {
    const char* what;
    MergeInput run;
    std::string err;
  };
  const Case kCases[] = {
      {"copies that are no number",
       {"{name}", "", "name,qty\nann,x\nbob,10000\ncy,-1\ndi,\n", {"-n", "{qty}"}},
       "qlry-print: a.csv: record 2, field qty: copies must be a number from 0 to 9999, not \"x\"\n"
       "qlry-print: a.csv: record 3, field qty: copies must be a number from 0 to 9999, not "
       "\"10000\"\n"
       "qlry-print: a.csv: record 4, field qty: copies must be a number from 0 to 9999, not "
       "\"-1\"\n"
       "qlry-print: a.csv: record 5, field qty: copies must be a number from 0 to 9999, not "
       "\"\"\n"},
      {"a copies field that is none",
       {"{name}", "", "name\nann\n", {"-n", "{qty}"}},
       "qlry-print: -n {qty}: qty is no field of a.csv (its fields: name)\n"},
      {"the number outgrows its line at the last label",
       {"{name}", std::string(23, 'x') + "{#}", "name\nann\nbob\n", {"-n", "5", "--serial=95"}},
       "qlry-print: a.csv: record 3: line 2 of LABELS/A.LB2 is 26 characters long, its field "
       "holds 25\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Result r = merge(c.run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.printed, "");
  }
  // Nothing chosen prints nothing, and says so.
  const Result none = merge({"{name}", "", "name,qty\nann,0\n", {"-n", "{qty}"}});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "qlry-print: a.csv: no label to print (every record's copies are 0)\n");
  const Result past = merge({"{name}", "", "name\nann\n", {"--from-record=3"}});
  EXPECT_EQ(past.status, 0);
  EXPECT_EQ(past.err, "qlry-print: a.csv: no label to print (no record is among those chosen)\n");
  EXPECT_EQ(past.printed, "");
}

TEST(QlryPrintOptions, NumberedLabelsWithoutADataFile) {
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("ASSET", "TAG {#}"));
  EXPECT_EQ(q.run({"-H", q.handover(), "-n", "3", "--serial=0999", "A"}), 0) << q.err.str();
  EXPECT_EQ(q.printer.bytes, label("ASSET", "TAG 0999") + label("ASSET", "TAG 1000") +
                                 label("ASSET", "TAG 1001") + "\r\n");
  // Stopped after two of five, the line says how to print the three left,
  // numbered on.
  q.printer.batch = 1;
  const int before = q.printer.writes;  // of the run above
  q.afterWrite = [&](int writes) {
    if (writes == before + 2) q.stop = SIGTERM;
  };
  EXPECT_EQ(q.run({"-H", q.handover(), "-n", "5", "--serial=0999", "A"}), 143);
  EXPECT_EQ(q.err.str(), "qlry-print: stopped after 2 labels; resume with -n 3 --serial=1001\n");
  EXPECT_EQ(q.printer.jobs.back(), label("ASSET", "TAG 0999") + "ASSET\r\nTAG 1000\r\n");
  q.stop = 0;
  q.afterWrite = {};
  EXPECT_EQ(q.run({"-H", q.handover(), "-n", "3", "--serial=1001", "A"}), 0);
  EXPECT_EQ(q.printer.jobs.back(), label("ASSET", "TAG 1001") + label("ASSET", "TAG 1002") +
                                       label("ASSET", "TAG 1003") + "\r\n");
  // Without --serial the braces are the label's own text.
  EXPECT_EQ(q.run({"-H", q.handover(), "A"}), 0) << q.err.str();
  EXPECT_EQ(q.printer.jobs.back(), label("ASSET", "TAG {#}") + "\r\n");
  put(q.labelsDir() / "B.LB2", stripbLabel("{name}", "{#}"));
  EXPECT_EQ(q.run({"-H", q.handover(), "--serial=1", "B"}), 2);
  EXPECT_EQ(q.err.str(), "qlry-print: " + (q.labelsDir() / "B.LB2").string() +
                             ": line 1: {name} stands for a field of a data file: give "
                             "one with -m (or write {{name}} for the braces)\n");
}

// A run stopped by a signal or a printer failure says where to take it up
// again, and a run resumed so prints every label once: a record whose copies
// were cut short is printed again whole.
TEST(QlryPrintOptions, AStoppedRunSaysWhereToResumeAndResumingPrintsTheRest) {
  std::string csv = "name\n";
  for (int i = 1; i <= 9; ++i) csv += "r" + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool signal;  // else a printer failure
    int stopAt;   // the write after which the stop comes (a label a write)
    std::string line;
    std::string second = "";  // the label's second line
  };
  const Case kCases[] = {
      {"a signal between records",
       {},
       true,
       3,
       "qlry-print: stopped after 3 labels; resume with --from-record=5\n"},
      {"a signal inside a record's copies",
       {"-n", "3"},
       true,
       4,
       "qlry-print: stopped after 4 labels; resume with --from-record=3\n"},
      {"out of paper inside a record's copies",
       {"-n", "2"},
       false,
       3,
       "qlry-print: printer LPT1: out of paper (27)\n"
       "qlry-print: stopped after 2 labels; resume with --from-record=3\n"},
      {"a list of records resumes as a list",
       {"--records=2-4,8"},
       true,
       2,
       "qlry-print: stopped after 2 labels; resume with --records=4,8\n"},
      // Numbered labels go on from the number of the first label of the
      // record resumed at, whichever way the run was numbered.
      {"numbered labels from the default start",
       {},
       true,
       3,
       "qlry-print: stopped after 3 labels; resume with --from-record=5 --serial=4\n",
       "{#}"},
      {"numbered copies cut short",
       {"-n", "2", "--serial=0101"},
       true,
       5,
       "qlry-print: stopped after 5 labels; resume with --from-record=4 --serial=0105\n",
       "No. {#}"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QprintRun q;
    put(q.labelsDir() / "A.LB2", stripbLabel("{name}", c.second));
    q.putFile("a.csv", csv);
    q.printer.batch = 1;
    if (c.signal)
      q.afterWrite = [&](int writes) {
        if (writes == c.stopAt) q.stop = SIGTERM;
      };
    else
      q.printer.failWrite(c.stopAt, 27);
    std::vector<std::string> args = {"-H", q.handover(), "-m", q.path("a.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("A");
    EXPECT_EQ(q.run(args), c.signal ? 143 : 3);
    EXPECT_EQ(q.err.str(), c.line);
  }

  // Resumed where the line says, the two runs print each record's copies
  // once, but for the record cut short.
  QprintRun q;
  put(q.labelsDir() / "A.LB2", stripbLabel("{name}", ""));
  q.putFile("a.csv", csv);
  q.printer.batch = 1;
  q.afterWrite = [&](int writes) {
    if (writes == 5) q.stop = SIGTERM;
  };
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "-n", "2", "A"}), 143);
  EXPECT_EQ(q.err.str(), "qlry-print: stopped after 5 labels; resume with --from-record=4\n");
  q.stop = 0;
  q.afterWrite = {};
  EXPECT_EQ(q.run({"-H", q.handover(), "-m", q.path("a.csv"), "-n", "2", "--from-record=4", "A"}),
            0);
  std::string rest;
  for (int i = 3; i <= 9; ++i)
    rest += label("r" + std::to_string(i), "") + label("r" + std::to_string(i), "");
  EXPECT_EQ(q.printer.jobs.back(), rest + "\r\n");
}

}  // namespace
}  // namespace quillory
