// The label files on the data drive. Places are given as a drive letter, a
// directory below the drive's root ("" for the root, components joined with
// "\") and a file name such as "ABC.LB1". Every operation answers with a
// failure number, 0 when it worked.
#pragma once
#include <string>
#include <vector>

namespace quillory {

struct DataDirectory {
  char drive = 'C';
  std::string dir;  // without leading or trailing "\"
};

class LabelStore {
 public:
  virtual ~LabelStore() = default;
  // Creates the file, replacing any earlier one, with no content.
  virtual int createEmpty(const DataDirectory& where, const std::string& fileName) = 0;
  // Writes the records, each followed by CR LF. The file appears complete or
  // not at all: an earlier file of that name stays as it was on failure.
  virtual int writeRecords(const DataDirectory& where, const std::string& fileName,
                           const std::vector<std::string>& records) = 0;
  // Reads `count` records (the lines of the file, CR LF or LF ends, the last
  // line also without one; an end-of-file mark, byte 26, ends the file; what
  // follows the last record is not read). A file with fewer lines gives 62
  // (input past end); `records` then holds the ones read.
  virtual int readRecords(const DataDirectory& where, const std::string& fileName,
                          std::size_t count, std::vector<std::string>& records) = 0;
  // The names of the files matching "*.TYPE" (`fileType` such as ".LB1"), in
  // capitals and sorted.
  virtual int listNames(const DataDirectory& where, const std::string& fileType,
                        std::vector<std::string>& names) = 0;
};

}  // namespace quillory
