// Decoding terminal bytes into PC keys: the terminal's table first, then the
// common CSI (ESC [) and SS3 (ESC O) forms, Alt-H, UTF-8 and plain bytes.
#include "platform/terminal/key_decoder.h"

#include "platform/cp437.h"

namespace quillory {
namespace {

constexpr unsigned char kEsc = 0x1b;
// Longer than any key sequence a terminal sends; a sequence that runs on
// past this is noise and is dropped to its end.
constexpr std::size_t kMaxSequence = 32;

namespace pc {
constexpr std::uint8_t ShiftTab = 15;
constexpr std::uint8_t F1 = 59;
constexpr std::uint8_t PgUp = 73;
constexpr std::uint8_t PgDn = 81;
constexpr std::uint8_t F11 = 133;
constexpr std::uint8_t F12 = 134;
}  // namespace pc

unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

std::optional<Key> fromCodePoint(char32_t c) {
  if (auto code = cp437::fromUnicode(c)) return Key::character(*code);
  return std::nullopt;
}

std::optional<Key> plainByte(unsigned char b, bool utf8) {
  if (b == 0) return std::nullopt;
  if (b == 8 || b == 127) return Key::character(keys::Backspace);
  if (b < 0x80) return Key::character(b);
  if (utf8) return std::nullopt;
  return fromCodePoint(b);  // ISO 8859-1 bytes are their own code points
}

struct FinalKey {
  unsigned char final;
  Key key;
};

// Cursor and function keys that end in a letter, in CSI or SS3 form.
// Modifiers (ESC [ 1 ; 5 C) give the plain key.
constexpr FinalKey kLetterKeys[] = {
    {'A', Key::scan(scancodes::Up)},    {'B', Key::scan(scancodes::Down)},
    {'C', Key::scan(scancodes::Right)}, {'D', Key::scan(scancodes::Left)},
    {'H', Key::scan(scancodes::Home)},  {'F', Key::scan(scancodes::End)},
    {'P', Key::scan(pc::F1)},           {'Q', Key::scan(pc::F1 + 1)},
    {'R', Key::scan(pc::F1 + 2)},       {'S', Key::scan(pc::F1 + 3)},
};

struct NumberKey {
  int number;
  Key key;
};

// ESC [ N ~ in its VT220 and rxvt numbering.
constexpr NumberKey kTildeKeys[] = {
    {1, Key::scan(scancodes::Home)}, {7, Key::scan(scancodes::Home)},
    {4, Key::scan(scancodes::End)},  {8, Key::scan(scancodes::End)},
    {2, Key::scan(scancodes::Ins)},  {3, Key::scan(scancodes::Del)},
    {5, Key::scan(pc::PgUp)},        {6, Key::scan(pc::PgDn)},
    {11, Key::scan(pc::F1)},         {12, Key::scan(pc::F1 + 1)},
    {13, Key::scan(pc::F1 + 2)},     {14, Key::scan(pc::F1 + 3)},
    {15, Key::scan(pc::F1 + 4)},     {17, Key::scan(pc::F1 + 5)},
    {18, Key::scan(pc::F1 + 6)},     {19, Key::scan(pc::F1 + 7)},
    {20, Key::scan(pc::F1 + 8)},     {21, Key::scan(pc::F1 + 9)},
    {23, Key::scan(pc::F11)},        {24, Key::scan(pc::F12)},
};

std::optional<Key> letterKey(unsigned char final) {
  for (const FinalKey& k : kLetterKeys)
    if (k.final == final) return k.key;
  return std::nullopt;
}

std::optional<Key> tildeKey(int n) {
  for (const NumberKey& k : kTildeKeys)
    if (k.number == n) return k.key;
  return std::nullopt;
}

std::optional<Key> csiKey(std::string_view params, unsigned char final) {
  // A private marker (ESC [ ? ... or ESC [ > ...) is a report, not a key.
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;
  if (final == '~') {
    int n = 0;
    for (char c : params) {
      if (c < '0' || c > '9') break;
      n = n * 10 + (c - '0');
      if (n > 1000) return std::nullopt;
    }
    return tildeKey(n);
  }
  if (final == 'Z') return Key::scan(pc::ShiftTab);
  return letterKey(final);
}

std::optional<Key> ss3Key(unsigned char final) {
  if (final == 'M') return Key::character(keys::Enter);  // Enter on the keypad
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>('0' + (final - 'p')));
  return letterKey(final);
}

bool isCsiParam(unsigned char c) {
  return c >= 0x30 && c <= 0x3f;
}
bool isCsiIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2f;
}
bool isCsiFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7e;
}
bool isContinuation(unsigned char c) {
  return (c & 0xc0) == 0x80;
}

}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(std::move(options)) {
  std::erase_if(options_.sequences, [](const KeySequence& s) { return s.bytes.empty(); });
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  pendingSinceMs_ = nowMs;
  decodePending(false);
}

void KeyDecoder::expire(std::int64_t nowMs) {
  if (nowMs - pendingSinceMs_ < options_.escapeTimeoutMs) return;
  dropping_ = Tail::None;
  if (!pending_.empty()) decodePending(true);
}

std::optional<Key> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pending_.empty() && dropping_ == Tail::None) return std::nullopt;
  return pendingSinceMs_ + options_.escapeTimeoutMs;
}

