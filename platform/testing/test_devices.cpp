// Printer capture with injected failures.
#include "platform/testing/test_devices.h"

namespace quillory {

int TestPrinter::open(std::string_view deviceName) {
  opened.emplace_back(deviceName);
  if (!openFailures_.empty()) {
    int n = openFailures_.front();
    openFailures_.pop_front();
    return n;
  }
  open_ = true;
  ++opens;
  jobs.emplace_back();
  return 0;
}

int TestPrinter::write(std::string_view b) {
  ++writes;
  if (writeFailureAt_ > 0 && --writeFailureAt_ == 0) return writeFailure_;
  bytes += b;
  if (!jobs.empty()) jobs.back() += b;
  return 0;
}

int TestPrinter::close() {
  if (!open_) return 0;
  open_ = false;
  ++closes;
  if (!closeFailures_.empty()) {
    int n = closeFailures_.front();
    closeFailures_.pop_front();
    return n;
  }
  return 0;
}

}  // namespace quillory
