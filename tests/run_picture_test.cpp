// Pictures of a run: the labels laid on their stock, and the PNGs of a
// STRIPA, a STRIPB and a STRIPC run against references kept in tests/
// (compared within a tolerance: font versions move pixels).
#include "core/run_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/label_page.h"
#include "platform/pages/cairo_pages.h"
#include "stripa/stripa_program.h"
#include "stripb/stripb_program.h"
#include "stripc/stripc_program.h"
#include "tests/support/picture_difference.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

std::vector<Page> numberedLabels(const ProgramProfile& p, std::string height, std::string width,
                                 int count) {
  std::vector<Page> pages;
  for (int i = 1; i <= count; ++i) {
    LabelDesign d(designLineCount(p));
    d.heightCode = height;
    d.widthCode = width;
    d.lines[0] = p.name;
    d.lines[1] = "LABEL " + std::to_string(i);
    if (p.lastLine) d.lastLine = "\xC4\xC4 last line, condensed \xC4\xC4";
    pages.push_back(labelPage(p, d));
  }
  return pages;
}

bool inside(const Sheet& s, double left, double top, double width, double height) {
  return left >= 0 && top >= 0 && left + width <= s.width + 1e-9 && top + height <= s.height + 1e-9;
}

TEST(RunPicture, LabelsLieOnTheirStockInOrderWithoutOverlapping) {
  const std::vector<Page> labels = numberedLabels(stripaProfile(), "2", "23", 70);
  const Sheet s = runPicture(labels);
  ASSERT_EQ(s.pages.size(), PictureLabels);  // the first 50 only
  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    const Sheet::Placed& p = s.pages[i];
    ASSERT_EQ(p.page.lines.size(), 2U);
    EXPECT_EQ(p.page.lines[1].text, "LABEL " + std::to_string(i + 1));
    EXPECT_TRUE(inside(s, p.left, p.top, p.page.width, p.page.height)) << i;
    if (i == 0) continue;
    const Sheet::Placed& before = s.pages[i - 1];
    // The next label below the last one, or at the top of the next column.
    const bool below = p.left == before.left && p.top >= before.top + before.page.height - 1e-9;
    const bool nextColumn = p.left >= before.left + before.page.width + 2 * PinFeedMargin;
    EXPECT_TRUE(below || nextColumn) << i;
  }
  // Every label has its pin-feed margins beside it, holes in them.
  std::size_t margins = 0, holes = 0;
  for (const Sheet::Box& b : s.boxes) {
    EXPECT_TRUE(inside(s, b.left, b.top, b.width, b.height));
    margins += b.kind == Sheet::Box::Kind::Margin;
    holes += b.kind == Sheet::Box::Kind::Hole;
  }
  EXPECT_EQ(margins % 2, 0U);
  EXPECT_GT(holes, 2 * margins);
  // True proportions: a column is no taller than ten inches of stock.
  EXPECT_LE(s.height, ColumnHeight + 2 * SheetBorder);
}

TEST(RunPicture, AnEmptyRunIsABlankPieceOfStock) {
  const Sheet s = runPicture({});
  EXPECT_TRUE(s.pages.empty());
  EXPECT_GT(s.width, 0);
  EXPECT_GT(s.height, 0);
}

struct PictureCase {
  const ProgramProfile* program;
  std::string height;
  std::string width;
  std::string reference;
};

class RunPictureLooks : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RunPictureLooks, AsItsReference) {
  const PictureCase& c = GetParam();
  const fs::path reference = fs::path(QUILLORY_SOURCE_DIR) / "tests/pictures" / c.reference;
  const fs::path made = fs::temp_directory_path() / ("run_picture_" + c.reference);
  const Sheet sheet = runPicture(numberedLabels(*c.program, c.height, c.width, 4));
  ASSERT_EQ(writePicture(sheet, PictureFormat::Png, made.string(), 100), "");
  // QUILLORY_WRITE_PICTURES=1 writes the references anew, to look at them.
  if (std::getenv("QUILLORY_WRITE_PICTURES"))
    fs::copy_file(made, reference, fs::copy_options::overwrite_existing);
  const double diff = testing::meanPictureDifference(made.string(), reference.string());
  EXPECT_GE(diff, 0) << "the picture's size differs from " << reference;
  EXPECT_LT(diff, 3.0) << made;
  fs::remove(made);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunPictureLooks,
    ::testing::Values(PictureCase{&stripaProfile(), "2", "28", "stripa_run.png"},
                      PictureCase{&stripbProfile(), "1", "", "stripb_run.png"},
                      PictureCase{&stripcProfile(), "2", "23", "stripc_run.png"}),
    [](const ::testing::TestParamInfo<PictureCase>& param) {
      return param.param.reference.substr(0, param.param.reference.find('.'));
    });

}  // namespace
}  // namespace quillory
