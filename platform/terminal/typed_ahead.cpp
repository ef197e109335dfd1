// Writing and reading the typed-ahead hand-over variable.
#include "platform/terminal/typed_ahead.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quillory::typed_ahead {
namespace {

// Turns waiting keys, unfinished bytes and optional terminal modes into one environment string and
// back. handOver encodes them under the current process id, which an exec keeps; takeHandedOver
// decodes the string, unsets the variable and accepts the contents only if the id is its own.
// Decoding gives up at the first fault, so a caller gets a complete result or nothing.
constexpr char Digits[] = "0123456789abcdef";
// A process id in decimal is never longer.
constexpr std::size_t MaxPidDigits = 10;

void putHex(std::string& out, unsigned char b) {
  out += Digits[b >> 4];
  out += Digits[b & 15];
}

// Uppercase digits give -1 as well, since putHex writes only lowercase.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a run of lowercase hex digit pairs.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Refusing a leading zero rules out process id 0 and leaves each id a single spelling.
std::optional<long> pidOf(std::string_view digits) {
  if (digits.empty() || digits.size() > MaxPidDigits || digits[0] == '0') return std::nullopt;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

constexpr std::size_t ModesDigits = 2 * sizeof(termios);

}  // namespace

// Process 42 with the one character key 0x61 waiting gives "42:0061:"; the second colon stays even
// when no bytes follow, because decode needs both.
std::string encode(long pid, const KeyDecoder::Backlog& backlog,
                   const std::optional<termios>& normalModes) {
  std::string out = std::to_string(pid) + ':';
  const std::size_t keys = std::min(backlog.keys.size(), MaxKeys);
  for (std::size_t i = 0; i < keys; ++i) {
    putHex(out, backlog.keys[i].extended ? 1 : 0);
    putHex(out, backlog.keys[i].code);
  }
  out += ':';
  // Bytes after keys that were left out would come too early; a backlog
  // that long has none anyway.
  if (keys == backlog.keys.size() && backlog.bytes.size() <= MaxBytes)
    for (char c : backlog.bytes) putHex(out, static_cast<unsigned char>(c));
  if (normalModes) {
    out += ':';
    unsigned char record[sizeof(termios)];
    std::memcpy(record, &*normalModes, sizeof record);
    for (unsigned char b : record) putHex(out, b);
  }
  return out;
}

std::optional<HandedOver> decode(std::string_view text) {
  // The sum is the greatest length of each field plus the three colons, so oversized text is
  // refused before any decoding allocates memory.
  if (text.size() > MaxPidDigits + 3 + 4 * MaxKeys + 2 * MaxBytes + ModesDigits)
    return std::nullopt;
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::size_t third = text.find(':', second + 1);
  const std::size_t bytesEnd = third == std::string_view::npos ? text.size() : third;
  const auto pid = pidOf(text.substr(0, first));
  const auto keys = fromHex(text.substr(first + 1, second - first - 1));
  const auto bytes = fromHex(text.substr(second + 1, bytesEnd - second - 1));
  // Each key takes two decoded bytes, kind and code; an odd count would make the loop below read
  // past the end.
  if (!pid || !keys || !bytes || keys->size() % 2 != 0) return std::nullopt;
  if (keys->size() / 2 > MaxKeys || bytes->size() > MaxBytes) return std::nullopt;

  HandedOver h{*pid, {}};
  if (third != std::string_view::npos) {
    // The modes are one whole record, written only when there are modes.
    const std::string_view digits = text.substr(third + 1);
    // This makes the decoded record exactly sizeof(termios) bytes, as the memcpy needs. An empty
    // field after the third colon fails here too.
    if (digits.size() != ModesDigits) return std::nullopt;
    const auto record = fromHex(digits);
    if (!record) return std::nullopt;
    termios modes;
    std::memcpy(&modes, record->data(), sizeof modes);
    h.in.normalModes = modes;
  }
  for (std::size_t i = 0; i < keys->size(); i += 2) {
    const auto kind = static_cast<unsigned char>((*keys)[i]);
    const auto code = static_cast<std::uint8_t>((*keys)[i + 1]);
    // No key is NUL or scan code 0.
    if (kind > 1 || code == 0) return std::nullopt;
    h.in.backlog.keys.push_back(kind ? Key::scan(code) : Key::character(code));
  }
  h.in.backlog.bytes = std::move(*bytes);
  return h;
}

void handOver(const HandedIn& handed) {
  // Modes alone are still worth handing over, with both middle fields empty; with neither,
  // unsetting also clears a value left from before.
  if (handed.backlog.empty() && !handed.normalModes) {
    withdraw();
    return;
  }
  ::setenv(Variable,
           encode(static_cast<long>(::getpid()), handed.backlog, handed.normalModes).c_str(), 1);
}

std::optional<HandedIn> takeHandedOver() {
  const char* value = std::getenv(Variable);
  if (!value) return std::nullopt;
  std::optional<HandedOver> h = decode(value);
  // Comes after decode, because value points into the environment, and before the checks, so that
  // malformed text or another process's text is removed too.
  withdraw();
  if (!h || h->pid != static_cast<long>(::getpid())) return std::nullopt;
  return std::move(h->in);
}

void withdraw() {
  ::unsetenv(Variable);
}

}  // namespace quillory::typed_ahead
