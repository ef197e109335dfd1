// The screen library file: the shipped library reads back unchanged, and a
// damaged file is refused with the file and line of the fault.
#include "platform/screen_library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/screen_manager.h"
#include "tests/support/program_harness.h"

namespace quillory {
namespace {

// The file is read as raw bytes, so line ends reach the comparisons unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScreenLibraryFile, ShippedLibraryWritesBackByteForByte) {
  auto file = ScreenManager::libraryFile(testing::sourceLibraryDir(), "QLRY");
  std::string text = readFile(file);
  // readFile does not report a missing file, so this stops the test with the path before anything
  // is parsed.
  ASSERT_FALSE(text.empty()) << file;
  ScreenLibrary lib = parseScreenLibrary(text, file.string());
  EXPECT_EQ(formatScreenLibrary(lib), text)
      << "run the library through the library writer (tools/draw_screens.py)";
}

// One small screen; `edit` changes line `line` (counted from 1) of it.
std::string screenText(int line = 0, const std::string& replacement = "") {
  std::vector<std::string> lines = {"SCREEN X", "COLOURS a=15,0 b=0,15", "TEXT"};
  // Rows may be shorter than 80 cells. Row 0 holds seven glyphs, so the triangle stands at index
  // 6, though it takes three bytes in UTF-8.
  for (int r = 0; r < 25; ++r) lines.push_back("|" + std::string(r == 0 ? "HELLO ►" : "") + "|");
  lines.push_back("PAINT");
  for (int r = 0; r < 25; ++r) lines.push_back(r == 0 ? "|abab|" : "||");
  lines.push_back("END");
  if (line > 0) lines[static_cast<std::size_t>(line - 1)] = replacement;
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

TEST(ScreenLibraryFile, SmallScreenParses) {
  ScreenLibrary lib = parseScreenLibrary(screenText(), "T.screens");
  const StoredScreen* s = lib.find("X");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cells[0][6].ch, 16);  // the right-pointing triangle
  // The paint row is abab, so index 1 has key b. The last cell of the screen is not painted at all
  // and must come out in 15,0, the same pair as key a.
  EXPECT_EQ(s->cells[0][1].colours, (Colours{0, 15}));
  EXPECT_EQ(s->cells[24][79].colours, (Colours{15, 0}));
}

TEST(ScreenLibraryFile, FaultsNameTheFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  std::string noEnd = screenText();
  noEnd.resize(noEnd.size() - 4);  // drops "END\n"
  const Case cases[] = {
      {"missing END", noEnd, 55},
      {"END misspelt", screenText(55, "ENDE"), 55},
      {"colour above 15", screenText(2, "COLOURS a=16,0"), 2},
      {"colour not a number", screenText(2, "COLOURS a=15,x"), 2},
      {"colour key given twice", screenText(2, "COLOURS a=15,0 a=0,15"), 2},
      {"unknown colour key", screenText(31, "|aaz|"), 31},
      {"TEXT line of 81 glyphs", screenText(4, "|" + std::string(81, 'X') + "|"), 4},
      {"PAINT line of 81 keys", screenText(30, "|" + std::string(81, 'a') + "|"), 30},
      {"bad UTF-8", screenText(5, "|AB\xff|"), 5},
      {"character outside code page 437", screenText(6, "|\xe2\x82\xac|"), 6},  // the euro sign
      {"line without its frame", screenText(7, "HELLO"), 7},
      {"TEXT missing", screenText(3, "TXT"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parseScreenLibrary(c.text, "T.screens");
      ADD_FAILURE() << "accepted";
    } catch (const FatalError& e) {
      // Searching from the end with position 0 can match at the start only. The colon and blank
      // after the number keep an expected 5 from matching a reported 55.
      EXPECT_EQ(std::string(e.what()).rfind("T.screens:" + std::to_string(c.line) + ": ", 0), 0u)
          << e.what();
    }
  }
}

TEST(ScreenLibraryFile, LoadedLibraryReadsEachScreenOnFirstUseAsTheWholeParseDoes) {
  auto file = ScreenManager::libraryFile(testing::sourceLibraryDir(), "QLRY");
  const std::string text = readFile(file);
  const ScreenLibrary whole = parseScreenLibrary(text, file.string());
  const ScreenLibrary loaded = loadScreenLibrary(file);
  EXPECT_EQ(loaded.order, whole.order);
  EXPECT_EQ(loaded.comment, whole.comment);
  for (const std::string& name : whole.order) {
    const StoredScreen* s = loaded.find(name);
    ASSERT_NE(s, nullptr) << name;
    // The same pointer twice shows that the screen is kept after its first reading and not built
    // again.
    EXPECT_EQ(s, loaded.find(name)) << name << " read once";
    const StoredScreen& w = whole.screens.at(name);
    EXPECT_EQ(s->comment, w.comment) << name;
    EXPECT_EQ(s->palette, w.palette) << name;
    EXPECT_TRUE(s->cells == w.cells) << name;
  }
  // An unknown name gives null, not a FatalError; only a damaged file throws.
  EXPECT_EQ(loaded.find("NO-SUCH-SCREEN"), nullptr);
  EXPECT_EQ(formatScreenLibrary(loaded), text);
}

TEST(ScreenLibraryFile, LoadChecksTheFileAtOnceAndTheGlyphsOnFirstUse) {
  const std::filesystem::path dir = ::testing::TempDir();
  const std::filesystem::path file = dir / "LAZY.screens";
  auto load = [&](const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before the load reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return loadScreenLibrary(file);
  };
  // Runs the action and expects a FatalError whose message starts with the file's path and the
  // given line.
  auto failsAt = [&](auto&& action, int line) {
    try {
      action();
      ADD_FAILURE() << "accepted";
    } catch (const FatalError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(file.string() + ":" + std::to_string(line) + ": ", 0),
                0u)
          << e.what();
    }
  };
  // The structure is checked at load: a line without its frame, a second
  // screen of the same name, a bad colour entry.
  failsAt([&] { load(screenText(7, "HELLO")); }, 7);
  failsAt([&] { load(screenText() + screenText()); }, 56);
  failsAt([&] { load(screenText(2, "COLOURS a=16,0")); }, 2);
  // Glyphs and colour keys when the screen is first asked for, with the
  // line where they stand.
  std::string second = screenText(6, "|\xe2\x82\xac|");  // the euro sign
  second.replace(second.find("SCREEN X"), 8, "SCREEN Y");
  ScreenLibrary lib = load("# first\n" + screenText() + second);
  // A comment line above SCREEN belongs to the screen that follows, and its text keeps the blank
  // after the sign.
  EXPECT_EQ(lib.find("X")->comment, std::vector<std::string>{" first"});
  // X reads well although Y, further down in the same file, has a bad glyph.
  EXPECT_EQ(lib.find("X")->cells[0][6].ch, 16);
  failsAt([&] { lib.find("Y"); }, 1 + 55 + 6);
}

TEST(ScreenLibraryFile, LoadedLibraryReadsLinesLongerThanAPieceAndNoticesAChangedFile) {
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "LONG.screens";
  const std::string longComment = "#" + std::string(40000, 'c') + "\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << longComment << screenText();
  ScreenLibrary lib = loadScreenLibrary(file);
  ASSERT_NE(lib.find("X"), nullptr);
  EXPECT_EQ(lib.find("X")->comment[0].size(), 40000u);
  EXPECT_EQ(lib.find("X")->cells[0][0].ch, 'H');

  // Another library written over the file after the load: its screens stand
  // elsewhere, and the program stops rather than show a wrong one.
  std::string second = screenText();
  second.replace(second.find("SCREEN X"), 8, "SCREEN Y");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << screenText() + second;
  ScreenLibrary before = loadScreenLibrary(file);
  // Both files have the same screens and the same number of bytes, so the size gives no hint of
  // the change. Where Y stood at the load, X stands now.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << second + screenText();
  try {
    before.find("Y");
    ADD_FAILURE() << "read a screen from the changed file";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find("changed while it was in use"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace quillory
