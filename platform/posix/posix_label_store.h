// Label files on the host: drive letters mapped to host directories by the
// mount lines of the hand-over file; the data directory and file names
// matched ignoring letter case; created files named in capitals; saves
// written to a new file and renamed over the old one only when complete. The
// data path check (createEmpty) also removes the new files of saves whose
// program is gone.
#pragma once
#include <map>
#include <string>

#include "platform/label_store.h"

namespace quillory {

class PosixLabelStore : public LabelStore {
 public:
  explicit PosixLabelStore(std::map<char, std::string> mounts);

  int createEmpty(const DataDirectory& where, const std::string& fileName) override;
  int writeRecords(const DataDirectory& where, const std::string& fileName,
                   const std::vector<std::string>& records) override;
  int readRecords(const DataDirectory& where, const std::string& fileName, std::size_t count,
                  std::vector<std::string>& records) override;
  int listNames(const DataDirectory& where, const std::string& fileType,
                FileNameList& names) override;

  // The host path of the label file `fileName` of `where`, found as
  // readRecords() finds it; a failure number when there is none.
  int hostPathOf(const DataDirectory& where, const std::string& fileName, std::string& path) const;

 private:
  // The host directory of `where`, each component found ignoring case.
  int hostDirectory(const DataDirectory& where, std::string& dir) const;

  std::map<char, std::string> mounts_;  // upper-case drive letter -> host directory
};

// The failure number of a host error: `ofFile` tells whether the label file
// itself was meant (ENOENT then means the file is missing, 53) or a
// directory on the way to it (76).
int failureFromErrno(int err, bool ofFile);

// Removes the new file of the save being written, if any. Async-signal-safe:
// the handlers of the signals that end a program call it.
void removeSaveInProgress();

// Reads `count` records of the label file at the host path `path`, as
// LabelStore::readRecords does (for a file named by its host path).
int readRecordFile(const std::string& path, std::size_t count, std::vector<std::string>& records);

}  // namespace quillory
