// The job spool: records of a small head (how far the record's number is
// past the last one's, its copies, how many bodies follow) and bodies of a
// length and their bytes, each number of seven bits a byte (most take one),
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

// What one write or read of the spool's file takes, and what the buffer
// holds: more gains nothing, as the file system keeps the spool's pages.
constexpr std::size_t BlockSize = 64 * 1024;

// The longest number written: ten bytes of seven bits.
constexpr std::size_t MaxNumberBytes = 10;

// `n` at `to`; the bytes it took.
std::size_t encode(std::uint64_t n, char* to) {
  std::size_t i = 0;
  for (; n >= 0x80; n >>= 7) to[i++] = static_cast<char>((n & 0x7F) | 0x80);
  to[i++] = static_cast<char>(n);
  return i;
}

// The number at `from` (moved past it); false when it runs past `end`.
bool decode(const char*& from, const char* end, std::uint64_t& n) {
  n = 0;
  for (int shift = 0; from < end && shift < 64; shift += 7) {
    const auto b = static_cast<unsigned char>(*from++);
    n |= std::uint64_t{b & 0x7Fu} << shift;
    if (b < 0x80) return true;
  }
  return false;
}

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

JobSpool::JobSpool(std::string dir) : dir_(std::move(dir)) {
  buf_.reserve(BlockSize);
}

JobSpool::~JobSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void JobSpool::record(long number, long copies, long bodies) {
  char head[3 * MaxNumberBytes];
  std::size_t size = encode(static_cast<std::uint64_t>(number - lastNumber_), head);
  size += encode(static_cast<std::uint64_t>(copies), head + size);
  size += encode(static_cast<std::uint64_t>(bodies), head + size);
  lastNumber_ = number;
  if (buf_.size() + size > BlockSize) flush();
  buf_.append(head, size);
}

void JobSpool::body(std::string_view bytes) {
  char head[MaxNumberBytes];
  const std::size_t size = encode(bytes.size(), head);
  // The buffer is written before it would grow (only a body larger than
  // it makes it grow).
  if (buf_.size() + size + bytes.size() > BlockSize) flush();
  buf_.append(head, size);
  buf_.append(bytes);
}

std::uint64_t JobSpool::takeNumber() {
  // A number is never cut short by the end of the spool: what is there
  // holds it whole.
  if (buf_.size() - pos_ < MaxNumberBytes) ready(MaxNumberBytes);
  const char* at = buf_.data() + pos_;
  std::uint64_t n = 0;
  if (!decode(at, buf_.data() + buf_.size(), n)) readFailed(EIO);
  pos_ = static_cast<std::size_t>(at - buf_.data());
  return n;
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
  pos_ = 0;
  readAt_ = 0;
  lastNumber_ = 0;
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
    const std::size_t want = std::max(BlockSize, size) - had;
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
  if (!ready(1)) return false;
  lastNumber_ += static_cast<long>(takeNumber());
  r.number = lastNumber_;
  r.copies = static_cast<long>(takeNumber());
  r.bodies = static_cast<long>(takeNumber());
  return true;
}

std::string_view JobSpool::nextBody() {
  const auto size = static_cast<std::size_t>(takeNumber());
  if (!ready(size)) readFailed(EIO);
  const std::string_view body(buf_.data() + pos_, size);
  pos_ += size;
  return body;
}

}  // namespace quillory::qprint
