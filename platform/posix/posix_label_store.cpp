// Label files on the host file system. A data directory resolves from the
// mount of its drive, one component at a time, each matched ignoring letter
// case against what exists; file names are matched the same way. Names are
// held in code page 437 and appear on the host as UTF-8 (a host name that is
// not UTF-8 is taken byte for byte). A save goes to a new file beside the old
// one, is flushed to disk and only then renamed over it.
#include "platform/posix/posix_label_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos_file_name.h"
#include "platform/failure_numbers.h"

namespace quillory {
namespace {

using dosname::upperCase;

// A host name as the programs see it: code page 437 bytes.
std::string dosFormOf(const char* hostName) {
  if (auto n = cp437::fromUtf8(hostName)) return *n;
  return hostName;
}

std::string hostFormOf(std::string_view dosName) {
  return cp437::toUtf8(dosName);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

// Looks in `dir` for the entry named `name` ignoring case: an entry spelled in
// capitals wins, else the first in byte order. `found` (its host spelling)
// stays empty when none matches. Gives errno, 0 when the directory was read.
int findEntry(const std::string& dir, std::string_view name, std::string& found) {
  found.clear();
  DIR* d = opendir(dir.c_str());
  if (!d) return errno;
  const std::string wanted = upperCase(name);
  const std::string capitals = hostFormOf(wanted);
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string_view host = e->d_name;
    if (host == "." || host == "..") continue;
    if (upperCase(dosFormOf(e->d_name)) != wanted) continue;
    if (host == capitals || found.empty() || (found != capitals && host < found)) found = host;
    errno = 0;
  }
  int err = errno;
  closedir(d);
  return err;
}

std::vector<std::string> components(std::string_view dir) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : dir) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The new file of a save: removed again unless it was renamed into place.
class NewFile {
 public:
  // Created beside the label file under a name no label file can have,
  // with the permissions the user's umask gives.
  explicit NewFile(const std::string& dir) {
    static unsigned serial = 0;
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
      path_ = joinPath(
          dir, ".quillory-save-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) path_.clear();
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Closes the file; gives errno, 0 when it worked.
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }
  int renameTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

void syncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Splits the bytes of a label file into records: lines ending in LF (a CR
// before it dropped), a last line without a line end, and nothing after an
// end-of-file mark or after the last record wanted.
class RecordSplitter {
 public:
  RecordSplitter(std::size_t count, std::vector<std::string>& out) : count_(count), out_(out) {}

  // Takes the next bytes; false once no more are wanted.
  bool feed(std::string_view bytes) {
    for (char c : bytes) {
      if (done()) return false;
      if (c == '\x1a') {
        marked_ = true;
        return false;
      }
      if (c == '\n') {
        take();
      } else {
        line_ += c;
      }
    }
    return !done();
  }
  // The last line, when the file or its end-of-file mark came before a line end.
  void finish() {
    if (!line_.empty() && out_.size() < count_) take();
  }

 private:
  bool done() const { return marked_ || out_.size() >= count_; }
  void take() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    out_.push_back(std::move(line_));
    line_.clear();
  }

  std::size_t count_;
  std::vector<std::string>& out_;
  std::string line_;
  bool marked_ = false;
};

}  // namespace

int failureFromErrno(int err, bool ofFile) {
  if (err == 0) return failures::None;
  if (err == ENOENT) return ofFile ? failures::FileNotFound : failures::PathNotFound;
  if (err == ENOTDIR) return failures::PathNotFound;
  if (err == ENOSPC || err == EDQUOT) return failures::DiskFull;
  if (err == EROFS) return failures::PermissionDenied;
  if (err == EACCES || err == EPERM || err == EISDIR) return failures::PathFileAccessError;
  if (err == EIO) return failures::DeviceIoError;
  if (err == ENAMETOOLONG) return failures::BadFileName;
  return 1000 + err;
}

PosixLabelStore::PosixLabelStore(std::map<char, std::string> mounts) {
  for (auto& [drive, dir] : mounts) mounts_[upperCase(std::string(1, drive))[0]] = dir;
}

int PosixLabelStore::hostDirectory(const DataDirectory& where, std::string& dir) const {
  auto it = mounts_.find(upperCase(std::string(1, where.drive))[0]);
  if (it == mounts_.end() || !isDirectory(it->second)) return failures::DiskNotReady;
  dir = it->second;
  for (const std::string& part : components(where.dir)) {
    if (part == "." || part == "..") return failures::PathNotFound;
    std::string found;
    if (int err = findEntry(dir, part, found)) return failureFromErrno(err, false);
    if (found.empty()) return failures::PathNotFound;
    dir = joinPath(dir, found);
    if (!isDirectory(dir)) return failures::PathNotFound;
  }
  return failures::None;
}

int PosixLabelStore::createEmpty(const DataDirectory& where, const std::string& fileName) {
  std::string dir, found;
  if (int n = hostDirectory(where, dir)) return n;
  if (!dosname::isFileName(fileName)) return failures::BadFileName;
  if (int err = findEntry(dir, fileName, found)) return failureFromErrno(err, false);
  std::string target = joinPath(dir, found.empty() ? hostFormOf(upperCase(fileName)) : found);
  struct stat st;
  if (!found.empty() && stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return failures::PathFileAccessError;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return failureFromErrno(errno, false);
  if (::close(fd) != 0) return failureFromErrno(errno, true);
  return failures::None;
}

int PosixLabelStore::writeRecords(const DataDirectory& where, const std::string& fileName,
                                  const std::vector<std::string>& records) {
  std::string dir, found;
  if (int n = hostDirectory(where, dir)) return n;
  if (!dosname::isFileName(fileName)) return failures::BadFileName;
  if (int err = findEntry(dir, fileName, found)) return failureFromErrno(err, false);
  // Replacing a file keeps its host spelling and its permissions.
  std::string target = joinPath(dir, found.empty() ? hostFormOf(upperCase(fileName)) : found);
  std::optional<mode_t> mode;
  struct stat st;
  if (!found.empty() && stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return failures::PathFileAccessError;
    // A file the user may not write (marked read-only) is not replaced.
    if (::access(target.c_str(), W_OK) != 0) return failureFromErrno(errno, true);
    mode = st.st_mode & 07777;
  }
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";

  NewFile file(dir);
  if (!file.opened()) return failureFromErrno(errno, false);
  int err = mode && ::fchmod(file.fd(), *mode) != 0 ? errno : 0;
  if (!err) err = writeAll(file.fd(), bytes);
  if (!err && ::fsync(file.fd()) != 0) err = errno;
  if (!err) err = file.close();
  if (!err) err = file.renameTo(target);
  if (err) return failureFromErrno(err, true);
  syncDirectory(dir);
  return failures::None;
}

int PosixLabelStore::readRecords(const DataDirectory& where, const std::string& fileName,
                                 std::size_t count, std::vector<std::string>& records) {
  records.clear();
  std::string dir, found;
  if (int n = hostDirectory(where, dir)) return n;
  if (!dosname::isFileName(fileName)) return failures::BadFileName;
  if (int err = findEntry(dir, fileName, found)) return failureFromErrno(err, false);
  if (found.empty()) return failures::FileNotFound;
  int fd = ::open(joinPath(dir, found).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failureFromErrno(errno, true);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : 0;
  if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  RecordSplitter split(count, records);
  char buf[4096];
  while (!err) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (n == 0 || !split.feed(std::string_view(buf, static_cast<std::size_t>(n)))) break;
  }
  ::close(fd);
  if (err) return failureFromErrno(err, true);
  split.finish();
  return records.size() < count ? failures::InputPastEnd : failures::None;
}

int PosixLabelStore::listNames(const DataDirectory& where, const std::string& fileType,
                               std::vector<std::string>& names) {
  names.clear();
  std::string dir;
  if (int n = hostDirectory(where, dir)) return n;
  DIR* d = opendir(dir.c_str());
  if (!d) return failureFromErrno(errno, false);
  const std::string type = upperCase(fileType);
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string name = upperCase(dosFormOf(e->d_name));
    struct stat st;
    if (name.size() > type.size() && name.ends_with(type) &&
        dosname::isBaseName(std::string_view(name).substr(0, name.size() - type.size())) &&
        stat(joinPath(dir, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(std::move(name));
    errno = 0;
  }
  int err = errno;
  closedir(d);
  if (err) return failureFromErrno(err, false);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return failures::None;
}

}  // namespace quillory
