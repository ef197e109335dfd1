// Fuzzes the copy count read from a quantity text: any bytes give a count
// without overflow, and the count keeps the rules of the quantity (leading
// blanks skipped, reading stops at the first character that cannot continue
// the number, text that does not begin with a number counts 0).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/print_layout.h"
#include "fuzz/fuzz_check.h"

namespace {

bool beginsWithNumber(std::string_view t) {
  std::size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (t[i] == '+' || t[i] == '-') ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  long count = quillory::copyCountOf(text);
  FUZZ_CHECK(std::labs(count) <= 1'000'000'000L);
  if (!beginsWithNumber(text)) FUZZ_CHECK(count == 0);
  FUZZ_CHECK(quillory::copyCountOf("  " + text) == count);
  FUZZ_CHECK(quillory::copyCountOf(text + "/") == count);
  // The field holds four characters: the counts a user can ask for.
  long typed = quillory::copyCountOf(std::string_view(text).substr(0, 4));
  FUZZ_CHECK(typed >= -999 && typed <= 9999);
  return 0;
}
