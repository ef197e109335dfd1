// The printer device on the host: the device name is looked up among the
// device lines of the hand-over file and written to a character device or
// FIFO, appended to a regular file, or piped into a command.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/printer_device.h"

namespace quillory {

class PosixPrinter : public PrinterDevice {
 public:
  // `devices`: device name -> target, as the hand-over file gives them.
  explicit PosixPrinter(std::vector<std::pair<std::string, std::string>> devices);
  ~PosixPrinter() override;

  int open(std::string_view deviceName) override;
  int write(std::string_view bytes) override;
  int flush() override;
  int close() override;
  bool isOpen() const override;

 private:
  std::vector<std::pair<std::string, std::string>> devices_;
  int fd_ = -1;
};

}  // namespace quillory
