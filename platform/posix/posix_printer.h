// The printer device on the host: the device name is looked up among the
// device lines of the hand-over file and written to a character device or
// FIFO, appended to a regular file, or piped into a command.
//
// Targets:
//   a character device or FIFO   written, opened without blocking; a Linux
//                                printer device is set to abort on errors
//   a regular file, or none yet  appended (print to file keeps every job)
//   |COMMAND                     run with /bin/sh -c, the bytes on its standard
//                                input; its output goes to /dev/null so that
//                                it never draws on the screen
//   cups:QUEUE, cups:            a raw job on the print spooler's queue QUEUE
//                                or its default destination, followed until
//                                it has printed (cups_job.h: its failure
//                                numbers); Esc cancels it there
// A name without a device line is used as a host path if it is absolute.
//
// Failure numbers:
//   27  ENOSPC (out of paper; /dev/full gives it too)
//   25  EIO, or a command that exits non-zero or is killed by a signal
//   24  ENXIO (no reader behind a FIFO, no device behind the name), or no
//       progress for the stall limit (5 seconds) on a write; also a command
//       that has not ended that long after its input was closed
//   76  the target's directory does not exist (ENOENT, ENOTDIR)
//   70  no permission (EACCES, EPERM, EROFS)
//   68  a relative name without a device line, or ENODEV
//   57  anything else (EPIPE on a FIFO whose reader left, EISDIR, ...)
//
// A command target is judged by its exit status alone: when it stops
// reading (a broken pipe), the rest of the job is dropped and its exit
// status decides, so "|false" is always 25 and a command that exits 0
// without reading everything (for instance "|head -c 100 >file") counts as
// a job done.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer_device.h"

namespace quillory {

namespace cups {
class CupsJob;
}

class PosixPrinter : public PrinterDevice {
 public:
  static constexpr std::chrono::milliseconds DefaultStallLimit{5000};

  // `devices`: device name -> target, as the hand-over file gives them.
  // `stallLimit`: how long a write may make no progress before it is a
  // time-out; likewise how long a command may take to end after its input
  // was closed.
  explicit PosixPrinter(std::vector<std::pair<std::string, std::string>> devices,
                        std::chrono::milliseconds stallLimit = DefaultStallLimit);
  ~PosixPrinter() override;
  PosixPrinter(const PosixPrinter&) = delete;
  PosixPrinter& operator=(const PosixPrinter&) = delete;

  int open(std::string_view deviceName) override;
  int write(std::string_view bytes) override;
  int flush() override;
  int close() override;
  int abandon() override;
  bool isOpen() const override { return open_; }

  // Asked between looks at a spooler job that is followed to its end; true
  // (the user pressed Esc) cancels the job at the spooler.
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

  // Bytes held back before they are handed to the device on their own.
  static constexpr std::size_t BufferSize = 64 * 1024;

 private:
  int openPath(const std::string& path);
  int openCommand(const std::string& command);
  int push();
  int brokenPipe();
  int endCommand(bool kill);
  int fail(int number);
  // The print spooler target: a thin layer over CupsJob.
  int openSpooler(std::string_view queue);
  int closeSpooler(bool cancel);

  std::vector<std::pair<std::string, std::string>> devices_;
  std::chrono::milliseconds stallLimit_;
  bool open_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
  bool dropping_ = false;  // the command stopped reading: what follows is dropped
  int failure_ = 0;        // the first failure of this job
  std::string buffer_;
  std::unique_ptr<cups::CupsJob> spoolerJob_;
  std::function<bool()> cancelCheck_;
};

}  // namespace quillory
