// The label files on the data drive. Places are given as a drive letter, a
// directory below the drive's root ("" for the root, components joined with
// "\") and a file name such as "ABC.LB1". Every operation answers with a
// failure number, 0 when it worked.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct DataDirectory {
  char drive = 'C';
  std::string dir;  // without leading or trailing "\"
};

// The names of a listing, each at most "ABCDEFGH.LB1", held in place so
// that a data directory of 100,000 label files lists in little memory.
class FileNameList {
 public:
  static constexpr std::size_t MaxSize = 12;

  // Adds a name; one longer than MaxSize is no DOS file name and is left out.
  void add(std::string_view name) {
    if (name.size() > MaxSize) return;
    Entry e{};
    std::copy(name.begin(), name.end(), e.bytes.begin());
    e.size = static_cast<std::uint8_t>(name.size());
    entries_.push_back(e);
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::string_view operator[](std::size_t i) const { return entries_[i].text(); }
  // Sorts the names in byte order and keeps each once.
  void sortUnique() {
    auto less = [](const Entry& a, const Entry& b) { return a.text() < b.text(); };
    auto same = [](const Entry& a, const Entry& b) { return a.text() == b.text(); };
    std::sort(entries_.begin(), entries_.end(), less);
    entries_.erase(std::unique(entries_.begin(), entries_.end(), same), entries_.end());
    entries_.shrink_to_fit();
  }

 private:
  struct Entry {
    std::array<char, MaxSize> bytes;
    std::uint8_t size;
    std::string_view text() const { return {bytes.data(), size}; }
  };
  std::vector<Entry> entries_;
};

class LabelStore {
 public:
  virtual ~LabelStore() = default;
  // Creates the file, replacing any earlier one, with no content: the data
  // path check. An earlier entry of that name is replaced, never written
  // through, whatever it is or points to.
  virtual int createEmpty(const DataDirectory& where, const std::string& fileName) = 0;
  // Writes the records, each followed by CR LF. The file appears complete or
  // not at all: an earlier file of that name stays as it was on failure.
  virtual int writeRecords(const DataDirectory& where, const std::string& fileName,
                           const std::vector<std::string>& records) = 0;
  // Reads `count` records (the lines of the file, CR LF or LF ends, the last
  // line also without one; an end-of-file mark, byte 26, ends the file; what
  // follows the last record is not read). A file with fewer lines gives 62
  // (input past end); `records` then holds the ones read. So does a record
  // longer than MaxRecordSize bytes, which no label field comes near: the
  // file is not a label file, and it is never held in memory whole.
  static constexpr std::size_t MaxRecordSize = 32767;
  virtual int readRecords(const DataDirectory& where, const std::string& fileName,
                          std::size_t count, std::vector<std::string>& records) = 0;
  // The names of the files matching "*.TYPE" (`fileType` such as ".LB1"), in
  // capitals and sorted.
  virtual int listNames(const DataDirectory& where, const std::string& fileType,
                        FileNameList& names) = 0;
};

}  // namespace quillory
