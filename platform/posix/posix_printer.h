// The printer device on the host: the device name is looked up among the
// device lines of the hand-over file and written to a character device or
// FIFO, appended to a regular file, or piped into a command.
//
// Targets:
//   a character device or FIFO   written, opened without blocking; a Linux
//                                printer device is set to abort on errors
//   a regular file, or none yet  appended (print to file keeps every job);
//                                a job of pages replaces it, through a new
//                                file renamed over the old once it is whole
//   |COMMAND                     run with /bin/sh -c in a process group of
//                                its own, the bytes on its standard input;
//                                its output goes to /dev/null so that it
//                                never draws on the screen, and its
//                                environment is the program's without the
//                                suite's own variables (QUILLORY_...)
//   cups:QUEUE, cups:            a raw job on the print spooler's queue QUEUE
//                                or its default destination, followed until
//                                it has printed (cups_job.h: its failure
//                                numbers); Esc cancels it there
// A name without a device line is used as a host path if it is absolute.
// Each kind of target is a PrinterTarget; another kind plugs in by giving
// one from open().
//
// Feeding: offer() writes what the target takes without blocking; wait()
// sleeps in one poll on the target and the keyboard together (through the
// terminal's DeviceWaits), so keys are taken in while a slow printer
// drains, and gives 24 when the target has taken nothing for the stall
// limit, measured on the program's clock. For a FIFO or a command, what is
// queued ahead of the reader is kept to about a quarter of a second of its
// reading (the pipe starts one page large, fed 256 bytes ahead) and grows
// only while the reader keeps up, so a fast reader gets large writes and
// Esc on a slow printer stops close to the label it is printing. While
// bytes are queued ahead of the reader, no wait is longer than 20 ms, so
// that what it has taken (delivered()) is known soon after it takes it.
//
// Ending: close() first waits until a FIFO's reader or a command has taken
// everything queued ahead of it, with the stall limit, and fails at once
// when the reader leaves or the command ends with bytes of the job unread.
// A command that has taken the whole job is then waited for until it ends,
// with no time limit. Meanwhile the cancel check (Esc, or a signal) ends
// the wait: a command is ended with its group, and it is no failure.
// abandon() (Esc during the job) leaves what was handed over to the target;
// a command gets half a second to take it and end, then its group is ended.
//
// Failure numbers:
//   27  ENOSPC (out of paper; /dev/full gives it too), EFBIG (a file-size
//       limit when printing to a file)
//   25  EIO, or a command that exits non-zero or is killed by a signal
//   24  ENXIO (no reader behind a FIFO, no device behind the name), or no
//       progress for the stall limit (5 seconds) on a write, or while the
//       job drains at its end
//   76  the target's directory does not exist (ENOENT, ENOTDIR)
//   70  no permission (EACCES, EPERM, EROFS)
//   68  a relative name without a device line, or ENODEV
//   57  anything else: EPIPE (a FIFO whose reader left with bytes unread,
//       or a command that stopped reading or ended with bytes of the job
//       unread and exit status 0, however small the job), EISDIR, ...
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/device_waits.h"
#include "platform/handover_file.h"
#include "platform/printer_device.h"

namespace quillory {

// One kind of printer target, open for one job. Answers are failure numbers.
class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // Takes what it can of `bytes` now, without blocking.
  virtual int offer(std::string_view bytes, std::size_t& accepted) = 0;
  // What to wait on for progress: a descriptor and poll events (-1: none).
  virtual std::pair<int, short> progressFd() const = 0;
  // A failure that shows without a write: bytes queued that no one is left
  // to read.
  virtual int check() { return 0; }
  // For a target without such a descriptor: how soon to look again (ms).
  virtual std::int64_t lookAgainMs() const { return 0; }
  // Bytes accepted and not yet taken by the device (0 when unknown).
  virtual std::uint64_t queued() = 0;
  virtual std::size_t batchSize() const = 0;
  // Ends the job normally, everything accepted taken by the device as far as
  // queued() tells.
  virtual int finish(DeviceWaits& waits, Clock& clock, std::int64_t stallMs) = 0;
  // Ends the job the user stopped (Esc); as finish() unless the target can
  // take back what it holds.
  virtual int abandon(DeviceWaits& waits, Clock& clock, std::int64_t stallMs) {
    return finish(waits, clock, stallMs);
  }
  // Ends the job at once (after a failure).
  virtual void cancel() = 0;
};