void KeyDecoder::decodePending(bool timedOut) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    if (dropping_ != Tail::None && dropTailByte(static_cast<unsigned char>(pending_[pos]))) {
      ++pos;
      continue;
    }
    Step step = decodeFront(std::string_view(pending_).substr(pos), timedOut);
    if (step.used == 0) break;
    if (step.key) keys_.push_back(*step.key);
    dropping_ = step.tail;
    pos += step.used;
  }
  pending_.erase(0, pos);
}

bool KeyDecoder::dropTailByte(unsigned char b) {
  Tail next = Tail::None;
  if (dropping_ == Tail::Ss3Params) {
    if ((b >= '0' && b <= '9') || b == ';') next = Tail::Ss3Params;
  } else if (dropping_ == Tail::CsiParams && isCsiParam(b)) {
    next = Tail::CsiParams;
  } else if (isCsiIntermediate(b)) {
    next = Tail::CsiIntermediates;
  }
  dropping_ = next;
  // The final byte goes with the tail; any other byte is a key again.
  return next != Tail::None || isCsiFinal(b);
}

KeyDecoder::Step KeyDecoder::decodeFront(std::string_view s, bool timedOut) const {
  if (auto hit = matchTable(s, timedOut)) return *hit;
  unsigned char b = byteAt(s, 0);
  if (b == kEsc) return decodeEscape(s, timedOut);
  if (b >= 0x80 && options_.utf8) return decodeUtf8(s, timedOut);
  return {1, plainByte(b, options_.utf8)};
}

// The longest table entry at the front of `s`; or "wait" while `s` could
// still grow into a longer entry; or nothing, for the common forms to try.
std::optional<KeyDecoder::Step> KeyDecoder::matchTable(std::string_view s, bool timedOut) const {
  const KeySequence* best = nullptr;
  bool couldGrow = false;
  for (const KeySequence& seq : options_.sequences) {
    std::string_view b = seq.bytes;
    if (s.size() >= b.size()) {
      if (s.substr(0, b.size()) == b && (!best || b.size() > best->bytes.size())) best = &seq;
    } else if (b.substr(0, s.size()) == s) {
      couldGrow = true;
    }
  }
  if (couldGrow && !timedOut) return Step{0, std::nullopt};
  if (best) return Step{best->bytes.size(), best->key};
  return std::nullopt;
}

KeyDecoder::Step KeyDecoder::decodeEscape(std::string_view s, bool timedOut) const {
  const std::size_t n = s.size();
  if (n == 1) return timedOut ? Step{1, Key::character(keys::Esc)} : Step{};
  unsigned char b1 = byteAt(s, 1);

  if (b1 == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (n >= 3 && byteAt(s, 2) == '[') {
      if (n == 3) return timedOut ? Step{3, std::nullopt} : Step{};
      unsigned char c = byteAt(s, 3);
      if (c >= 'A' && c <= 'E')
        return {4, Key::scan(static_cast<std::uint8_t>(pc::F1 + (c - 'A')))};
      return isCsiFinal(c) ? Step{4, std::nullopt} : Step{3, std::nullopt};
    }
    std::size_t j = 2;
    while (j < n && isCsiParam(byteAt(s, j))) ++j;
    const std::size_t params = j;
    while (j < n && isCsiIntermediate(byteAt(s, j))) ++j;
    if (j >= kMaxSequence)
      return {j, std::nullopt, j > params ? Tail::CsiIntermediates : Tail::CsiParams};
    if (j >= n) return timedOut ? Step{n, std::nullopt} : Step{};
    unsigned char c = byteAt(s, j);
    // A byte that cannot belong to the sequence ends it and stays a key of its own.
    if (!isCsiFinal(c)) return {j, std::nullopt};
    return {j + 1, csiKey(s.substr(2, j - 2), c)};
  }

  if (b1 == 'O') {
    std::size_t j = 2;
    while (j < n && ((byteAt(s, j) >= '0' && byteAt(s, j) <= '9') || byteAt(s, j) == ';')) ++j;
    if (j >= kMaxSequence) return {j, std::nullopt, Tail::Ss3Params};
    if (j >= n) {
      if (!timedOut) return {};
      return n == 2 ? Step{1, Key::character(keys::Esc)} : Step{n, std::nullopt};
    }
    unsigned char c = byteAt(s, j);
    if (isCsiFinal(c)) return {j + 1, ss3Key(c)};
    return j == 2 ? Step{1, Key::character(keys::Esc)} : Step{j, std::nullopt};
  }

  // Alt-H is the one Alt key the programs know. Esc followed quickly by any
  // other byte is Esc, and that byte a key of its own: a user who types Esc
  // and then a letter means both.
  if (b1 == 'h' || b1 == 'H') return {2, Key::scan(scancodes::AltH)};
  return {1, Key::character(keys::Esc)};
}

KeyDecoder::Step KeyDecoder::decodeUtf8(std::string_view s, bool timedOut) const {
  unsigned char lead = byteAt(s, 0);
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, c = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, c = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {1, std::nullopt};  // a stray continuation byte or no lead byte at all
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return timedOut ? Step{s.size(), std::nullopt} : Step{};
    unsigned char b = byteAt(s, k);
    bool fits = k == 1 ? (b >= low && b <= high) : isContinuation(b);
    if (!fits) return {k, std::nullopt};
    c = (c << 6) | (b & 0x3f);
  }
  return {length, fromCodePoint(c)};
}

}  // namespace quillory
