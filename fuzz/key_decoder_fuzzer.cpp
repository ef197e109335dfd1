// Fuzzes the key decoder with raw terminal bytes (broken escape sequences,
// pastes and UTF-8 included) arriving in chunks with real time gaps, fed the
// way the terminal session feeds it: a program waiting for a key sleeps
// until a sequence is due and settles it before later bytes come; a busy
// program finds the bytes waiting and reads them before it settles
// anything.
//
// The input: one byte of set-up (bit 0: UTF-8 locale, bit 1: a terminal key
// table of its own, bits 2-3: the Esc time-out), then chunks, each one byte
// of gap and length (gap in bits 5-7, length - 1 in bits 0-4) and its bytes.
//
// What must hold: no key is scan code 0, and pasted keys are characters and
// Enter, never a control key; once the time-outs have run out nothing stays
// pending, and a key typed then arrives alone and intact. How the bytes are
// split into reads changes nothing while no gap reaches the Esc time-out:
// the keys are those of the same reads at once, and of one read (a read
// that starts with the accent of a letter the read before ended with is
// taken into that read). Gaps that reach it split keys in the same way
// wherever they come.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/key_decoder.h"

namespace {

using quillory::Key;
using quillory::KeyDecoder;
using quillory::KeyInput;

struct Chunk {
  std::int64_t gapMs;
  bool busy;  // the program was busy: the bytes wait for it to look
  std::string bytes;
};

// A key as it came out, without its arrival (which counts reads).
struct Came {
  Key key;
  bool pasted;
  friend bool operator==(const Came&, const Came&) = default;
};

// A table as terminfo gives it for an xterm, with an entry (ESC [ 1 ; 2 P)
// whose start is a common form of its own, and modified keys.
std::vector<quillory::KeySequence> terminalTable() {
  namespace pc = quillory::scancodes;
  return {{"\x1bOH", Key::scan(pc::Home)},       {"\x1bOF", Key::scan(pc::End)},
          {"\x1b[2~", Key::scan(pc::Ins)},       {"\x1b[3~", Key::scan(pc::Del)},
          {"\x1bOA", Key::scan(pc::Up)},         {"\x1b[1;2P", Key::scan(pc::ShiftF1)},
          {"\x1b[Z", Key::scan(pc::ShiftTab)},   {"\x7f", Key::character(8)},
          {"\x1b[[A", Key::scan(pc::F1)},        {"\x1b[1;5F", Key::scan(pc::CtrlEnd)},
          {"\x1b[3;5~", Key::scan(pc::CtrlDel)}, {"\x1bOb", Key::scan(pc::CtrlDown)}};
}

// Whether a read of `next` after one of `before` may put an accent on a
// letter the program has taken already: a terminal sends a letter and its
// accent in one write, and a letter taken stands alone.
bool accentAfterLetter(std::string_view before, std::string_view next) {
  const std::string_view letters = "aeiouyncAEOUNC";
  const std::string_view leads = "\xcc\xcd\xe1\xe2\xef";
  return !before.empty() && letters.find(before.back()) != std::string_view::npos &&
         leads.find(next.front()) != std::string_view::npos;
}

void takeAll(KeyDecoder& d, std::vector<Came>& keys) {
  while (auto k = d.takeInput()) keys.push_back({k->key, k->pasted});
}

// Feeds the chunks as the terminal session does and settles what is left.
std::vector<Came> decode(const KeyDecoder::Options& options, const std::vector<Chunk>& chunks,
                         std::int64_t& now, KeyDecoder& d) {
  d = KeyDecoder(options);
  std::vector<Came> keys;
  for (const Chunk& c : chunks) {
    now += c.gapMs;
    if (c.busy) {
      // Read first, then settle what is due: the bytes may finish a key.
      d.feed(c.bytes, now);
      d.expire(now);
    } else {
      // Asleep until the first of the deadline and the bytes.
      while (auto due = d.deadline()) {
        if (*due > now) break;
        d.expire(*due);
        takeAll(d, keys);
      }
      d.feed(c.bytes, now);
    }
    takeAll(d, keys);
  }
  now += std::max(options.escapeTimeoutMs, options.pasteTimeoutMs);
  d.expire(now);
  takeAll(d, keys);
  return keys;
}

std::vector<Came> decode(const KeyDecoder::Options& options, const std::vector<Chunk>& chunks) {
  KeyDecoder d;
  std::int64_t now = 0;
  return decode(options, chunks, now, d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setup = data[0];
  static constexpr std::int64_t Timeouts[] = {25, 1, 50, 100};
  KeyDecoder::Options options;
  options.utf8 = (setup & 1) != 0;
  if (setup & 2) options.sequences = terminalTable();
  options.escapeTimeoutMs = Timeouts[(setup >> 2) & 3];
  options.pasteTimeoutMs = 3000;
  const std::int64_t t = options.escapeTimeoutMs;
  struct Gap {
    std::int64_t ms;
    bool busy;
  };
  const Gap gaps[] = {{0, false},     {1, false},    {t - 1, false}, {t, false},
                      {t + 1, false}, {3 * t, true}, {1000, false},  {4000, false}};

  std::vector<Chunk> chunks;
  std::string all;
  for (std::size_t i = 1; i < size;) {
    const std::uint8_t head = data[i++];
    const std::size_t length = std::min<std::size_t>((head & 31) + 1, size - i);
    const Gap gap = gaps[head >> 5];
    std::string bytes(reinterpret_cast<const char*>(data + i), length);
    all += bytes;
    i += length;
    if (!chunks.empty() && accentAfterLetter(chunks.back().bytes, bytes))
      chunks.back().bytes += bytes;
    else
      chunks.push_back({gap.ms, gap.busy, std::move(bytes)});
  }

  KeyDecoder d;
  std::int64_t now = 0;
  const std::vector<Came> keys = decode(options, chunks, now, d);
  for (const Came& k : keys) {
    FUZZ_CHECK(!(k.key.extended && k.key.code == 0));
    if (k.pasted)
      FUZZ_CHECK(!k.key.extended && (k.key.code >= 32 || k.key.code == 13 || k.key.code == 0));
  }
  FUZZ_CHECK(!d.deadline().has_value());
  d.feed("q", now + 1000);
  std::vector<Came> after;
  takeAll(d, after);
  FUZZ_CHECK(after.size() == 1 && after[0] == (Came{Key::character('q'), false}));

  // Gaps short of the Esc time-out, and bytes that waited for a busy
  // program, are as no gap at all; the gaps that reach it stay.
  std::vector<Chunk> closed = chunks;
  for (Chunk& c : closed) {
    if (c.busy || c.gapMs < t) c.gapMs = 0;
    c.busy = false;
  }
  FUZZ_CHECK(keys == decode(options, closed));

  // The same bytes in the same reads, all at one moment, and in one read.
  std::vector<Chunk> atOnce = chunks;
  for (Chunk& c : atOnce) c.gapMs = 0, c.busy = false;
  FUZZ_CHECK(decode(options, atOnce) == decode(options, {{0, false, all}}));
  return 0;
}
