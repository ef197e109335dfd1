// Label files on the host file system. A data directory resolves from the
// mount of its drive, one component at a time, each matched ignoring letter
// case against what exists; file names are matched the same way. Names are
// held in code page 437 and appear on the host as UTF-8 (a host name that is
// not UTF-8 is taken byte for byte). A save goes to a new file beside the old
// one, is flushed to disk and only then renamed over it; the data path check
// renames an empty new file over the drive-test file the same way. The new
// file being written is known to the signal handlers, which remove it, and a
// data path check removes those that a program killed outright left behind.
#include "platform/posix/posix_label_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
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

// The new files of saves: ".quillory-save-PID-SERIAL", a name no label file
// can have (a DOS name never starts with ".").
constexpr std::string_view NewFilePrefix = ".quillory-save-";

// The process that made a save's new file, or 0 when `host` is none.
pid_t newFileOwner(std::string_view host) {
  if (!host.starts_with(NewFilePrefix)) return 0;
  host.remove_prefix(NewFilePrefix.size());
  long pid = 0;
  std::size_t i = 0;
  for (; i < host.size() && host[i] >= '0' && host[i] <= '9' && pid < INT_MAX / 10; ++i)
    pid = pid * 10 + (host[i] - '0');
  if (i == 0 || i >= host.size() || host[i] != '-') return 0;
  return static_cast<pid_t>(pid);
}

// A new file whose program is gone: killed in the middle of a save.
bool isStaleNewFile(std::string_view host) {
  pid_t owner = newFileOwner(host);
  return owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
}

enum class StaleSaves { Keep, Remove };

