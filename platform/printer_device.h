// The printer device: opened by name for output, fed raw bytes without
// waiting, closed. Every operation answers with a failure number (0 when it
// worked): 24 device time-out, 25 device fault, 27 out of paper, anything
// else its own.
//
// The device is fed, not written: offer() hands over what the device takes
// at once and says how much that was, so that the print job keeps the rest
// (and can still cut it at a label boundary when a key comes). wait() sleeps
// until the device takes more, with the keyboard watched meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

// A job of pages: one PDF document whose pages are `width` by `height`
// inches (the label on its stock).
struct PageSize {
  double width = 0;
  double height = 0;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual int open(std::string_view deviceName) = 0;
  // Hands the device as much of `bytes`, from the front, as it takes now
  // without waiting; `accepted` tells how many. Bytes accepted are the
  // device's: they reach it in order, also when the job is closed early.
  virtual int offer(std::string_view bytes, std::size_t& accepted) = 0;
  // Sleeps until the device may take more, a key is typed (or an unfinished
  // key is due, see the keyboard), or the device has taken nothing for the
  // stall limit, which gives 24. The screen is on the terminal first.
  virtual int wait() = 0;
  // Of the bytes accepted since open, how many the device has taken; the
  // others are still queued ahead of it.
  virtual std::uint64_t delivered() = 0;
  // How many bytes are worth building ahead of one offer: much for a file,
  // little for a slow printer.
  virtual std::size_t batchSize() const = 0;
  // Closes the device if it is open, after everything accepted has gone to
  // it; closing a closed device does nothing.
  virtual int close() = 0;
  // Ends the job the user stopped (Esc): what was not printed yet may be
  // dropped, a job at a print spooler is cancelled there. Closes by default.
  virtual int abandon() { return close(); }
  virtual bool isOpen() const = 0;
  // What failure `number` of the last job was, in words, where this device
  // knows more than the number tells ("disk full" for a file on a full
  // disk); empty otherwise.
  virtual std::string failureWords(int /*number*/) const { return {}; }

  // Whether the device `deviceName` takes pages (one PDF a job) rather than
  // raw text; raw by default.
  virtual bool takesPages(std::string_view /*deviceName*/) const { return false; }
  // Opens the device for a job of pages of `size`: a file target is
  // replaced by the document, a spooler gets a PDF with that media. As
  // open() by default.
  virtual int openForPages(std::string_view deviceName, PageSize /*size*/) {
    return open(deviceName);
  }

  // Hands over all of `bytes`, waiting as long as the device takes them.
  int write(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t n = 0;
      if (int r = offer(bytes, n)) return r;
      bytes.remove_prefix(n);
      if (!bytes.empty() && n == 0) {
        if (int r = wait()) return r;
      }
    }
    return 0;
  }
};

}  // namespace quillory
