// The terminal handed over across an exec between programs of the suite:
// what one program has read from the terminal and not taken goes to the
// program that replaces it, and with it the terminal itself, still in the
// program's modes and on the alternate screen, together with the modes to
// give it back in at the end. All of it travels in the environment
// variable QUILLORY_TYPED_AHEAD, set for the exec alone.
//
// The text is "PID:KEYS:BYTES" or "PID:KEYS:BYTES:MODES": the process id
// (the same after the exec, so that a program started in any other way
// leaves it alone), the keys decoded as four lowercase hex digits each (00
// and the character, or 01 and the scan code), the bytes of an unfinished
// sequence as two hex digits each, and, when the terminal is handed over
// in the program's modes, the terminal's normal modes (the termios record)
// as two hex digits a byte. The text comes from outside the program: it is
// decoded strictly and ignored whole when anything in it is wrong or too
// long.
#pragma once
#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace quillory::typed_ahead {

inline constexpr const char* Variable = "QUILLORY_TYPED_AHEAD";
// More keys than anyone types ahead of a program; the rest of a longer
// backlog is left out, the oldest keys kept.
inline constexpr std::size_t MaxKeys = 4096;
// Longer than any unfinished sequence the decoder holds.
inline constexpr std::size_t MaxBytes = 64;

// What one program hands to the next.
struct HandedIn {
  KeyDecoder::Backlog backlog;
  // The modes to give the terminal back in, when it comes in the program's
  // modes and on the alternate screen; nothing when it comes as a shell
  // leaves it.
  std::optional<termios> normalModes;
};

struct HandedOver {
  long pid = 0;
  HandedIn in;
};

std::string encode(long pid, const KeyDecoder::Backlog& backlog,
                   const std::optional<termios>& normalModes = std::nullopt);
// The text of the variable, or nothing when it is malformed or too long.
std::optional<HandedOver> decode(std::string_view text);

// Sets the variable for an exec by this process (unsets it when there is
// nothing to hand over).
void handOver(const HandedIn& handed);
// Takes the variable out of the environment, so that it goes no further,
// and returns what it holds for this process, if anything.
std::optional<HandedIn> takeHandedOver();
// Unsets the variable (the exec did not happen, or the next program is not
// one of the suite).
void withdraw();

}  // namespace quillory::typed_ahead
