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

// The names of a listing, all of one file type: each name part (up to 8
// characters) is held in place and the type once, so that a data directory
// of 100,000 label files lists in little memory.
class FileNameList {
 public:
  static constexpr std::size_t MaxBaseSize = 8;

  // Empties the list for names of `fileType` (".LB1").
  void reset(std::string_view fileType) {
    type_ = fileType;
    bases_.clear();
  }
  // Adds the name part of a name; one longer than MaxBaseSize, or holding a
  // NUL, is no DOS name and is left out.
  void add(std::string_view base) {
    if (base.size() > MaxBaseSize || base.find('\0') != std::string_view::npos) return;
    Base b{};
    std::copy(base.begin(), base.end(), b.begin());
    bases_.push_back(b);
  }
  std::size_t size() const { return bases_.size(); }
  bool empty() const { return bases_.empty(); }
  // The whole name: name part and type.
  std::string operator[](std::size_t i) const { return std::string(viewOf(bases_[i])) + type_; }
  // Sorts the names in the byte order of the whole names and keeps each once.
  void sortUnique() {
    auto less = [this](const Base& a, const Base& b) { return compare(a, b) < 0; };
    auto same = [](const Base& a, const Base& b) { return a == b; };
    std::sort(bases_.begin(), bases_.end(), less);
    bases_.erase(std::unique(bases_.begin(), bases_.end(), same), bases_.end());
  }

 private:
  using Base = std::array<char, MaxBaseSize>;  // padded with NUL

  static std::string_view viewOf(const Base& b) {
    std::size_t n = 0;
    while (n < b.size() && b[n] != '\0') ++n;
    return {b.data(), n};
  }
  // Compares name part + type of both without building them.
  int compare(const Base& a, const Base& b) const {
    const std::string_view x = viewOf(a), y = viewOf(b);
    const std::size_t total = std::max(x.size(), y.size()) + type_.size();
    auto at = [this](std::string_view base, std::size_t i) -> int {
      if (i < base.size()) return static_cast<unsigned char>(base[i]);
      i -= base.size();
      return i < type_.size() ? static_cast<unsigned char>(type_[i]) : -1;
    };
    for (std::size_t i = 0; i < total; ++i)
      if (int d = at(x, i) - at(y, i)) return d;
    return 0;
  }

  std::string type_;
  std::vector<Base> bases_;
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
