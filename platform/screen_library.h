// The screen library: named stored screens of 25 x 80 cells, kept in one
// human-editable text file. A screen in the file is
//
//   # optional comment lines, kept with the screen that follows
//   SCREEN NAME
//   COLOURS k=FG,BG k=FG,BG ...      (one key character per colour pair)
//   TEXT
//   |...25 lines of up to 80 glyphs (UTF-8, code page 437 characters)...|
//   PAINT
//   |...25 lines of up to 80 colour keys...|
//   END
//
// Short lines are padded with blanks (TEXT) or the first colour key (PAINT).
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen_model.h"

namespace quillory {

struct StoredScreen {
  std::string name;
  std::vector<std::string> comment;               // without the leading "#"
  std::vector<std::pair<char, Colours>> palette;  // in the order of the file
  ScreenModel::Grid cells{};
};

struct ScreenLibrary {
  std::vector<std::string>
      comment;  // comment lines before the first screen that end in a blank line
  std::map<std::string, StoredScreen> screens;  // the screens read whole
  std::vector<std::string> order;               // screen names in file order

  // The screen `name`, or nullptr when the library has none. A screen of a
  // library loaded from its file is read on first use; a fault in its
  // glyphs or colour keys throws FatalError then.
  const StoredScreen* find(std::string_view name) const;

  // The screens of a loaded library still to be read, and those read since.
  struct Unread;
  std::shared_ptr<Unread> unread;
};

// Throws FatalError naming the file, the line and what is wrong.
ScreenLibrary parseScreenLibrary(std::string_view text, const std::string& fileName);
// The same checks at once, but for the glyphs and colour keys of each
// screen, which are read when the screen is first asked for: a program
// starts without reading every screen it might show.
ScreenLibrary loadScreenLibrary(const std::filesystem::path& file);
// The file text of a library; parsing it gives the same library back.
std::string formatScreenLibrary(const ScreenLibrary& library);

}  // namespace quillory
