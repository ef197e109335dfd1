// Failure numbers in words.
#include "qlry_print/bad_input.h"

#include <cstdio>

#include "platform/failure_numbers.h"
#include "platform/utf8.h"

namespace quillory::qprint {

namespace {

// Characters a terminal does not show as themselves: controls, and the
// marks that are invisible or change the order of the text around them.
bool shownAsItself(char32_t c) {
  // The second range takes in DEL and the C1 controls, 0x7F to 0x9F. Some terminals obey U+009B as
  // they do ESC [, so dropping only the codes below 0x20 would not be enough.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c == 0x061C || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return false;
  // Zero-width characters and direction marks, then line separators and direction overrides, then
  // invisible operators and isolates.
  return !((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F));
}

}  // namespace

std::string shownSafely(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const utf8::Decoded u = utf8::decode(text);
    // A length of 0 means that nothing was decoded. One byte is taken then, so the loop always
    // moves on and the next byte gets a fresh try.
    const std::size_t n = u.length ? u.length : 1;
    if (u.length && shownAsItself(u.c)) {
      out += text.substr(0, n);
    } else {
      // The bytes are escaped, not the code point: U+200B comes out as \xE2\x80\x8B.
      for (char c : text.substr(0, n)) {
        char hex[8];
        // Without the cast a negative char would be widened to int and print as eight hex digits,
        // too many for `hex`.
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        out += hex;
      }
    }
    text.remove_prefix(n);
  }
  return out;
}

std::string failureText(int n) {
  namespace f = failures;
  const char* text = nullptr;
  switch (n) {
    case f::DeviceTimeout:
      text = "device time-out";
      break;
    case f::DeviceFault:
      text = "device fault";
      break;
    case f::OutOfPaper:
      text = "out of paper";
      break;
    case f::FileNotFound:
      text = "file not found";
      break;
    case f::DeviceIoError:
      text = "device input/output error";
      break;
    case f::DiskFull:
      text = "disk full";
      break;
    case f::InputPastEnd:
      text = "input past end of file";
      break;
    case f::BadFileName:
      text = "bad file name";
      break;
    case 68:
      text = "device not available";
      break;
    case f::PermissionDenied:
      text = "permission denied";
      break;
    case f::DiskNotReady:
      text = "disk not ready";
      break;
    case f::DiskMediaError:
      text = "disk media error";
      break;
    case f::PathFileAccessError:
      text = "path or file access error";
      break;
    case f::PathNotFound:
      text = "path not found";
      break;
    default:
      break;
  }
  // The number follows in brackets either way, so one that no case matches can still be looked up.
  return (text ? std::string(text) : std::string("failure")) + " (" + std::to_string(n) + ")";
}

}  // namespace quillory::qprint
