// A data directory deeper than its place on the screen: each text that
// shows it is shortened to its place, keeping its end, and the rest of
// the screen is as it is with a short directory (nothing wrapped onto the
// next row, nothing scrolled). Also the shortening itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/label_files.h"
#include "label/label_menu.h"
#include "platform/fitted_text.h"
#include "tests/support/program_harness.h"
#include "tests/support/step_session.h"

namespace quillory::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* Deep =
    "LABELS\\ARCHIVE\\CUSTOMERS\\NORTHERNREGION\\WAREHOUSE07\\SHIPPING\\RETURNS\\BYYEAR\\2024\\"
    "QUARTER3\\DEEP\\LABELS";

HandoverBlock blockWithDirectory(const std::string& dir) {
  HandoverBlock b = TestPlatform::defaultBlock();
  b.slots[3] = dir;
  return b;
}

// The data directory made on drive C, so that the save and the load list it.
void makeDirectory(const TestPlatform& t, std::string dir) {
  for (char& c : dir)
    if (c == '\\') c = '/';
  fs::create_directories(t.driveC() / dir);
}

std::vector<std::string> rowsOf(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenModel::Rows; ++r) rows.push_back(screen.text(r, 1, ScreenModel::Cols));
  return rows;
}

// The deep screen shows `text` at `row`, `col` where the short one shows
// its own, shorter line; every other cell is the same on both.
void expectInPlace(const std::vector<std::string>& shallow, const std::vector<std::string>& deep,
                   int row, int col, const std::string& text) {
  ASSERT_EQ(deep.size(), shallow.size());
  for (int r = 1; r <= ScreenModel::Rows; ++r) {
    const std::string& got = deep[static_cast<std::size_t>(r - 1)];
    const std::string& was = shallow[static_cast<std::size_t>(r - 1)];
    if (r != row) {
      EXPECT_EQ(got, was) << "row " << r;
      continue;
    }
    const auto at = static_cast<std::size_t>(col - 1);
    EXPECT_EQ(got.substr(0, at), was.substr(0, at)) << "row " << r << " before the text";
    EXPECT_EQ(got.substr(at, text.size()), text) << "row " << r;
    // The short directory's line is shorter: after the text, both are alike.
    EXPECT_EQ(got.substr(at + text.size()), was.substr(at + text.size()))
        << "row " << r << " after the text";
  }
}

TEST(LongDataDirectory, TheMenuBarAndTheLabelScreenKeepTheirRows) {
  struct Case {
    const char* where;
    const char* keys;
    int row, col;
    const char* text;
  };
  const Case cases[] = {
      {"the menu bar", "", 24, 29, " DATA FILES - ...\\BYYEAR\\2024\\QUARTER3\\DEEP\\LABELS\\"},
      {"the label screen", "{Enter}{Enter}{Enter}y", 1, 30,
       " DATA FILES - ...\\BYYEAR\\2024\\QUARTER3\\DEEP\\LABELS\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ProgramRun shallow, deep;
    deep.block = blockWithDirectory(Deep);
    shallow.run(c.keys);
    deep.run(c.keys);
    expectInPlace(rowsOf(shallow.t.screen), rowsOf(deep.t.screen), c.row, c.col, c.text);
    EXPECT_EQ(deep.cursor(), shallow.cursor());
  }
}

TEST(LongDataDirectory, TheSaveAndTheLoadKeepThePathOnItsRow) {
  struct Case {
    const char* where;
    std::function<Next(Session&)> step;
    const char* text;
  };
  const Case cases[] = {
      {"the save", saveLabelFile,
       "DATA PATH: ...\\SHIPPING\\RETURNS\\BYYEAR\\2024\\QUARTER3\\DEEP\\LABELS\\"},
      {"the load", loadLabelFile,
       "DATA DRIVE\\PATH = ...\\SHIPPING\\RETURNS\\BYYEAR\\2024\\QUARTER3\\DEEP\\LABELS\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    StepSession shallow;
    StepSession deep(stripaProfile(), blockWithDirectory(Deep));
    makeDirectory(deep.t, Deep);
    // The listing and the name field, waiting for the name.
    EXPECT_FALSE(shallow.run("", c.step));
    EXPECT_FALSE(deep.run("", c.step));
    expectInPlace(rowsOf(shallow.t.screen), rowsOf(deep.t.screen), 2, 5, c.text);
  }
}

TEST(LongDataDirectory, LabelsMenuKeepsItWithinTheBox) {
  TestPlatform shallow{sourceLibraryDir()}, deep{sourceLibraryDir()};
  const auto menu = [](TestPlatform& t, const HandoverBlock& block) {
    try {
      runLabelMenu(t.console, t.keyboard, block);
    } catch (const ScriptEnded&) {
    }
    return rowsOf(t.screen);
  };
  expectInPlace(menu(shallow, TestPlatform::defaultBlock()), menu(deep, blockWithDirectory(Deep)),
                16, 23, "DATA FILES - ...\\DEEP\\LABELS\\");
}

TEST(LongDataDirectory, ATextTooLongKeepsItsEndFromADirectoryName) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* fitted;
  };
  const Case cases[] = {
      {"C:\\JOBS\\", 8, "C:\\JOBS\\"},                                // fits exactly: whole
      {"C:\\JOBS\\2024\\DEEP\\LABELS\\", 17, "...\\DEEP\\LABELS\\"},  // from a "\"
      {"C:\\JOBS\\2024\\DEEP\\LABELS\\", 16, "...\\DEEP\\LABELS\\"},  // the "\" just fits
      {"C:\\JOBS\\2024\\DEEP\\LABELS\\", 15, "...\\LABELS\\"},        // one character short
      {"C:\\AVERYLONGNAME\\", 10, "...NGNAME\\"},                     // no whole name fits: its end
      {"C:\\ABC\\", 4, "...\\"},
      {"C:\\ABC\\", 3, "..."},
      {"C:\\ABC\\", 0, ""},
  };
  for (const Case& c : cases) {
    const std::string fitted = keepingEnd(c.text, c.width);
    EXPECT_EQ(fitted, c.fitted) << c.text << " in " << c.width;
    EXPECT_LE(fitted.size(), c.width);
  }
  EXPECT_EQ(captionKeepingEnd("PATH: ", "C:\\JOBS\\2024\\DEEP\\LABELS\\", 23),
            "PATH: ...\\DEEP\\LABELS\\");
  EXPECT_EQ(captionKeepingEnd("PATH: ", "C:\\JOBS\\", 80), "PATH: C:\\JOBS\\");
}

}  // namespace
}  // namespace quillory::testing
