// Pages drawn with cairo, read back with poppler's tools: the PDF's pages
// at the labels' sizes, its text real text at the cells the pages give, code
// page 437 as Unicode, a document stopped after any label whole; pictures
// at their sizes.
#include "platform/pages/cairo_pages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/label_page.h"
#include "stripc/stripc_program.h"
#include "tests/support/command_output.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

class CairoPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::commandOutput("command -v pdftotext pdfinfo").empty())
      GTEST_SKIP() << "poppler-utils not installed";
    dir_ = fs::temp_directory_path() / ("cairo_pages_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the pages as one PDF and gives its path.
  std::string pdfOf(const std::vector<Page>& pages, std::size_t* chunks = nullptr) {
    const std::string path = (dir_ / "job.pdf").string();
    std::ofstream out(path, std::ios::binary);
    std::size_t calls = 0;
    auto writer = pdfPageWriter([&](std::string_view b) {
      out.write(b.data(), static_cast<std::streamsize>(b.size()));
      ++calls;
    });
    for (const Page& p : pages) writer->add(p);
    writer->finish();
    EXPECT_EQ(writer->error(), "");
    if (chunks) *chunks = calls;
    return path;
  }

  fs::path dir_;
};

Page stripcLabel(std::vector<std::string> lines, std::string last, std::string height = "2") {
  const ProgramProfile& c = stripcProfile();
  LabelDesign d(designLineCount(c));
  for (std::size_t i = 0; i < lines.size(); ++i) d.lines[i] = std::move(lines[i]);
  d.lastLine = std::move(last);
  d.heightCode = std::move(height);
  d.widthCode = "23";
  return labelPage(c, d);
}

TEST_F(CairoPages, APageALabelAtItsSize) {
  const Page small = stripcLabel({"A"}, "B", "1");
  const Page tall = stripcLabel({"C"}, "D", "3");
  const std::string info =
      testing::commandOutput("pdfinfo -f 1 -l 3 " + pdfOf({small, tall, small}));
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  // 5 x 1/2 inch, then 5 x 1 1/2 inches, in points.
  EXPECT_NE(info.find("Page    1 size:  360 x 36 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  360 x 108 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  360 x 36 pts"), std::string::npos) << info;
}

TEST_F(CairoPages, TheTextIsRealTextInItsCells) {
  // Enlarged main lines, the condensed last line, box drawing and accents.
  const std::string box = "\xC9\xCD\xBB";  // the corner and the line of a double box
  const Page page = stripcLabel({"HELLO", box + " caf\x82"}, "CONDENSED");
  const std::string bbox = testing::commandOutput("pdftotext -bbox " + pdfOf({page}) + " -");
  // <word xMin="..." yMin="..." xMax="..." yMax="...">TEXT</word>
  const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
      "yMax=\"([-0-9.]+)\">([^<]*)<");
  struct Seen {
    double xMin, yMin, xMax, yMax;
  };
  std::map<std::string, Seen> words;
  for (std::sregex_iterator i(bbox.begin(), bbox.end(), word), end; i != end; ++i)
    words[(*i)[5]] = {std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3]),
                      std::stod((*i)[4])};
  ASSERT_TRUE(words.count("HELLO")) << bbox;
  ASSERT_TRUE(words.count("café")) << bbox;
  ASSERT_TRUE(words.count("╔═╗")) << bbox;
  ASSERT_TRUE(words.count("CONDENSED")) << bbox;
  // Line 1 is in the first band at 5 characters an inch (14.4 points each).
  // poppler's boxes reach from the font's ascent to its descent around the
  // baseline, 9.6 points down the band: a little more than the 12 points.
  const Seen& hello = words["HELLO"];
  EXPECT_NEAR(hello.xMin, 0, 0.5);
  EXPECT_NEAR(hello.xMax - hello.xMin, 5 * 14.4, 1);
  EXPECT_NEAR(hello.yMin, 9.6 - 0.93 * 12, 0.5);
  EXPECT_NEAR(hello.yMax, 9.6 + 0.24 * 12, 0.5);
  // Line 2's "café" begins at cell 5, in the second band.
  EXPECT_NEAR(words["café"].xMin, 4 * 14.4, 0.5);
  EXPECT_NEAR(words["café"].yMax, hello.yMax + 12, 0.1);
  // The last line (band 5, after the blank-led " ") at 120/7 an inch.
  const Seen& last = words["CONDENSED"];
  EXPECT_NEAR(last.xMin, 72 * 7 / 120.0, 0.5);
  EXPECT_NEAR(last.xMax - last.xMin, 9 * 72 * 7 / 120.0, 1);
  EXPECT_NEAR(last.yMax, hello.yMax + 4 * 12, 0.1);
  for (const auto& [text, s] : words) {
    EXPECT_GE(s.xMin, -0.01) << text;
    EXPECT_LE(s.xMax, 360.01) << text;
    EXPECT_LE(s.yMax, 72) << text;
  }
}

TEST_F(CairoPages, TheFontIsEmbeddedAsASubset) {
  const std::string fonts = testing::commandOutput("pdffonts " + pdfOf({stripcLabel({"X"}, "Y")}));
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("yes yes"), std::string::npos) << fonts;  // embedded, subset
}

TEST_F(CairoPages, ADocumentEndedAfterAnyLabelIsWhole) {
  // A job stopped before its first label still leaves a valid document.
  std::size_t chunks = 0;
  const std::string none = pdfOf({}, &chunks);
  EXPECT_NE(testing::commandOutput("pdfinfo " + none + " 2>&1").find("Pages:"), std::string::npos);
  // The bytes of a long job come as it is drawn, not all at the end.
  std::vector<Page> many(300, stripcLabel({"MANY"}, "PAGES"));
  const std::string path = pdfOf(many, &chunks);
  EXPECT_GT(chunks, 10U);
  EXPECT_NE(testing::commandOutput("pdfinfo " + path).find("Pages:           300"),
            std::string::npos);
}

TEST_F(CairoPages, PicturesHaveTheSheetsSize) {
  Sheet sheet{.width = 6, .height = 2, .pages = {}, .boxes = {}};
  sheet.boxes.push_back(
      {.kind = Sheet::Box::Kind::Margin, .left = 0, .top = 0, .width = 0.5, .height = 2});
  sheet.pages.push_back({.page = stripcLabel({"PIC"}, "TURE", "1"), .left = 0.5, .top = 0.25});
  const std::string png = (dir_ / "run.png").string();
  ASSERT_EQ(writePicture(sheet, PictureFormat::Png, png, 150), "");
  cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(read), 900);
  EXPECT_EQ(cairo_image_surface_get_height(read), 300);
  cairo_surface_destroy(read);
  const std::string svg = (dir_ / "run.svg").string();
  ASSERT_EQ(writePicture(sheet, PictureFormat::Svg, svg), "");
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("width=\"432"), std::string::npos);
  EXPECT_EQ(writePicture(sheet, PictureFormat::Png, (dir_ / "no/such/dir.png").string()),
            "cannot write " + (dir_ / "no/such/dir.png").string());
  // A picture that does not fit on the disk is not taken for written.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(writePicture(sheet, PictureFormat::Png, "/dev/full"), "cannot write /dev/full");
  }
}

}  // namespace
}  // namespace quillory
