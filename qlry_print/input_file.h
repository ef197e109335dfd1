// qlry-print's input files (the hand-over file, the data file) read so that
// SIGINT or SIGTERM ends a wait for bytes: a FIFO that no writer has opened
// yet, a pipe or a terminal that gives nothing. Such a file is opened
// without blocking and waited for in short polls that look at the stop flag.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "qlry_print/bad_input.h"

namespace quillory::qprint {

// The word of SIGINT or SIGTERM: the signal number once one has come.
using StopFlag = const volatile std::sig_atomic_t*;

// Thrown when a stop signal ends the run while its inputs are read.
struct StopSignalled {
  int signal;
};

// An input that cannot be opened or read: "PATH: REASON".
class InputFailed : public BadInput {
 public:
  InputFailed(const std::string& path, const std::string& reason)
      : BadInput(path + ": " + reason), reason_(reason) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class InputFile {
 public:
  enum class Dash { IsAName, IsStandardInput };

  // Throws InputFailed when `path` cannot be opened or is a directory, and
  // StopSignalled when the stop flag is set.
  InputFile(std::string path, StopFlag stop, Dash dash = Dash::IsAName);
  // A file already open (a spool the run has written), named `name`.
  InputFile(int ownedFd, std::string name, StopFlag stop);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }
  int descriptor() const { return fd_; }
  // A regular file: it can be read again from its start.
  bool seekable() const { return seekable_; }
  // Of a seekable file: where it stood when it was opened (standard input
  // may be a file read in part already).
  std::uint64_t start() const { return base_; }

  // The next bytes, up to `size`; 0 at the end. Throws as the constructor.
  std::size_t read(char* buf, std::size_t size);
  // Of a seekable file: `size` bytes from `offset` (counted from where the
  // file stood when it was opened), fewer only at its end.
  std::size_t readAt(std::uint64_t offset, char* buf, std::size_t size);

  // What says that a seekable file was written: its size and time.
  struct Stamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  Stamp stamp() const;

  // Throws StopSignalled when a stop signal has come.
  void throwIfStopped() const;

 private:
  [[noreturn]] void fail(int err) const;

  std::string path_;
  StopFlag stop_;
  int fd_ = -1;
  bool seekable_ = false;
  std::uint64_t base_ = 0;  // the offset of a seekable file when it was opened
};

}  // namespace quillory::qprint
