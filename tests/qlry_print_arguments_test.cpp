// qlry-print's command line and how it finds LABEL: options read into their
// value or refused with one line and the usage, --help and --version, and
// a label found by name (as the load finds it) or by path, with the file
// type choosing the program.
#include <gtest/gtest.h>

#include "qlry_print/arguments.h"
#include "tests/qlry_print_harness.h"

namespace quillory {
namespace {

using qprint::Options;
using qprint::parseArguments;
using testing::put;
using testing::QprintRun;

TEST(QlryPrintArguments, OptionsAreReadIntoTheirValues) {
  // A short option takes its value attached, as -n7 does, or as the next argument. The bare
  // --preview takes none, so ACME is left as the label.
  auto parsed =
      parseArguments({"-H", "/h", "-n7", "-p", "|lp", "-m", "d.csv", "--preview", "-q", "ACME"});
  ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(parsed));
  // The reference points into the variant held by parsed, so parsed must stay a named variable for
  // as long as o is used.
  const Options& o = std::get<qprint::Parsed>(parsed).options;
  EXPECT_EQ(o.handover, "/h");
  EXPECT_EQ(o.copies, 7);
  EXPECT_EQ(o.target, "|lp");
  EXPECT_EQ(o.dataFile, "d.csv");
  EXPECT_TRUE(o.preview);
  EXPECT_TRUE(o.quiet);
  EXPECT_FALSE(o.testLabel);
  EXPECT_EQ(o.label, "ACME");

  // -tq is two flags in one argument. The "--" ends the options; without it the label's leading
  // "-" would make it read as an option. No -n is given, so copies shows its default of 1.
  auto bundled = parseArguments({"-tq", "--", "-odd-name.LB1"});
  ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(bundled));
  const Options& b = std::get<qprint::Parsed>(bundled).options;
  EXPECT_TRUE(b.testLabel && b.quiet);
  EXPECT_EQ(b.copies, 1);
  EXPECT_EQ(b.label, "-odd-name.LB1");
}

// Each long form, with its value after "=" or as the next argument, and the
// LABEL before, between or after the options.
TEST(QlryPrintArguments, LongOptionsTakeTheirValueEitherWay) {
  auto parsed = parseArguments({"--handover=/h", "--copies", "12", "ACME", "--merge=-",
                                "--delimiter=;", "--encoding", "WINDOWS-1252", "--transliterate",
                                "--squeeze", "--records=2-50,75,90-", "--serial=0007",
                                "--pages=pdf", "--quiet", "-d", "LX350"});
  // The streamed message is evaluated only when the assertion fails. That matters because std::get
  // throws if the variant holds the other alternative, as it does here on success.
  ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(parsed))
      << std::get<qprint::UsageError>(parsed).message;
  const Options& o = std::get<qprint::Parsed>(parsed).options;
  EXPECT_EQ(o.handover, "/h");
  EXPECT_EQ(o.copies, 12);
  EXPECT_EQ(o.dataFile, "-");
  EXPECT_EQ(o.delimiter, ';');
  EXPECT_EQ(o.encoding, "WINDOWS-1252");
  EXPECT_TRUE(o.transliterate && o.squeeze && o.quiet);
  ASSERT_TRUE(o.records);
  // Asked for from record 1, the list comes back as it was typed, open end included.
  EXPECT_EQ(o.records->textFrom(1), "2-50,75,90-");
  ASSERT_TRUE(o.serial);
  // The serial keeps its leading zeros, so 0007 is held as more than the number 7.
  EXPECT_EQ(o.serial->text(0), "0007");
  EXPECT_EQ(o.printerKind, PrinterKind::Pages);
  // -d fills the same target field as -p, with "cups:" before the queue name. With one field for
  // both, giving the two together is refused as wrong use.
  EXPECT_EQ(o.target, "cups:LX350");
  EXPECT_EQ(o.label, "ACME");

  // The printer command stays one argument, spaces and all, and the word "tab" stands for the tab
  // character.
  auto more = parseArguments({"--printer=|lp -o raw", "--test", "--preview=run.PNG", "--delimiter",
                              "tab", "-m", "x.csv", "--from-record=3514", "A"});
  ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(more))
      << std::get<qprint::UsageError>(more).message;
  const Options& m = std::get<qprint::Parsed>(more).options;
  EXPECT_EQ(m.target, "|lp -o raw");
  EXPECT_TRUE(m.testLabel);
  // The two forms of --preview set different fields: with a file, preview stays false and picture
  // holds the name. The kind comes from the ending in any case, so .PNG is Png.
  EXPECT_FALSE(m.preview);
  EXPECT_EQ(m.picture, "run.PNG");
  EXPECT_EQ(m.pictureKind, qprint::PictureKind::Png);
  EXPECT_EQ(m.delimiter, '\t');
  ASSERT_TRUE(m.records);
  // --from-record fills the same records field as --records, as a range with an open end: 3514 is
  // the first record held and there is no last one.
  EXPECT_FALSE(m.records->holds(3513));
  EXPECT_TRUE(m.records->holds(3514) && m.records->holds(1'000'000));

  auto field = parseArguments({"-n", "{QTY}", "-m", "x.csv", "A"});
  ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(field));
  // The braces mark a field name and are dropped, so {QTY} is stored as QTY. The data file is
  // given too, because a field without one is refused.
  EXPECT_EQ(std::get<qprint::Parsed>(field).options.copiesField, "QTY");

  for (auto [file, kind] : {std::pair{"a.svg", qprint::PictureKind::Svg},
                            std::pair{"dir/a.pdf", qprint::PictureKind::Pdf}}) {
    auto p = parseArguments({std::string("--preview=") + file, "A"});
    ASSERT_TRUE(std::holds_alternative<qprint::Parsed>(p)) << file;
    EXPECT_EQ(std::get<qprint::Parsed>(p).options.pictureKind, kind) << file;
  }
}

