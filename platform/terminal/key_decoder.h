// The key decoder: bytes typed at the terminal and the time they came in,
// PC keys out. It owns no file descriptor and no clock, so it can be fed by
// the terminal session, a table test or a fuzzer alike.
//
// UTF-8 characters arrive as their code page 437 code (a character that code
// page 437 lacks is not delivered); Backspace (8 or 127) as 8; a lone Esc as
// 27; Esc followed within the Esc time-out by a letter or digit as that Alt
// key; the cursor, editing and function keys, from the terminal's own table
// or in the common xterm, VT and rxvt forms, as NUL and their PC scan code.
// With Ctrl or Alt they are the PC's keys of their own (Ctrl-End 117, not
// End); Shift with the cursor and editing keys is the plain key, as on the
// PC. Sequences the programs have no key for are dropped without losing the
// keys after them.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace quillory {

// One entry of the terminal's own key table (from terminfo).
struct KeySequence {
  std::string bytes;
  Key key;
};

class KeyDecoder {
 public:
  struct Options {
    // Checked before the common forms, so that a terminal's own entry wins.
    std::vector<KeySequence> sequences;
    // When false, bytes from 128 up are ISO 8859-1 characters.
    bool utf8 = true;
    // How long an unfinished sequence (a lone Esc above all) waits for its
    // next byte before it is taken as it stands.
    std::int64_t escapeTimeoutMs = 25;
  };

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options);

  // Bytes that came in at `nowMs`.
  void feed(std::string_view bytes, std::int64_t nowMs);
  // Settles an unfinished sequence whose time-out has run out by `nowMs`.
  void expire(std::int64_t nowMs);

  // The next decoded key, oldest first.
  std::optional<Key> take();
  bool hasKey() const { return !keys_.empty(); }
  // When expire() has something to settle; nothing while no sequence waits.
  std::optional<std::int64_t> deadline() const;

  // What was typed and not taken yet, for another decoder to go on with
  // (the next program after an exec): the keys decoded, oldest first, and
  // then the bytes of a sequence not finished yet. A long sequence being
  // dropped is given as bytes that put the next decoder in the same place.
  struct Backlog {
    std::vector<Key> keys;
    std::string bytes;
    bool empty() const { return keys.empty() && bytes.empty(); }
    friend bool operator==(const Backlog&, const Backlog&) = default;
  };
  Backlog backlog() const;
  // Takes up the backlog of another decoder as the first input: its keys
  // wait to be taken before any decoded later, its bytes come in at `nowMs`.
  void resume(const Backlog& backlog, std::int64_t nowMs);

 private:
  // The rest of a sequence too long for any key, dropped as it comes in
  // however the reads split it: parameter bytes, then intermediate bytes,
  // up to and with its final byte.
  enum class Tail { None, CsiParams, CsiIntermediates, Ss3Params };

  struct Step {
    std::size_t used = 0;  // 0: the sequence is unfinished, wait for more
    std::optional<Key> key;
    Tail tail = Tail::None;  // what follows the used bytes is dropped
  };

  void decodePending(bool timedOut);
  // Takes one byte of a tail being dropped; false when the byte is not part of it.
  bool dropTailByte(unsigned char b);
  Step decodeFront(std::string_view s, bool timedOut) const;
  Step decodeEscape(std::string_view s, bool timedOut) const;
  Step decodeUtf8(std::string_view s, bool timedOut) const;
  std::optional<Step> matchTable(std::string_view s, bool timedOut) const;

  Options options_;
  std::string pending_;  // bytes of an unfinished sequence
  Tail dropping_ = Tail::None;
  std::int64_t pendingSinceMs_ = 0;
  std::deque<Key> keys_;
};

}  // namespace quillory
