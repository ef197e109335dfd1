// The preview text of printer bytes.
#include "qlry_print/preview.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace quillory::qprint {

// Walks the bytes once and converts each by itself, except that a CR directly before an LF is
// consumed together with it.
std::string previewText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (static_cast<unsigned char>(bytes[i]) >= 32 &&
               static_cast<unsigned char>(bytes[i]) < 127) {
      out += bytes[i];
    } else {
      // A CR or LF outside that pair lands here too, like 127 and above; one byte can become
      // several in UTF-8, so `out` may outgrow its reserve.
      out += utf8::encode(cp437::toUnicode(static_cast<std::uint8_t>(bytes[i])));
    }
  }
  return out;
}

}  // namespace quillory::qprint
