// Jobs of pages through the print engine: the print step and qlry-print to
// a printer that takes pages, read back with poppler's tools (page count,
// page size, text), Esc during a slow job of pages, and a file target that
// each job of pages replaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/printing.h"
#include "core/screen_commands.h"
#include "platform/posix/posix_printer.h"
#include "stripb/stripb_program.h"
#include "tests/qlry_print_harness.h"
#include "tests/support/command_output.h"
#include "tests/support/step_session.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

bool havepoppler() {
  return !testing::commandOutput("command -v pdftotext pdfinfo").empty();
}

// What poppler reads in a document: its page count, the first page's size
// in points, and its text.
struct Pdf {
  int pages = -1;
  double width = 0, height = 0;
  std::string text;
  bool whole = false;  // poppler reads it without an error
};

Pdf readPdf(const std::string& bytes) {
  const fs::path path =
      fs::temp_directory_path() / ("page_jobs_" + std::to_string(getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary) << bytes;
  Pdf pdf;
  const std::string info = testing::commandOutput("pdfinfo " + path.string() + " 2>&1");
  pdf.whole = info.find("Error") == std::string::npos;
  std::smatch m;
  if (std::regex_search(info, m, std::regex("Pages: +([0-9]+)"))) pdf.pages = std::stoi(m[1]);
  if (std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) {
    pdf.width = std::stod(m[1]);
    pdf.height = std::stod(m[2]);
  }
  pdf.text = testing::commandOutput("pdftotext -layout " + path.string() + " - 2>/dev/null");
  fs::remove(path);
  return pdf;
}

std::size_t count(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// STRIPB's print step on a printer that takes pages; a design of height
// "1": lines "ONE" and "TWO".
struct PagesBench : testing::StepSession {
  PagesBench() : StepSession(stripbProfile()) {
    t.printer.pages = true;
    s.design.heightCode = "1";
    s.design.lines[0] = "ONE";
    s.design.lines[1] = "TWO";
  }
  std::optional<Next> print(std::string_view keys) { return run(keys, printStep); }
};

class PageJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havepoppler()) GTEST_SKIP() << "poppler-utils not installed";
  }
};

TEST_F(PageJobs, CopiesArePagesOfOneDocumentAtTheLabelsSize) {
  PagesBench b;
  ASSERT_TRUE(b.print("3{Enter}"));
  ASSERT_EQ(b.t.printer.jobs.size(), 1u);
  const Pdf pdf = readPdf(b.t.printer.jobs[0]);
  EXPECT_TRUE(pdf.whole);
  EXPECT_EQ(pdf.pages, 3);
  ASSERT_EQ(b.t.printer.pageSizes.size(), 1u);
  const PageSize size = b.t.printer.pageSizes[0];
  EXPECT_NEAR(pdf.width, size.width * 72, 0.72);
  EXPECT_NEAR(pdf.height, size.height * 72, 0.72);
  EXPECT_EQ(count(pdf.text, "ONE"), 3u);
  EXPECT_EQ(count(pdf.text, "TWO"), 3u);
  EXPECT_EQ(b.text(22, 53, 3), " 3 ");
}

TEST_F(PageJobs, TheTestLabelIsADocumentOfOnePage) {
  PagesBench b;
  EXPECT_FALSE(b.print("0{Enter}"));  // asked again afterwards
  ASSERT_EQ(b.t.printer.jobs.size(), 1u);
  EXPECT_EQ(readPdf(b.t.printer.jobs[0]).pages, 1);
}

TEST_F(PageJobs, EscDuringASlowJobEndsTheDocumentAfterTheLastWholeLabel) {
  PagesBench b;
  // A kilobyte queued ahead, a hundred bytes a step: Esc comes while the
  // first pages go.
  b.t.printer.batch = 1;
  b.t.printer.slow(b.t.clock, 100, 10, 1024);
  b.t.printer.whenDelivered(1500, [&] { b.t.keyboard.type("{Esc}"); });
  ASSERT_TRUE(b.print("50{Enter}"));
  EXPECT_EQ(b.t.printer.abandons, 1);
  ASSERT_EQ(b.t.printer.jobs.size(), 1u);
  const Pdf pdf = readPdf(b.t.printer.jobs[0]);
  EXPECT_TRUE(pdf.whole);
  EXPECT_GT(pdf.pages, 0);
  EXPECT_LT(pdf.pages, 50);
  EXPECT_EQ(count(pdf.text, "ONE"), static_cast<std::size_t>(pdf.pages));
}

