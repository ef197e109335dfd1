// The listing of label files.
#include "core/label_file_listing.h"

#include "core/disk_failures.h"

namespace quillory {
namespace {

constexpr std::size_t kNamesPerRow = 5;
constexpr std::size_t kColumnWidth = 13;  // "ABCDEFGH.LB1" and a blank
constexpr int kFirstRow = 3;
constexpr int kFirstCol = 5;

}  // namespace

int listLabelFiles(Session& s) {
  FileNameList names;
  if (int n = s.files.listNames(dataDirectoryOf(s), std::string(s.profile.fileType), names))
    return n;
  Console& c = s.console;
  c.placeCursor(kFirstRow, kFirstCol);
  for (std::size_t first = 0; first < names.size(); first += kNamesPerRow) {
    if (first > 0) {
      c.write("", LineEnd::Yes);
      c.placeCursor(c.screen().cursorRow(), kFirstCol);
    }
    std::string row;
    for (std::size_t i = first; i < names.size() && i < first + kNamesPerRow; ++i) {
      row.resize((i - first) * kColumnWidth, ' ');
      row += names[i];
    }
    c.write(row);
  }
  return 0;
}

}  // namespace quillory
