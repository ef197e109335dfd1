// Fuzzes the screen library reader: any bytes either give a library or a
// FatalError; a library that was read, written out and read again is the
// same library (its text comes out byte for byte the same).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/fatal_error.h"
#include "platform/screen_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  quillory::ScreenLibrary library;
  try {
    library = quillory::parseScreenLibrary(text, "fuzz");
  } catch (const quillory::FatalError&) {
    return 0;
  }
  FUZZ_CHECK(library.order.size() == library.screens.size());
  for (const auto& name : library.order) FUZZ_CHECK(library.find(name) != nullptr);
  std::string once = quillory::formatScreenLibrary(library);
  quillory::ScreenLibrary again = quillory::parseScreenLibrary(once, "written back");
  FUZZ_CHECK(quillory::formatScreenLibrary(again) == once);
  return 0;
}