// Looks in `dir` for the entry named `name` ignoring case: an entry spelled in
// capitals wins, else the first in byte order. `found` (its host spelling)
// stays empty when none matches. Gives errno, 0 when the directory was read.
int findEntry(const std::string& dir, std::string_view name, std::string& found,
              StaleSaves stale = StaleSaves::Keep) {
  found.clear();
  DIR* d = opendir(dir.c_str());
  if (!d) return errno;
  const std::string wanted = upperCase(name);
  const std::string capitals = hostFormOf(wanted);
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string_view host = e->d_name;
    if (host == "." || host == "..") continue;
    if (stale == StaleSaves::Remove && isStaleNewFile(host)) {
      ::unlinkat(dirfd(d), e->d_name, 0);
    } else if (upperCase(dosFormOf(e->d_name)) == wanted &&
               (host == capitals || found.empty() || (found != capitals && host < found))) {
      found = host;
    }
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

// A directory or file that nobody may write is marked read-only, and the
// mark holds for every user, the superuser included, whom the system would
// let write anyway: it is the write protection of that disk or file.
bool markedReadOnly(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool markedReadOnly(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && markedReadOnly(st);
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

// The path of the new file being written, for the signal handlers: a fixed
// buffer, so that removing it needs nothing but unlink.
char newFileBeingWritten[PATH_MAX];
volatile std::sig_atomic_t newFileKnown = 0;

void announceNewFile(const std::string& path) {
  newFileKnown = 0;
  if (path.size() >= sizeof newFileBeingWritten) return;
  std::memcpy(newFileBeingWritten, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  newFileKnown = 1;
}

void forgetNewFile() {
  newFileKnown = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// The new file of a save or of the data path check: removed again unless it
// was renamed into place.
class NewFile {
 public:
  // Created beside the label file under a name no label file can have,
  // with the permissions the user's umask gives.
  explicit NewFile(const std::string& dir) {
    static unsigned serial = 0;
    for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
      path_ = joinPath(dir, std::string(NewFilePrefix) + std::to_string(::getpid()) + "-" +
                                std::to_string(++serial));
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      path_.clear();
    } else {
      announceNewFile(path_);
    }
  }
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) {
      forgetNewFile();
      ::unlink(path_.c_str());
    }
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
    forgetNewFile();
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
// end-of-file mark or after the last record wanted. A line longer than any
// record can be stops the split: the file is no label file.
class RecordSplitter {
 public:
  RecordSplitter(std::size_t count, std::vector<std::string>& out) : count_(count), out_(out) {}

  // Takes the next bytes; false once no more are wanted.
  bool feed(std::string_view bytes) {
    while (!done()) {
      std::size_t end = bytes.find_first_of("\n\x1a");
      std::string_view part = bytes.substr(0, end);
      // One byte more than a record may hold: the CR of a CR LF end.
      if (line_.size() + part.size() > LabelStore::MaxRecordSize + 1) {
        tooLong_ = true;
        return false;
      }
      line_.append(part);
      if (end == std::string_view::npos) return true;
      if (bytes[end] == '\x1a') {
        marked_ = true;
        return false;
      }
      take();
      bytes.remove_prefix(end + 1);
    }
    return false;
  }
  // The last line, when the file or its end-of-file mark came before a line end.
  void finish() {
    if (!line_.empty() && !tooLong_ && out_.size() < count_) take();
  }
  bool tooLong() const { return tooLong_; }

 private:
  bool done() const { return tooLong_ || marked_ || out_.size() >= count_; }
  void take() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.size() > LabelStore::MaxRecordSize) {
      tooLong_ = true;
      return;
    }
    out_.push_back(std::move(line_));
    line_.clear();
  }

  std::size_t count_;
  std::vector<std::string>& out_;
  std::string line_;
  bool marked_ = false;
  bool tooLong_ = false;
};

// Whether the host name `host` ends in `type` (".LB1"), ignoring the case
// of ASCII letters: the cheap test before a name is looked at closely.
bool hasFileType(std::string_view host, std::string_view type) {
  if (host.size() <= type.size()) return false;
  return dosname::equalIgnoringCase(host.substr(host.size() - type.size()), type);
}

// Whether the entry is a regular file; its type comes from the directory
// itself where the file system gives it, else from the entry (a link is
// followed, so a link to a label file lists as one).
bool isRegularEntry(DIR* d, const dirent& e) {
  if (e.d_type == DT_REG) return true;
  if (e.d_type != DT_UNKNOWN && e.d_type != DT_LNK) return false;
  struct stat st;
  return ::fstatat(dirfd(d), e.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int failureFromErrno(int err, bool ofFile) {
  if (err == 0) return failures::None;
  if (err == ENOENT) return ofFile ? failures::FileNotFound : failures::PathNotFound;
  if (err == ENOTDIR) return failures::PathNotFound;
  // A file-size limit (EFBIG) leaves the save as short of room as a full disk.
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return failures::DiskFull;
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
  if (markedReadOnly(dir)) return failureFromErrno(EACCES, false);
  if (int err = findEntry(dir, fileName, found, StaleSaves::Remove))
    return failureFromErrno(err, false);
  // The entry is replaced by a new empty file: a link is never followed out
  // of the data directory, and another name of the same file keeps its bytes.
  std::string target = joinPath(dir, found.empty() ? hostFormOf(upperCase(fileName)) : found);
  struct stat st;
  if (!found.empty() && ::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return failures::PathFileAccessError;
  NewFile file(dir);
  if (!file.opened()) return failureFromErrno(errno, false);
  int err = file.close();
  if (!err) err = file.renameTo(target);
  return failureFromErrno(err, false);
}

int PosixLabelStore::writeRecords(const DataDirectory& where, const std::string& fileName,
                                  const std::vector<std::string>& records) {
  std::string dir, found;
  if (int n = hostDirectory(where, dir)) return n;
  if (!dosname::isFileName(fileName)) return failures::BadFileName;
  if (markedReadOnly(dir)) return failureFromErrno(EACCES, false);
  if (int err = findEntry(dir, fileName, found)) return failureFromErrno(err, false);
  // Replacing a file keeps its host spelling and its permissions.
  std::string target = joinPath(dir, found.empty() ? hostFormOf(upperCase(fileName)) : found);
  std::optional<mode_t> mode;
  struct stat st;
  if (!found.empty() && stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return failures::PathFileAccessError;
    // A file the user may not write, or one marked read-only, is not replaced.
    if (::access(target.c_str(), W_OK) != 0) return failureFromErrno(errno, true);
    if (markedReadOnly(st)) return failureFromErrno(EACCES, true);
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
  return readRecordFile(joinPath(dir, found), count, records);
}

int PosixLabelStore::hostPathOf(const DataDirectory& where, const std::string& fileName,
                                std::string& path) const {
  std::string dir, found;
  if (int n = hostDirectory(where, dir)) return n;
  if (int err = findEntry(dir, fileName, found)) return failureFromErrno(err, false);
  if (found.empty()) return failures::FileNotFound;
  path = joinPath(dir, found);
  return 0;
}

int readRecordFile(const std::string& path, std::size_t count, std::vector<std::string>& records) {
  records.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failureFromErrno(errno, true);
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : 0;
  if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
  RecordSplitter split(count, records);
  char buf[16384];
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
  if (split.tooLong()) return failures::InputPastEnd;
  return records.size() < count ? failures::InputPastEnd : failures::None;
}

int PosixLabelStore::listNames(const DataDirectory& where, const std::string& fileType,
                               FileNameList& names) {
  const std::string type = upperCase(fileType);
  names.reset(type);
  std::string dir;
  if (int n = hostDirectory(where, dir)) return n;
  DIR* d = opendir(dir.c_str());
  if (!d) return failureFromErrno(errno, false);
  errno = 0;
  while (dirent* e = readdir(d)) {
    // A DOS name never starts with "."; that leaves out the new files of saves.
    if (e->d_name[0] != '.' && hasFileType(e->d_name, type)) {
      std::string name = upperCase(dosFormOf(e->d_name));
      std::string_view base = std::string_view(name).substr(0, name.size() - type.size());
      if (name.ends_with(type) && dosname::isBaseName(base) && isRegularEntry(d, *e))
        names.add(base);
    }
    errno = 0;
  }
  int err = errno;
  closedir(d);
  if (err) return failureFromErrno(err, false);
  names.sortUnique();
  return failures::None;
}

void removeSaveInProgress() {
  if (!newFileKnown) return;
  newFileKnown = 0;
  ::unlink(newFileBeingWritten);
}

}  // namespace quillory
