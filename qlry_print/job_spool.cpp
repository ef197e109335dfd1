// The job spool: records of a small fixed head (the record's number, its
// copies, how many bodies follow) and bodies of a length and their bytes,
// written through one buffer and read back through the same one.
#include "qlry_print/job_spool.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qlry_print/input_file.h"

namespace quillory::qprint {
namespace {

// What one write or read of the spool's file takes.
constexpr std::size_t BlockSize = 256 * 1024;

struct RecordHead {
  std::int64_t number;
  std::uint32_t copies;
  std::uint32_t bodies;
};

}  // namespace

std::string spoolDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

int openSpool(const std::string& dir) {
  std::string name = dir + "/qlry-print-XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw InputFailed(name, std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

bool spoolHasRoom(int fd, std::uint64_t more) {
  struct statvfs fs {};
  if (::fstatvfs(fd, &fs) != 0) return true;  // the writes will tell
  const std::uint64_t total = std::uint64_t{fs.f_blocks} * fs.f_frsize;
  const std::uint64_t free = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  return free >= std::min<std::uint64_t>(total / 10, std::uint64_t{1} << 30) + more;
}

JobSpool::JobSpool(std::string dir) : dir_(std::move(dir)) { buf_.reserve(BlockSize); }

JobSpool::~JobSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void JobSpool::record(long number, long copies, long bodies) {
  const RecordHead head{number, static_cast<std::uint32_t>(copies),
                        static_cast<std::uint32_t>(bodies)};
  put(&head, sizeof head);
}

void JobSpool::body(std::string_view bytes) {
  const auto size = static_cast<std::uint32_t>(bytes.size());
  put(&size, sizeof size);
  put(bytes.data(), bytes.size());
}

void JobSpool::put(const void* bytes, std::size_t size) {
  buf_.append(static_cast<const char*>(bytes), size);
  if (buf_.size() >= BlockSize) flush();
}

void JobSpool::flush() {
  if (buf_.empty()) return;
  if (fd_ < 0) {
    try {
      fd_ = openSpool(dir_);
    } catch (const InputFailed& e) {
      throw SpoolFull(e.what());
    }
  }
  if (!spoolHasRoom(fd_, buf_.size())) throw SpoolFull(dir_ + ": no room for the spool");
  std::string_view left = buf_;
  while (!left.empty()) {
    const ssize_t n = ::write(fd_, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SpoolFull(dir_ + ": " + std::strerror(errno));
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  written_ += buf_.size();
  buf_.clear();
}

void JobSpool::finishWriting() {
  // A spool that never filled its buffer is read from there.
  if (fd_ >= 0) {
    flush();
    buf_.clear();
  }
  reading_ = true;
  pos_ = 0;
  readAt_ = 0;
}

void JobSpool::readFailed(int err) const {
  throw InputFailed(dir_, std::string("cannot read the run's spool again: ") + std::strerror(err));
}

bool JobSpool::ready(std::size_t size) {
  if (buf_.size() - pos_ >= size) return true;
  if (fd_ < 0) return false;
  buf_.erase(0, pos_);
  pos_ = 0;
  while (buf_.size() < size && readAt_ < written_) {
    const std::size_t had = buf_.size();
    const std::size_t want = std::max(BlockSize, size - had);
    buf_.resize(had + want);
    const ssize_t n = ::pread(fd_, buf_.data() + had, want, static_cast<off_t>(readAt_));
    if (n < 0) {
      buf_.resize(had);
      if (errno == EINTR) continue;
      readFailed(errno);
    }
    buf_.resize(had + static_cast<std::size_t>(n));
    if (n == 0) break;
    readAt_ += static_cast<std::uint64_t>(n);
  }
  return buf_.size() >= size;
}

bool JobSpool::next(Record& r) {
  if (!ready(sizeof(RecordHead))) {
    if (buf_.size() != pos_) readFailed(EIO);
    return false;
  }
  RecordHead head;
  std::memcpy(&head, buf_.data() + pos_, sizeof head);
  pos_ += sizeof head;
  r = {static_cast<long>(head.number), static_cast<long>(head.copies),
       static_cast<long>(head.bodies)};
  return true;
}

std::string_view JobSpool::nextBody() {
  std::uint32_t size = 0;
  if (!ready(sizeof size)) readFailed(EIO);
  std::memcpy(&size, buf_.data() + pos_, sizeof size);
  pos_ += sizeof size;
  if (!ready(size)) readFailed(EIO);
  const std::string_view body(buf_.data() + pos_, size);
  pos_ += size;
  return body;
}

}  // namespace quillory::qprint
