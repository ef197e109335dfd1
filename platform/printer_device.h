// The printer device: opened by name for output, written as raw bytes,
// closed. Every operation answers with a failure number (0 when it worked):
// 24 device time-out, 25 device fault, 27 out of paper, anything else its own.
#pragma once
#include <string_view>

namespace quillory {

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual int open(std::string_view deviceName) = 0;
  // May hold bytes back; flush() hands everything written so far to the device.
  virtual int write(std::string_view bytes) = 0;
  virtual int flush() = 0;
  // Closes the device if it is open (flushing first); closing a closed device does nothing.
  virtual int close() = 0;
  // Ends the job the user stopped (Esc): what was not printed yet may be
  // dropped, a job at a print spooler is cancelled there. Closes by default.
  virtual int abandon() { return close(); }
  virtual bool isOpen() const = 0;
};

}  // namespace quillory
