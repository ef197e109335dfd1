// Placeholder printer face until the real one lands.
#include "platform/posix/posix_printer.h"

namespace quillory {

PosixPrinter::PosixPrinter(std::vector<std::pair<std::string, std::string>> devices) : devices_(std::move(devices)) {}
PosixPrinter::~PosixPrinter() = default;
int PosixPrinter::open(std::string_view) { return 53; }
int PosixPrinter::write(std::string_view) { return 0; }
int PosixPrinter::flush() { return 0; }
int PosixPrinter::close() { return 0; }
bool PosixPrinter::isOpen() const { return false; }

}  // namespace quillory
