// The key decoder: bytes typed at the terminal and the time they came in,
// PC keys out. It owns no file descriptor and no clock, so it can be fed by
// the terminal session, a table test or a fuzzer alike.
//
// UTF-8 characters arrive as their code page 437 code, a letter followed by
// a combining accent composed first (e then U+0301 is é); a character that
// code page 437 lacks, or has only among its control codes (♪ is 13, which
// would be Enter), arrives as NUL, as do NUL itself (Ctrl-Space) and bytes
// that are no character, so that a field refuses it. Backspace (8 or 127)
// arrives as 8; a lone Esc as 27; Esc followed within the Esc time-out by a
// letter or digit as that Alt key; the cursor, editing and function keys,
// from the terminal's own table or in the common xterm, VT and rxvt forms,
// as NUL and their PC scan code. With Ctrl or Alt they are the PC's keys of
// their own (Ctrl-End 117, not End); Shift with the cursor and editing keys
// is the plain key, as on the PC. Sequences the programs have no key for
// are dropped without losing the keys after them.
//
// Text pasted between the terminal's paste brackets (ESC [ 200 ~ and
// ESC [ 201 ~) arrives as pasted characters, each line break as Enter, and
// nothing else: no control byte in it becomes a key of its own. A paste
// lasts until its closing bracket, or until nothing has come for its own
// time-out (seconds, not the Esc time-out), should a terminal never close it.
//
// Each read fed in is an arrival: the keys it completes share one, and all
// the keys of one paste share one however many reads bring it.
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
    std::int64_t escapeTimeoutMs = DefaultEscapeTimeoutMs;
    // How long a paste waits for its next bytes before it is taken as
    // ended: a terminal sends its closing bracket right after the text.
    std::int64_t pasteTimeoutMs = DefaultPasteTimeoutMs;
  };
  static constexpr std::int64_t DefaultEscapeTimeoutMs = 100;
  static constexpr std::int64_t DefaultPasteTimeoutMs = 3000;

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options);

  // Bytes of one read that came in at `nowMs`. Bytes that were waiting to
  // be read are fed before any expire(): they may finish a sequence.
  void feed(std::string_view bytes, std::int64_t nowMs);
  // Settles an unfinished sequence whose time-out has run out by `nowMs`:
  // nothing has come for it since the bytes it has so far. A paste not
  // closed within its own time-out ends.
  void expire(std::int64_t nowMs);

  // The next decoded key, oldest first, alone or as it came in.
  std::optional<Key> take();
  std::optional<KeyInput> takeInput();
  // A letter is held back while the bytes of an accent for it are coming.
  bool hasKey() const;
  // When expire() has something to settle: an unfinished sequence, or a
  // paste not closed; nothing while neither waits.
  std::optional<std::int64_t> deadline() const;

  // What was typed and not taken yet, for another decoder to go on with
  // (the next program after an exec): the keys decoded, oldest first, and
  // then the bytes of a sequence not finished yet. A long sequence being
  // dropped, or a paste not finished, is given as bytes that put the next
  // decoder in the same place. Pasted keys and NUL are left out: the next
  // program's first question would drop them.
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

  enum class Bracket { None, PasteStart, PasteEnd };

  struct Step {
    std::size_t used = 0;  // 0: the sequence is unfinished, wait for more
    std::optional<Key> key;
    Tail tail = Tail::None;  // what follows the used bytes is dropped
    Bracket bracket = Bracket::None;
    char32_t mark = 0;  // a combining accent, for the character before it
  };

  void decodePending(bool timedOut);
  void apply(const Step& step);
  void push(Key k);
  // Puts a combining accent on the last key decoded, if that is a letter
  // the accent makes a character of code page 437; else it is NUL.
  void compose(char32_t mark);
  // Takes one byte of a tail being dropped; false when the byte is not part of it.
  bool dropTailByte(unsigned char b);
  Step decodeFront(std::string_view s, bool timedOut) const;
  Step decodeEscape(std::string_view s, bool timedOut) const;
  Step decodeUtf8(std::string_view s, bool timedOut) const;
  Step decodePasted(std::string_view s, bool timedOut) const;
  std::optional<Step> matchTable(std::string_view s, bool timedOut) const;

  Options options_;
  std::string pending_;  // bytes of an unfinished sequence
  Tail dropping_ = Tail::None;
  std::int64_t pendingSinceMs_ = 0;
  std::deque<KeyInput> keys_;
  bool pasting_ = false;  // between the paste brackets
  std::uint32_t arrivals_ = 0;
  std::uint32_t arrival_ = 0;       // of the keys typed now
  std::uint32_t pasteArrival_ = 0;  // of the keys of the paste under way
  bool composable_ = false;         // the last key decoded may take an accent
};

// The Esc time-out that the value of ESCDELAY gives (milliseconds, as for
// curses programs); the default when it is unset or not a whole number
// of milliseconds up to a minute.
std::int64_t escapeTimeoutOf(const char* escdelay);

}  // namespace quillory