TEST_F(PageJobs, EndAndHomeActAtALabelBoundaryOfADocument) {
  for (std::string key : {"{End}", "{Home}x"}) {
    SCOPED_TRACE(key);
    PagesBench b;
    b.t.printer.batch = 1;
    b.t.printer.slow(b.t.clock, 100, 10, 1024);
    b.t.printer.whenDelivered(1500, [&] { b.t.keyboard.type(key); });
    ASSERT_TRUE(b.print("20{Enter}"));
    EXPECT_EQ(b.t.printer.abandons, 0);
    const Pdf pdf = readPdf(b.t.printer.jobs.at(0));
    EXPECT_TRUE(pdf.whole);
    if (key == "{End}") {
      EXPECT_GT(pdf.pages, 0);
      EXPECT_LT(pdf.pages, 20);
    } else {
      EXPECT_EQ(pdf.pages, 20);
      EXPECT_EQ(std::count(b.t.commands.begin(), b.t.commands.end(), screens::PauseBox), 1);
    }
  }
}

TEST_F(PageJobs, QlryPrintMergesToADocumentWhenThePrinterTakesPages) {
  testing::QprintRun q;
  std::ofstream(q.handover(), std::ios::app) << "pages lpt1=pdf\n";
  testing::put(q.labelsDir() / "A.LB2", "TO {name}\nREF {ref}\n\n\n\n\n\n\n\n\n\n\n\n\n\n1\n");
  q.putFile("a.csv", "name,ref\nANN,1\nBOB,2\nEVE,3\n");
  ASSERT_EQ(q.run({"-H", q.handover(), "-n", "2", "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  ASSERT_EQ(q.printer.jobs.size(), 1u);
  const Pdf pdf = readPdf(q.printer.jobs[0]);
  EXPECT_EQ(pdf.pages, 6);
  for (const char* name : {"TO ANN", "TO BOB", "TO EVE"}) EXPECT_EQ(count(pdf.text, name), 2u);
  // The test label: one page, of the first record.
  ASSERT_EQ(q.run({"-H", q.handover(), "-t", "-m", q.path("a.csv"), "A"}), 0) << q.err.str();
  const Pdf test = readPdf(q.printer.jobs.back());
  EXPECT_EQ(test.pages, 1);
  EXPECT_EQ(count(test.text, "TO ANN"), 1u);
}

TEST_F(PageJobs, ADocumentWhoseEndRunsToMegabytesComesWholeAndInOrder) {
  // Closing a document of 15,000 pages writes well over a megabyte (the
  // cross-reference table and the page tree), which goes to the device in
  // parts.
  testing::QprintRun q;
  std::ofstream(q.handover(), std::ios::app) << "pages lpt1=pdf\n";
  testing::put(q.labelsDir() / "N.LB2", "LABEL {n}\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n1\n");
  constexpr int labels = 15'000;
  std::string data = "n\n";
  for (int i = 1; i <= labels; ++i) data += std::to_string(i) + "\n";
  q.putFile("n.csv", data);
  ASSERT_EQ(q.run({"-H", q.handover(), "-m", q.path("n.csv"), "N"}), 0) << q.err.str();
  ASSERT_EQ(q.printer.jobs.size(), 1u);
  const Pdf pdf = readPdf(q.printer.jobs[0]);
  EXPECT_TRUE(pdf.whole);
  EXPECT_EQ(pdf.pages, labels);
  EXPECT_EQ(count(pdf.text, "LABEL "), static_cast<std::size_t>(labels));
  const std::size_t first = pdf.text.find("LABEL 1\n"), last = pdf.text.find("LABEL 15000");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
}

TEST(PagePrinterFile, EachJobOfPagesReplacesTheFileAndRawJobsAppend) {
  const fs::path dir = fs::temp_directory_path() / ("page_file_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "LABELS.PDF").string();
  PosixPrinter printer({{"LPT1", path}});
  printer.setPrinterKinds({{"LPT1", PrinterKind::Pages}});
  EXPECT_TRUE(printer.takesPages("lpt1:"));
  EXPECT_FALSE(printer.takesPages("LPT2"));
  // The file's bytes while the job is open, and after it.
  auto job = [&](std::string_view bytes, bool pages) {
    std::pair<std::string, std::string> seen;
    EXPECT_EQ(pages ? printer.openForPages("LPT1:", {4, 1}) : printer.open("LPT1:"), 0);
    EXPECT_EQ(printer.write(bytes), 0);
    seen.first = testing::bytesOf(path);
    EXPECT_EQ(printer.close(), 0);
    seen.second = testing::bytesOf(path);
    return seen;
  };
  std::ofstream(path) << "old";
  EXPECT_EQ(job("first", true), std::make_pair(std::string("old"), std::string("first")));
  EXPECT_EQ(job("second", true), std::make_pair(std::string("first"), std::string("second")));
  EXPECT_EQ(job("+raw", false),
            std::make_pair(std::string("second+raw"), std::string("second+raw")));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quillory
