// Fuzzes the decoding of the typed-ahead hand-over variable, whose text
// comes from the environment.
//
// What must hold: a text is taken only as it is written (encoding what was
// decoded gives the same text back, the terminal's modes included), within
// the limits, and with no key that is NUL or scan code 0; a decoder that
// takes it up settles without anything left pending.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/terminal/typed_ahead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ta = quillory::typed_ahead;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto h = ta::decode(text);
  if (!h) return 0;
  const quillory::KeyDecoder::Backlog& backlog = h->in.backlog;
  FUZZ_CHECK(ta::encode(h->pid, backlog, h->in.normalModes) == text);
  FUZZ_CHECK(h->pid > 0);
  FUZZ_CHECK(backlog.keys.size() <= ta::MaxKeys && backlog.bytes.size() <= ta::MaxBytes);
  for (const quillory::Key& k : backlog.keys) FUZZ_CHECK(k.code != 0);

  quillory::KeyDecoder d;
  d.resume(backlog, 0);
  std::size_t keys = 0;
  while (d.take()) ++keys;
  FUZZ_CHECK(keys >= backlog.keys.size());
  d.expire(1000);
  FUZZ_CHECK(!d.deadline().has_value());
  return 0;
}