TEST(QlryPrintArguments, WrongUseIsOneLineThenWhereHelpIsWithStatus1) {
  // line is only the middle of what is expected; the loop adds the program name before it and the
  // hint about --help after it.
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // Copies are tried just outside both ends of the range, 0 and 10000. After -n the next argument
  // is its value even with a leading "-", so -3 is a bad number and not an unknown option. An
  // empty value counts as none. The bad delimiter, encoding and record cases give -m, so that the
  // value itself is refused; the last cases use good values without -m, to reach the complaint
  // that the data file is absent.
  const Case kCases[] = {
      {{"-x", "A"}, "unknown option -x"},
      {{"--colour", "A"}, "unknown option --colour"},
      {{"--colour=red", "A"}, "unknown option --colour"},
      {{"--quiet=yes", "A"}, "option --quiet takes no value"},
      {{"-n", "0", "A"}, "copies must be a number from 1 to 9999 or {FIELD}, not \"0\""},
      {{"-n", "10000", "A"}, "copies must be a number from 1 to 9999 or {FIELD}, not \"10000\""},
      {{"--copies=2x", "A"}, "copies must be a number from 1 to 9999 or {FIELD}, not \"2x\""},
      {{"-n", "-3", "A"}, "copies must be a number from 1 to 9999 or {FIELD}, not \"-3\""},
      {{"-n", "{}", "A"}, "copies must be a number from 1 to 9999 or {FIELD}, not \"{}\""},
      {{"A", "-n"}, "option -n needs a value"},
      {{"A", "--copies"}, "option --copies needs a value"},
      {{"-m", "", "A"}, "option -m needs a value"},
      {{"--merge=", "A"}, "option --merge needs a value"},
      {{}, "no LABEL given"},
      {{"-q"}, "no LABEL given"},
      {{"A", "B"}, "one LABEL only, not 2"},
      {{"-t", "-n", "2", "A"}, "-t prints one test label: it takes no -n"},
      {{"-p", "/dev/lp0", "-d", "Q", "A"}, "give one printer: -p or -d, once"},
      {{"--pages=ps", "A"}, "--pages takes pdf or raw, not \"ps\""},
      {{"-m", "d", "--delimiter=|", "A"}, "--delimiter takes \",\", \";\" or tab, not \"|\""},
      {{"-m", "d", "--encoding=NO-SUCH-SET", "A"},
       "--encoding: \"NO-SUCH-SET\" is no character set iconv knows (iconv -l lists them)"},
      {{"-m", "d", "--records=5-2", "A"},
       "--records takes record numbers and ranges such as 2-50,75,90-, not \"5-2\""},
      {{"-m", "d", "--records=0", "A"},
       "--records takes record numbers and ranges such as 2-50,75,90-, not \"0\""},
      {{"-m", "d", "--records=2,,3", "A"},
       "--records takes record numbers and ranges such as 2-50,75,90-, not \"2,,3\""},
      {{"-m", "d", "--from-record=2-", "A"}, "--from-record takes a record number, not \"2-\""},
      {{"-m", "d", "--from-record=x", "A"}, "--from-record takes a record number, not \"x\""},
      {{"-m", "d", "--records=2", "--from-record=3", "A"},
       "give the records once: --records or --from-record"},
      {{"--serial=-1", "A"}, "--serial takes a number of digits such as 1 or 0001, not \"-1\""},
      {{"--serial=12a", "A"}, "--serial takes a number of digits such as 1 or 0001, not \"12a\""},
      {{"--preview=run.jpg", "A"},
       "--preview=FILE: FILE ends in .png, .svg or .pdf, not \"run.jpg\""},
      {{"--preview", "--preview=a.png", "A"}, "give one preview: --preview or --preview=FILE"},
      {{"-n", "{QTY}", "A"}, "-n {FIELD} takes each record's copies: it needs -m"},
      {{"--records=2", "A"}, "--records and --from-record choose records of a data file: give -m"},
      {{"--delimiter=;", "A"}, "--delimiter is about the data file: give -m"},
      {{"--encoding=LATIN1", "A"}, "--encoding is about the data file: give -m"},
      {{"--transliterate", "A"}, "--transliterate is about the data file: give -m"},
      {{"--squeeze", "A"}, "--squeeze is about the data file: give -m"},
  };
  for (const Case& c : kCases) {
    // A new run for each case keeps one case's messages and printer count out of the next.
    QprintRun q;
    EXPECT_EQ(q.run(c.args), 1) << c.line;
    EXPECT_EQ(q.err.str(), "qlry-print: " + c.line + "\nTry 'qlry-print --help'.\n");
    // The complaint goes to standard error alone, so a reader of standard output gets nothing.
    // Status 1 is for wrong use; a label or hand-over file that cannot be used gives 2.
    EXPECT_EQ(q.out.str(), "");
    EXPECT_EQ(q.printer.opens, 0);
  }
}

