// qlry-print --preview=FILE: a picture of the run's first labels on their
// stock (PNG, SVG), compared with a reference kept in tests/ within a
// tolerance (font versions move pixels), and a PDF of every label as a page
// printer prints it, read back with poppler's tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/qlry_print_harness.h"
#include "tests/support/picture_difference.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::put;
using testing::QprintRun;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A STRIPB address label of three lines, and a data file of `records`.
void addressRun(QprintRun& q, int records) {
  std::string lb2 = "{name}\r\n{street}\r\n{city}\r\n";
  for (int i = 0; i < 12; ++i) lb2 += "\r\n";
  put(q.labelsDir() / "A.LB2", lb2 + "2\r\n");
  std::string csv = "name;street;city\r\n";
  for (int i = 1; i <= records; ++i) csv += "M\xFCller " + std::to_string(i) + ";;K\xF6ln\r\n";
  q.putFile("a.csv", csv);
}

std::vector<std::string> previewArgs(QprintRun& q, const std::string& file,
                                     std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"-H",
                                   q.handover(),
                                   "-m",
                                   q.path("a.csv"),
                                   "--encoding=WINDOWS-1252",
                                   "--preview=" + q.path(file)};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back("A");
  return args;
}

TEST(QlryPrintPictures, APictureOfARunLooksAsItsReference) {
  QprintRun q;
  addressRun(q, 3);
  ASSERT_EQ(q.run(previewArgs(q, "run.png", {"--squeeze"})), 0) << q.err.str();
  EXPECT_EQ(q.printer.opens, 0);
  const fs::path reference = fs::path(QUILLORY_SOURCE_DIR) / "tests/pictures/qlry_print_run.png";
  // QUILLORY_WRITE_PICTURES=1 writes the reference anew, to look at it.
  if (std::getenv("QUILLORY_WRITE_PICTURES"))
    fs::copy_file(q.path("run.png"), reference, fs::copy_options::overwrite_existing);
  const double diff = testing::meanPictureDifference(q.path("run.png"), reference.string());
  EXPECT_GE(diff, 0) << "the picture's size differs from " << reference;
  EXPECT_LT(diff, 3.0);
  // Without --squeeze the empty street line shows: another picture.
  ASSERT_EQ(q.run(previewArgs(q, "loose.png")), 0) << q.err.str();
  EXPECT_GT(testing::meanPictureDifference(q.path("loose.png"), reference.string()), 0.1);

  ASSERT_EQ(q.run(previewArgs(q, "run.svg", {"--squeeze"})), 0) << q.err.str();
  const std::string svg = readAll(q.path("run.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}

TEST(QlryPrintPictures, APictureShowsTheFirstFiftyLabels) {
  QprintRun fifty, more;
  addressRun(fifty, 50);
  addressRun(more, 60);
  ASSERT_EQ(fifty.run(previewArgs(fifty, "run.png")), 0) << fifty.err.str();
  ASSERT_EQ(more.run(previewArgs(more, "run.png")), 0) << more.err.str();
  EXPECT_EQ(testing::meanPictureDifference(fifty.path("run.png"), more.path("run.png")), 0);
}

TEST(QlryPrintPictures, APdfPreviewHoldsEveryLabelAsAPage) {
  if (run("command -v pdftotext pdfinfo").empty()) GTEST_SKIP() << "poppler-utils not installed";
  QprintRun q;
  addressRun(q, 3);
  ASSERT_EQ(q.run(previewArgs(q, "run.pdf", {"-n", "2", "--serial=7"})), 0) << q.err.str();
  EXPECT_EQ(q.printer.opens, 0);
  const std::string info = run("pdfinfo " + q.path("run.pdf"));
  EXPECT_NE(info.find("Pages:           6\n"), std::string::npos) << info;
  // A STRIPB label: 2 3/4" wide, its 6 lines at 6 an inch 1" tall.
  EXPECT_NE(info.find("Page size:       198 x 72 pts"), std::string::npos) << info;
  const std::string text = run("pdftotext " + q.path("run.pdf") + " -");
  for (int i = 1; i <= 3; ++i)
    EXPECT_NE(text.find("M\xC3\xBCller " + std::to_string(i) + "\n"), std::string::npos) << text;

  // The test label is one page.
  ASSERT_EQ(q.run(previewArgs(q, "test.pdf", {"-t"})), 0) << q.err.str();
  EXPECT_NE(run("pdfinfo " + q.path("test.pdf")).find("Pages:           1\n"), std::string::npos);
}

TEST(QlryPrintPictures, APictureThatCannotBeWrittenIsAFailure) {
  QprintRun q;
  addressRun(q, 1);
  for (const char* file : {"no/such/dir/run.png", "no/such/dir/run.pdf"}) {
    EXPECT_EQ(q.run(previewArgs(q, file)), 3) << file;
    EXPECT_TRUE(q.err.str().starts_with("qlry-print: " + q.path(file) + ": ")) << q.err.str();
  }
}

}  // namespace
}  // namespace quillory
