// The listing of label files.
#include "core/label_file_listing.h"

#include "core/disk_failures.h"

namespace quillory {
namespace {

constexpr std::size_t NamesPerRow = 5;
constexpr std::size_t ColumnWidth = 13;  // "ABCDEFGH.LB1" and a blank
constexpr int FirstRow = 3;
constexpr int FirstCol = 5;

}  // namespace

int listLabelFiles(Session& s) {
  FileNameList names;
  // A failure returns before anything is written here.
  if (int n = s.files.listNames(dataDirectoryOf(s), std::string(s.profile.fileType), names))
    return n;
  Console& c = s.console;
  c.placeCursor(FirstRow, FirstCol);
  for (std::size_t first = 0; first < names.size(); first += NamesPerRow) {
    // Breaking before a row, not after it, leaves no line end behind the last one.
    if (first > 0) {
      c.write("", LineEnd::Yes);
      // The line end may have scrolled, so the row is read back, not counted.
      c.placeCursor(c.screen().cursorRow(), FirstCol);
    }
    std::string row;
    for (std::size_t i = first; i < names.size() && i < first + NamesPerRow; ++i) {
      // Pads to the column start: the third name begins at offset 26, screen column 31.
      row.resize((i - first) * ColumnWidth, ' ');
      row += names[i];
    }
    c.write(row);
  }
  return 0;
}

}  // namespace quillory