TEST(QlryPrintArguments, HelpAndVersionGoToStandardOutput) {
  QprintRun q;
  EXPECT_EQ(q.run({"--help"}), 0);
  EXPECT_TRUE(q.out.str().starts_with(qprint::usageText()));
  // The space after "--preview " is needed: without it the entry for --preview=FILE would satisfy
  // the search for both forms.
  for (std::string_view option : {"-H, --handover=FILE",
                                  "-n, --copies=N",
                                  "-n {FIELD}",
                                  "-t, --test",
                                  "-p, --printer=TARGET",
                                  "-d, --destination=QUEUE",
                                  "--pages=pdf|raw",
                                  "-m, --merge=DATA",
                                  "--delimiter=C",
                                  "--encoding=NAME",
                                  "--transliterate",
                                  "--squeeze",
                                  "--records=LIST",
                                  "--from-record=N",
                                  "--serial=START",
                                  "--preview ",
                                  "--preview=FILE",
                                  "-q, --quiet",
                                  "--help",
                                  "--version"})
    EXPECT_NE(q.out.str().find(option), std::string::npos) << option;
  EXPECT_EQ(q.err.str(), "");
  // This run reuses q after --help. The starts_with check below holds only if the output of the
  // first run is gone by now.
  EXPECT_EQ(q.run({"--version"}), 0);
  // As GNU programs answer: the name, the suite and the version, then the
  // copyright and the licence.
  const std::string version = q.out.str();
  EXPECT_TRUE(version.starts_with(std::string("qlry-print (Quillory) ") + QUILLORY_VERSION + "\n"))
      << version;
  EXPECT_NE(version.find("\nCopyright (C) 2026 Quillory authors\n"), std::string::npos) << version;
  EXPECT_NE(version.find("\nLicense MIT"), std::string::npos) << version;
}

// Fifteen records: twelve label lines of which only the first has text, then RES and two numbers.
// Line ends are mixed, CR LF after ONE and a bare LF elsewhere, and the file must load all the
// same. RES is not part of the printed bytes.
const std::string kLb1 = "ONE\r\n" + std::string(11, '\n') + "RES\n1\n23\n";
// Ten records: eight label lines with text in the first and last, then two numbers. The six empty
// lines between send nothing, and LAST is printed with a space before it.
const std::string kLb3 = "THREE\n\n\n\n\n\n\nLAST\n1\n23\n";