class PosixPrinter : public PrinterDevice {
 public:
  static constexpr std::chrono::milliseconds DefaultStallLimit{5000};

  // `devices`: device name -> target, as the hand-over file gives them.
  // `stallLimit`: how long a write, or the job's end while bytes are
  // queued, may make no progress before it is a time-out. `clock` and `waits` (the terminal
  // session) may be left out: a monotonic clock and a plain poll of the target stand in.
  explicit PosixPrinter(std::vector<std::pair<std::string, std::string>> devices,
                        std::chrono::milliseconds stallLimit = DefaultStallLimit,
                        Clock* clock = nullptr, DeviceWaits* waits = nullptr);
  ~PosixPrinter() override;
  PosixPrinter(const PosixPrinter&) = delete;
  PosixPrinter& operator=(const PosixPrinter&) = delete;

  int open(std::string_view deviceName) override;
  int offer(std::string_view bytes, std::size_t& accepted) override;
  int wait() override;
  std::uint64_t delivered() override;
  std::size_t batchSize() const override;
  int close() override;
  int abandon() override;
  bool isOpen() const override { return target_ != nullptr; }
  std::string failureWords(int number) const override;

  // A printer command's standard error goes to this program's (qlry-print's
  // own), instead of nowhere (a program on the terminal, whose screen it
  // would spoil).
  void showCommandErrors(bool show) { showCommandErrors_ = show; }
  bool takesPages(std::string_view deviceName) const override;
  int openForPages(std::string_view deviceName, PageSize size) override;

  // The hand-over file's `pages` lines: the devices that take pages.
  void setPrinterKinds(PrinterKinds kinds) { kinds_ = std::move(kinds); }

  // Asked while a job ends: between looks at a spooler job that is followed
  // to its end, while a FIFO or command takes what is queued, and while a
  // command that has taken the job works on. True (the user pressed Esc, or
  // a signal came) cancels the job at the spooler or ends the command with
  // its group; the job then ends with no failure.
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }

 private:
  int fail(int number);
  int end(bool abandoned);
  // Waits until the target has taken every byte accepted; `stopped` when the
  // cancel check said so.
  int drain(bool& stopped);

  std::vector<std::pair<std::string, std::string>> devices_;
  PrinterKinds kinds_;
  std::optional<PageSize> pages_;  // the job being opened is one of pages
  std::chrono::milliseconds stallLimit_;
  std::unique_ptr<Clock> ownClock_;
  std::unique_ptr<DeviceWaits> ownWaits_;
  Clock* clock_;
  DeviceWaits* waits_;
  std::unique_ptr<PrinterTarget> target_;
  int failure_ = 0;  // the first failure of this job
  std::uint64_t accepted_ = 0;
  std::uint64_t lastDelivered_ = 0;
  std::int64_t lastProgressMs_ = 0;
  bool saidReady_ = false;  // the last wait ended with the device ready
  // While bytes wait in a pipe: the next look's delay, and what had been
  // accepted and taken at the last wait.
  std::int64_t queuedLookMs_ = 1;
  std::uint64_t markAtWait_ = 0;
  std::function<bool()> cancelCheck_;
  bool showCommandErrors_ = false;
  // What the target of the last open was, for failureWords().
  bool regularFile_ = false;
  bool spooler_ = false;
  bool spoolerReached_ = false;
};

// Ends the process group of a printer command still running. Safe in a
// signal handler: the handlers of ending signals call it, as does the
// program's way out.
void endPrinterCommand() noexcept;

}  // namespace quillory
