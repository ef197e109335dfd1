// Label files on the host: drive letters mapped to host directories by the
// mount lines of the hand-over file; names matched ignoring letter case;
// created files named in capitals; saves written to a new file and renamed
// over the old one only when complete.
#pragma once
#include <map>
#include <string>

#include "platform/label_store.h"

namespace quillory {

class PosixLabelStore : public LabelStore {
 public:
  explicit PosixLabelStore(std::map<char, std::string> mounts) : mounts_(std::move(mounts)) {}

  int createEmpty(const DataDirectory& where, const std::string& fileName) override;
  int writeRecords(const DataDirectory& where, const std::string& fileName,
                   const std::vector<std::string>& records) override;
  int readRecords(const DataDirectory& where, const std::string& fileName, std::size_t count,
                  std::vector<std::string>& records) override;
  int listNames(const DataDirectory& where, const std::string& fileType, std::vector<std::string>& names) override;

 private:
  std::map<char, std::string> mounts_;
};

}  // namespace quillory
