// Fuzzes the key decoder with raw terminal bytes (broken escape sequences and
// UTF-8 included) arriving in chunks with arbitrary time gaps, fed the way
// the terminal session feeds it: a wait that runs out settles an unfinished
// sequence, bytes that arrive go in with their time.
//
// The input: one byte of set-up (bit 0: UTF-8 locale, bit 1: a terminal key
// table of its own, bits 2-3: the Esc time-out), then chunks, each one byte
// of gap and length (gap in bits 5-7, length - 1 in bits 0-4) and its bytes.
//
// What must hold: no key is NUL or scan code 0; once the time-out has run
// out nothing stays pending, and a key typed then arrives alone and intact;
// how the bytes are split into reads, when they all arrive at once, does not
// change the keys.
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

struct Chunk {
  std::int64_t gapMs;
  std::string bytes;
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

std::vector<Key> takeAll(KeyDecoder& d, std::vector<Key> keys = {}) {
  while (auto k = d.take()) keys.push_back(*k);
  return keys;
}

// Feeds the chunks as the terminal session does and settles what is left.
std::vector<Key> decode(const KeyDecoder::Options& options, const std::vector<Chunk>& chunks,
                        std::int64_t& now, KeyDecoder& d) {
  d = KeyDecoder(options);
  std::vector<Key> keys;
  for (const Chunk& c : chunks) {
    now += c.gapMs;
    while (auto due = d.deadline()) {
      if (*due > now) break;
      d.expire(*due);
      keys = takeAll(d, std::move(keys));
    }
    d.feed(c.bytes, now);
    keys = takeAll(d, std::move(keys));
  }
  now += options.escapeTimeoutMs;
  d.expire(now);
  return takeAll(d, std::move(keys));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setup = data[0];
  static constexpr std::int64_t kTimeouts[] = {25, 1, 50, 100};
  KeyDecoder::Options options;
  options.utf8 = (setup & 1) != 0;
  if (setup & 2) options.sequences = terminalTable();
  options.escapeTimeoutMs = kTimeouts[(setup >> 2) & 3];
  const std::int64_t t = options.escapeTimeoutMs;
  const std::int64_t gaps[] = {0, 0, 1, t - 1, t, t + 1, 2 * t, 1000};

  std::vector<Chunk> chunks;
  std::string all;
  for (std::size_t i = 1; i < size;) {
    const std::uint8_t head = data[i++];
    const std::size_t length = std::min<std::size_t>((head & 31) + 1, size - i);
    chunks.push_back(
        {gaps[head >> 5], std::string(reinterpret_cast<const char*>(data + i), length)});
    all += chunks.back().bytes;
    i += length;
  }

  KeyDecoder d;
  std::int64_t now = 0;
  for (const Key& k : decode(options, chunks, now, d)) {
    FUZZ_CHECK(k.code != 0);
  }
  FUZZ_CHECK(!d.deadline().has_value());
  d.feed("q", now + 1000);
  auto after = takeAll(d);
  FUZZ_CHECK(after.size() == 1 && after[0] == Key::character('q'));

  // The same bytes in the same reads, all at one moment, and in one read.
  std::vector<Chunk> atOnce = chunks;
  for (Chunk& c : atOnce) c.gapMs = 0;
  std::int64_t now1 = 0, now2 = 0;
  KeyDecoder d1, d2;
  auto split = decode(options, atOnce, now1, d1);
  auto whole = decode(options, {{0, all}}, now2, d2);
  FUZZ_CHECK(split == whole);
  return 0;
}
