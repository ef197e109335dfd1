// Keys typed ahead across an exec: what one program of the suite has read
// from the terminal and not taken goes to the program that replaces it, in
// the environment variable QUILLORY_TYPED_AHEAD, set for the exec alone.
//
// The text is "PID:KEYS:BYTES": the process id (the same after the exec,
// so that a program started in any other way leaves it alone), the keys
// decoded as four lowercase hex digits each (00 and the character, or 01
// and the scan code), then the bytes of an unfinished sequence as two hex
// digits each. The text comes from outside the program: it is decoded
// strictly and ignored whole when anything in it is wrong or too long.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace quillory::typed_ahead {

inline constexpr const char* kVariable = "QUILLORY_TYPED_AHEAD";
// More keys than anyone types ahead of a program; the rest of a longer
// backlog is left out, the oldest keys kept.
inline constexpr std::size_t kMaxKeys = 4096;
// Longer than any unfinished sequence the decoder holds.
inline constexpr std::size_t kMaxBytes = 64;

struct HandedOver {
  long pid = 0;
  KeyDecoder::Backlog backlog;
};

std::string encode(long pid, const KeyDecoder::Backlog& backlog);
// The text of the variable, or nothing when it is malformed or too long.
std::optional<HandedOver> decode(std::string_view text);

// Sets the variable for an exec by this process (unsets it when there is
// nothing to hand over).
void handOver(const KeyDecoder::Backlog& backlog);
// Takes the variable out of the environment, so that it goes no further,
// and returns the backlog it holds for this process, if any.
std::optional<KeyDecoder::Backlog> takeHandedOver();
// Unsets the variable (the exec did not happen).
void withdraw();

}  // namespace quillory::typed_ahead
