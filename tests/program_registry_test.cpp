// The list of the three programs, found by file type and name without a
// terminal, and the facts each profile must hold together: every stock code
// a menu offers has its own row, the rows a code outside a table falls back
// on exist, and every row of the label screen stays on the screen.
#include "programs/program_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/print_layout.h"

namespace quillory {
namespace {

TEST(ProgramRegistry, FindsEachProgramByFileTypeAndName) {
  struct Case {
    std::string_view fileType;
    std::string_view name;
  };
  for (auto c : {Case{".LB1", "STRIPA"}, Case{".lb2", "STRIPB"}, Case{".Lb3", "stripc"}}) {
    const ProgramProfile* byType = programForFileType(c.fileType);
    ASSERT_NE(byType, nullptr) << c.fileType;
    EXPECT_EQ(programNamed(c.name), byType) << c.name;
  }
  for (std::string_view none : {"", ".LB", ".LB4", "LB1", ".LB1 "})
    EXPECT_EQ(programForFileType(none), nullptr) << none;
  EXPECT_EQ(programNamed("STRIPD"), nullptr);
  ASSERT_EQ(labelPrograms().size(), 3u);
  EXPECT_EQ(labelPrograms()[0]->name, "STRIPA");
}

TEST(ProgramProfiles, MenuCodesHaveTheirOwnRowsAndFallbacksExist) {
  for (const ProgramProfile* p : labelPrograms()) {
    SCOPED_TRACE(std::string(p->name));
    ASSERT_LT(p->otherHeightRow, p->heights.size());
    ASSERT_LT(p->widths.otherRow, p->widths.rows.size());
    for (const StockItem& item : p->heightMenu.items)
      EXPECT_EQ(heightRowOf(*p, item.code).code, item.code);
    if (p->widthMenu) {
      for (const StockItem& item : p->widthMenu->items)
        EXPECT_EQ(widthRowOf(*p, item.code).code, item.code);
    }
    if (p->presetStock && !p->presetStock->widthCode.empty()) {
      EXPECT_EQ(widthRowOf(*p, p->presetStock->widthCode).code, p->presetStock->widthCode);
    }
  }
}

TEST(ProgramProfiles, EveryHeightStaysWithinTheDesignAndTheScreen) {
  for (const ProgramProfile* p : labelPrograms()) {
    for (const HeightRow& h : p->heights) {
      SCOPED_TRACE(std::string(p->name) + " height \"" + std::string(h.code) + "\"");
      EXPECT_LE(static_cast<std::size_t>(h.lines), designLineCount(*p));
      EXPECT_LE(static_cast<std::size_t>(h.testLabelLine), designLineCount(*p));
      const int lastRow =
          p->textLines.firstRow + h.lines - 1 + (p->textLines.showsLineBelow ? 1 : 0);
      EXPECT_LE(lastRow, 25);
      EXPECT_LE(h.markerRow, 25);
      EXPECT_LE(h.bottomEdgeRow, 25);
      for (int n : h.untypedLines) EXPECT_TRUE(n >= 1 && n <= h.lines) << n;
    }
  }
}

}  // namespace
}  // namespace quillory