TEST(QlryPrintLabel, FoundByNameAsTheLoadFindsItOrByPath) {
  // printedOrError holds the printer's bytes when status is 0 and the whole of standard error
  // otherwise.
  struct Case {
    std::string label;  // {root} is the test's folder
    int status;
    std::string printedOrError;
  };
  // A bare name is tried with all three file types, so BOTH matches two files and is refused until
  // the type is given. TOOLONGNAME has 11 characters where a DOS name takes 8, and PRN is a DOS
  // device name; both are bad names rather than files not found. A label with a "/" is a host
  // path: it may contain a space, and its messages show the path and not C:\LABELS.
  const Case kCases[] = {
      {"acme", 0, "ONE\r\n\r\n"},
      {"Acme.lb1", 0, "ONE\r\n\r\n"},
      {"MIXED", 0, "THREE\r\n LAST\r\n\r\n"},  // found as "mixed.Lb3" on the host
      {"BOTH", 2,
       "qlry-print: C:\\LABELS\\BOTH: more than one label of that name: BOTH.LB1, BOTH.LB3 (give "
       "the file type)\n"},
      {"both.LB3", 0, "THREE\r\n LAST\r\n\r\n"},
      {"NONE", 2, "qlry-print: C:\\LABELS\\NONE (.LB1, .LB2, .LB3): file not found (53)\n"},
      {"NONE.LB2", 2, "qlry-print: C:\\LABELS\\NONE.LB2: file not found (53)\n"},
      {"ACME.TXT", 2, "qlry-print: C:\\LABELS\\ACME.TXT: not a label file (.LB1, .LB2 or .LB3)\n"},
      {"TOOLONGNAME", 2, "qlry-print: C:\\LABELS\\TOOLONGNAME: bad file name (64)\n"},
      {"PRN", 2, "qlry-print: C:\\LABELS\\PRN: bad file name (64)\n"},
      {"SHORT", 2, "qlry-print: C:\\LABELS\\SHORT.LB1: input past end of file (62)\n"},
      {"{root}/any name.lb1", 0, "ONE\r\n\r\n"},
      {"{root}/missing.LB1", 2, "qlry-print: {root}/missing.LB1: file not found (53)\n"},
      {"{root}/any name.txt", 2,
       "qlry-print: {root}/any name.txt: not a label file (.LB1, .LB2 or .LB3)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    QprintRun q;
    put(q.labelsDir() / "ACME.LB1", kLb1);
    put(q.labelsDir() / "mixed.Lb3", kLb3);
    put(q.labelsDir() / "BOTH.LB1", kLb1);
    put(q.labelsDir() / "BOTH.LB3", kLb3);
    // One record only, so the load finds the file and then runs out of input.
    put(q.labelsDir() / "SHORT.LB1", "ONE\r\n");
    q.putFile("any name.lb1", kLb1);
    // The same bytes as the good label, under a name that is no label type: the ending decides,
    // not the contents.
    q.putFile("any name.txt", kLb1);
    // The test's folder is known only once q exists, so the table carries {root} and it is put in
    // here. Only the first {root} is replaced, 6 being its length, so a text may hold no more than
    // one.
    auto fill = [&](std::string s) {
      if (auto at = s.find("{root}"); at != std::string::npos) s.replace(at, 6, q.root.string());
      return s;
    };
    EXPECT_EQ(q.run({"-H", q.handover(), fill(c.label)}), c.status);
    if (c.status == 0) {
      EXPECT_EQ(q.printer.bytes, c.printedOrError);
    } else {
      EXPECT_EQ(q.err.str(), fill(c.printedOrError));
      // A label that cannot be loaded must stop the run before the printer is opened, or an empty
      // job could be started.
      EXPECT_EQ(q.printer.opens, 0);
    }
  }
}

TEST(QlryPrintLabel, ABadHandoverFileIsBadInputNamingItsLine) {
  QprintRun q;
  q.putFile("bad", "0=C\nnonsense\n");
  EXPECT_EQ(q.run({"-H", q.path("bad"), "A"}), 2);
  EXPECT_TRUE(q.err.str().starts_with("qlry-print: " + q.path("bad") + ":2: not an entry"))
      << q.err.str();
  EXPECT_EQ(q.run({"-H", q.path("absent"), "A"}), 2);
  EXPECT_TRUE(q.err.str().starts_with("qlry-print: " + q.path("absent") +
                                      ": cannot read the hand-over file"))
      << q.err.str();
  // Without -H the menu program's default file is read.
  put(q.labelsDir() / "ACME.LB1", kLb1);
  EXPECT_EQ(q.run({"ACME"}), 0) << q.err.str();
  EXPECT_EQ(q.printer.bytes, "ONE\r\n\r\n");
}

TEST(QlryPrintLabel, ADriveWithoutAMountIsNotReady) {
  QprintRun q;
  // Entries 0 and 3 make up the directory D:\LABELS\, but nothing here mounts drive D on a host
  // folder. The run stops at the directory, so the message names that and not the label.
  q.putFile("ho", "0=D\n3=LABELS\n6=LPT1\n");
  EXPECT_EQ(q.run({"-H", q.path("ho"), "ACME"}), 2);
  EXPECT_EQ(q.err.str(), "qlry-print: D:\\LABELS\\: disk not ready (71)\n");
}

}  // namespace
}  // namespace quillory
