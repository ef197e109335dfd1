// Input files that a stop signal can interrupt.
#include "qlry_print/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillory::qprint {
namespace {

// How long one wait for bytes lasts before the stop flag is looked at again.
// A signal also cuts the wait short (the handlers do not restart calls);
// this bounds the case of one that comes just before the wait begins.
constexpr int PollMs = 100;

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

InputFile::InputFile(std::string path, StopFlag stop, Dash dash)
    : path_(std::move(path)), stop_(stop) {
  throwIfStopped();
  if (dash == Dash::IsStandardInput && path_ == "-") {
    fd_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    // Without blocking: a FIFO with no writer yet is waited for in read().
    for (;;) {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (fd_ >= 0 || errno != EINTR) break;
      throwIfStopped();
    }
  }
  if (fd_ < 0) fail(errno);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  if (S_ISDIR(st.st_mode)) fail(EISDIR);
  seekable_ = S_ISREG(st.st_mode);
  if (seekable_) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    base_ = at > 0 ? static_cast<std::uint64_t>(at) : 0;
  }
}

InputFile::InputFile(int ownedFd, std::string name, StopFlag stop)
    : path_(std::move(name)), stop_(stop), fd_(ownedFd), seekable_(true) {}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InputFile::throwIfStopped() const {
  if (stop_ && *stop_) throw StopSignalled{*stop_};
}

void InputFile::fail(int err) const {
  if (err == EINTR) throwIfStopped();
  throw InputFailed(path_, std::strerror(err));
}

std::size_t InputFile::read(char* buf, std::size_t size) {
  for (;;) {
    throwIfStopped();
    if (!seekable_) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, PollMs);
      if (ready < 0 && errno != EINTR) fail(errno);
      if (ready <= 0) continue;
    }
    const ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR && errno != EAGAIN) fail(errno);
  }
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buf, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    throwIfStopped();
    const ssize_t n =
        ::pread(fd_, buf + done, size - done, static_cast<off_t>(base_ + offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

InputFile::Stamp InputFile::stamp() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) fail(errno);
  return Stamp{static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim)};
}

}  // namespace quillory::qprint
