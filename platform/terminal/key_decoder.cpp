// Decoding terminal bytes into PC keys: the terminal's table first, then the
// common CSI (ESC [) and SS3 (ESC O) forms with their modifiers, the Alt
// keys, UTF-8 and plain bytes; pasted text between the paste brackets.
#include "platform/terminal/key_decoder.h"

#include <charconv>
#include <span>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace quillory {
namespace {

constexpr unsigned char EscByte = 0x1b;
// Longer than any key sequence a terminal sends; a sequence that runs on
// past this is noise and is dropped to its end.
constexpr std::size_t MaxSequence = 32;

unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

constexpr Key NulKey = Key::character(keys::Nul);
constexpr std::string_view PasteStartBytes = "\x1b[200~";
constexpr std::string_view PasteEndBytes = "\x1b[201~";

// A character as typed: its code page 437 code, or NUL when code page 437
// lacks it or holds it among the control codes (a typed ♪ must not be
// Enter, nor ← Esc).
Key fromCodePoint(char32_t c) {
  auto code = cp437::fromUnicode(c);
  if (!code || *code < 32) return NulKey;
  return Key::character(*code);
}

Key plainByte(unsigned char b, bool utf8) {
  if (b == 8 || b == 127) return Key::character(keys::Backspace);
  if (b < 0x80) return Key::character(b);
  if (utf8) return NulKey;  // a byte that begins no UTF-8 character
  return fromCodePoint(b);  // ISO 8859-1 bytes are their own code points
}

bool isCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) ||
         (c >= 0x1dc0 && c <= 0x1dff) || (c >= 0x20d0 && c <= 0x20ff) ||
         (c >= 0xfe20 && c <= 0xfe2f);
}

// The letters of code page 437 that are a letter and one accent.
struct Accented {
  char letter;
  char32_t mark;
  std::uint8_t code;
};

constexpr char32_t Grave = 0x300, Acute = 0x301, Circumflex = 0x302, Tilde = 0x303,
                   Diaeresis = 0x308, Ring = 0x30a, Cedilla = 0x327;

constexpr Accented AccentedLetters[] = {
    {'C', Cedilla, 128},    {'u', Diaeresis, 129},  {'e', Acute, 130},     {'a', Circumflex, 131},
    {'a', Diaeresis, 132},  {'a', Grave, 133},      {'a', Ring, 134},      {'c', Cedilla, 135},
    {'e', Circumflex, 136}, {'e', Diaeresis, 137},  {'e', Grave, 138},     {'i', Diaeresis, 139},
    {'i', Circumflex, 140}, {'i', Grave, 141},      {'A', Diaeresis, 142}, {'A', Ring, 143},
    {'E', Acute, 144},      {'o', Circumflex, 147}, {'o', Diaeresis, 148}, {'o', Grave, 149},
    {'u', Circumflex, 150}, {'u', Grave, 151},      {'y', Diaeresis, 152}, {'O', Diaeresis, 153},
    {'U', Diaeresis, 154},  {'a', Acute, 160},      {'i', Acute, 161},     {'o', Acute, 162},
    {'u', Acute, 163},      {'n', Tilde, 164},      {'N', Tilde, 165},
};

std::optional<std::uint8_t> accented(Key letter, char32_t mark) {
  for (const Accented& a : AccentedLetters)
    if (letter.is(static_cast<std::uint8_t>(a.letter)) && a.mark == mark) return a.code;
  return std::nullopt;
}

bool takesAnAccent(Key k) {
  for (const Accented& a : AccentedLetters)
    if (k.is(static_cast<std::uint8_t>(a.letter))) return true;
  return false;
}

// Whether `s`, the bytes after a letter, is the start of a combining
// accent not come in whole yet (the accent belongs to the letter).
bool startsAnAccent(std::string_view s) {
  if (s.empty() || s.size() > 2) return false;
  const unsigned char lead = byteAt(s, 0);
  if (s.size() == 1)
    return lead == 0xcc || lead == 0xcd || lead == 0xe1 || lead == 0xe2 || lead == 0xef;
  const unsigned char next = byteAt(s, 1);
  return (lead == 0xe1 && (next == 0xaa || next == 0xab || next == 0xb7)) ||
         (lead == 0xe2 && next == 0x83) || (lead == 0xef && next == 0xb8);
}

// The modifiers a sequence carries, as xterm counts them: its parameter is
// 1 + the sum of these (Meta, 8, counts as Alt).
enum Modifier : unsigned { Shift = 1, Alt = 2, Ctrl = 4, Meta = 8 };

unsigned modifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const unsigned bits = static_cast<unsigned>(parameter - 1);
  return (bits & Shift) | ((bits & (Alt | Meta)) ? Alt : 0u) | (bits & Ctrl);
}

// A key with the PC's codes for it alone and with Shift, Ctrl or Alt. With
// several modifiers Alt wins over Ctrl and Ctrl over Shift, as on the PC.
struct PcKey {
  std::uint8_t plain, shift, ctrl, alt;
};

Key withModifiers(const PcKey& k, unsigned modifiers) {
  if (modifiers & Alt) return Key::scan(k.alt);
  if (modifiers & Ctrl) return Key::scan(k.ctrl);
  if (modifiers & Shift) return Key::scan(k.shift);
  return Key::scan(k.plain);
}

namespace sc = scancodes;

// Shift with the cursor and editing keys is the plain key, as on the PC.
constexpr PcKey UpKey{sc::Up, sc::Up, sc::CtrlUp, sc::AltUp};
constexpr PcKey DownKey{sc::Down, sc::Down, sc::CtrlDown, sc::AltDown};
constexpr PcKey LeftKey{sc::Left, sc::Left, sc::CtrlLeft, sc::AltLeft};
constexpr PcKey RightKey{sc::Right, sc::Right, sc::CtrlRight, sc::AltRight};
constexpr PcKey HomeKey{sc::Home, sc::Home, sc::CtrlHome, sc::AltHome};
constexpr PcKey EndKey{sc::End, sc::End, sc::CtrlEnd, sc::AltEnd};
constexpr PcKey PgUpKey{sc::PgUp, sc::PgUp, sc::CtrlPgUp, sc::AltPgUp};
constexpr PcKey PgDnKey{sc::PgDn, sc::PgDn, sc::CtrlPgDn, sc::AltPgDn};
constexpr PcKey InsKey{sc::Ins, sc::Ins, sc::CtrlIns, sc::AltIns};
constexpr PcKey DelKey{sc::Del, sc::Del, sc::CtrlDel, sc::AltDel};
constexpr PcKey F1Key{sc::F1, sc::ShiftF1, sc::CtrlF1, sc::AltF1};
constexpr PcKey F2Key{sc::F2, sc::ShiftF2, sc::CtrlF2, sc::AltF2};
constexpr PcKey F3Key{sc::F3, sc::ShiftF3, sc::CtrlF3, sc::AltF3};
constexpr PcKey F4Key{sc::F4, sc::ShiftF4, sc::CtrlF4, sc::AltF4};
constexpr PcKey F5Key{sc::F5, sc::ShiftF5, sc::CtrlF5, sc::AltF5};
constexpr PcKey F6Key{sc::F6, sc::ShiftF6, sc::CtrlF6, sc::AltF6};
constexpr PcKey F7Key{sc::F7, sc::ShiftF7, sc::CtrlF7, sc::AltF7};
constexpr PcKey F8Key{sc::F8, sc::ShiftF8, sc::CtrlF8, sc::AltF8};
constexpr PcKey F9Key{sc::F9, sc::ShiftF9, sc::CtrlF9, sc::AltF9};
constexpr PcKey F10Key{sc::F10, sc::ShiftF10, sc::CtrlF10, sc::AltF10};
constexpr PcKey F11Key{sc::F11, sc::ShiftF11, sc::CtrlF11, sc::AltF11};
constexpr PcKey F12Key{sc::F12, sc::ShiftF12, sc::CtrlF12, sc::AltF12};

struct FinalKey {
  unsigned char final;
  PcKey key;
  unsigned modifiers;  // what the final byte itself says
};

// Cursor and function keys that end in a letter, in CSI or SS3 form, their
// modifiers in the last parameter (ESC [ 1 ; 5 C, ESC O 5 C). rxvt gives
// Shift with an arrow as ESC [ a to d.
constexpr FinalKey CsiLetterKeys[] = {
    {'A', UpKey, 0},        {'B', DownKey, 0},     {'C', RightKey, 0},  {'D', LeftKey, 0},
    {'H', HomeKey, 0},      {'F', EndKey, 0},      {'P', F1Key, 0},     {'Q', F2Key, 0},
    {'R', F3Key, 0},        {'S', F4Key, 0},       {'a', UpKey, Shift}, {'b', DownKey, Shift},
    {'c', RightKey, Shift}, {'d', LeftKey, Shift},
};

// rxvt gives Ctrl with an arrow as ESC O a to d.
constexpr FinalKey Ss3LetterKeys[] = {
    {'A', UpKey, 0},       {'B', DownKey, 0},    {'C', RightKey, 0}, {'D', LeftKey, 0},
    {'H', HomeKey, 0},     {'F', EndKey, 0},     {'P', F1Key, 0},    {'Q', F2Key, 0},
    {'R', F3Key, 0},       {'S', F4Key, 0},      {'a', UpKey, Ctrl}, {'b', DownKey, Ctrl},
    {'c', RightKey, Ctrl}, {'d', LeftKey, Ctrl},
};

struct NumberKey {
  int number;
  PcKey key;
  unsigned modifiers;  // what the number itself says
};

// ESC [ N ~ in its VT220 and rxvt numbering, the modifiers in a second
// parameter (ESC [ 3 ; 5 ~). rxvt and the Linux console number Shift with
// F3 to F10 on from 25 (their Shift-F1 and Shift-F2 are F11 and F12).
constexpr NumberKey TildeKeys[] = {
    {1, HomeKey, 0},    {7, HomeKey, 0},    {4, EndKey, 0},     {8, EndKey, 0},
    {2, InsKey, 0},     {3, DelKey, 0},     {5, PgUpKey, 0},    {6, PgDnKey, 0},
    {11, F1Key, 0},     {12, F2Key, 0},     {13, F3Key, 0},     {14, F4Key, 0},
    {15, F5Key, 0},     {17, F6Key, 0},     {18, F7Key, 0},     {19, F8Key, 0},
    {20, F9Key, 0},     {21, F10Key, 0},    {23, F11Key, 0},    {24, F12Key, 0},
    {25, F3Key, Shift}, {26, F4Key, Shift}, {28, F5Key, Shift}, {29, F6Key, Shift},
    {31, F7Key, Shift}, {32, F8Key, Shift}, {33, F9Key, Shift}, {34, F10Key, Shift},
};

// rxvt ends ESC [ N with $ for Shift, ^ for Ctrl and @ for both.
unsigned tildeFinalModifiers(unsigned char final) {
  switch (final) {
    case '$':
      return Shift;
    case '^':
      return Ctrl;
    case '@':
      return Shift | Ctrl;
    default:
      return 0;
  }
}

bool isTildeFinal(unsigned char final) {
  return final == '~' || final == '$' || final == '^' || final == '@';
}

std::optional<Key> letterKey(std::span<const FinalKey> table, unsigned char final,
                             unsigned modifiers) {
  for (const FinalKey& k : table)
    if (k.final == final) return withModifiers(k.key, modifiers | k.modifiers);
  return std::nullopt;
}

std::optional<Key> tildeKey(int n, unsigned modifiers) {
  for (const NumberKey& k : TildeKeys)
    if (k.number == n) return withModifiers(k.key, modifiers | k.modifiers);
  return std::nullopt;
}

// The numbers of a parameter string such as "1;5" (an empty one counts as
// 0, sub-parameters after ":" are left out); the first three are kept.
struct Parameters {
  int values[3] = {0, 0, 0};
  int count = 0;
  bool tooLarge = false;

  // Where the cursor and function keys that end in a letter carry their
  // modifiers: the second parameter (ESC [ 1 ; 5 F), or the only one in the
  // older form (ESC O 5 F).
  int letterModifiers() const { return count >= 2 ? values[1] : values[0]; }
};

Parameters parseParameters(std::string_view s) {
  Parameters p;
  if (s.empty()) return p;
  p.count = 1;
  bool sub = false;
  for (char c : s) {
    if (c == ';') {
      ++p.count, sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && p.count <= 3) {
      int& v = p.values[p.count - 1];
      v = v * 10 + (c - '0');
      if (v > 1000) p.tooLarge = true, v = 1000;
    }
  }
  return p;
}

std::optional<Key> csiKey(std::string_view params, unsigned char final) {
  // A private marker (ESC [ ? ... or ESC [ > ...) is a report, not a key.
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;
  const Parameters p = parseParameters(params);
  if (p.tooLarge) return std::nullopt;
  if (isTildeFinal(final)) {
    unsigned modifiers = tildeFinalModifiers(final);
    if (p.count >= 2) modifiers |= modifiersOf(p.values[1]);
    return tildeKey(p.values[0], modifiers);
  }
  if (final == 'Z') return Key::scan(scancodes::ShiftTab);
  return letterKey(CsiLetterKeys, final, modifiersOf(p.letterModifiers()));
}

std::optional<Key> ss3Key(std::string_view params, unsigned char final) {
  if (final == 'M') return Key::character(keys::Enter);  // Enter on the keypad
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>('0' + (final - 'p')));
  const Parameters p = parseParameters(params);
  if (p.tooLarge) return std::nullopt;
  return letterKey(Ss3LetterKeys, final, modifiersOf(p.letterModifiers()));
}

// Esc followed by a letter or digit: that Alt key.
std::optional<Key> altKey(unsigned char b) {
  if (auto code = scancodes::altKeyOf(static_cast<char>(b))) return Key::scan(*code);
  return std::nullopt;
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
}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(std::move(options)) {
  std::erase_if(options_.sequences, [](const KeySequence& s) { return s.bytes.empty(); });
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  arrival_ = ++arrivals_;
  pending_.append(bytes);
  pendingSinceMs_ = nowMs;
  decodePending(false);
}

void KeyDecoder::expire(std::int64_t nowMs) {
  const auto due = deadline();
  if (!due || nowMs < *due) return;
  arrival_ = ++arrivals_;
  dropping_ = Tail::None;
  if (!pending_.empty()) decodePending(true);
  if (pasting_) {
    // A paste whose closing bracket never came ends here, so that keys
    // typed later are keys again.
    pasting_ = false;
    composable_ = false;
  }
}

std::optional<Key> KeyDecoder::take() {
  if (auto k = takeInput()) return k->key;
  return std::nullopt;
}

bool KeyDecoder::hasKey() const {
  // A letter whose accent is coming in waits for it.
  return !keys_.empty() && !(keys_.size() == 1 && composable_ && startsAnAccent(pending_));
}

std::optional<KeyInput> KeyDecoder::takeInput() {
  if (!hasKey()) return std::nullopt;
  KeyInput k = keys_.front();
  keys_.pop_front();
  // An accent that comes after its letter was taken stands alone.
  if (keys_.empty()) composable_ = false;
  return k;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
  if (pasting_) return pendingSinceMs_ + options_.pasteTimeoutMs;
  if (pending_.empty() && dropping_ == Tail::None) return std::nullopt;
  return pendingSinceMs_ + options_.escapeTimeoutMs;
}

KeyDecoder::Backlog KeyDecoder::backlog() const {
  Backlog b;
  for (const KeyInput& k : keys_)
    if (!k.pasted && k.key != NulKey) b.keys.push_back(k.key);
  if (pasting_) {
    b.bytes = std::string(PasteStartBytes) + pending_;
    return b;
  }
  b.bytes = pending_;
  // A tail is dropped only with nothing pending after it. The bytes given
  // make a sequence just long enough to be dropped the same way.
  const std::size_t fill = MaxSequence - 2;
  switch (dropping_) {
    case Tail::CsiParams:
      b.bytes = "\x1b[" + std::string(fill, '0');
      break;
    case Tail::CsiIntermediates:
      b.bytes = "\x1b[" + std::string(fill, ' ');
      break;
    case Tail::Ss3Params:
      b.bytes = "\x1bO" + std::string(fill, '0');
      break;
    case Tail::None:
      break;
  }
  return b;
}

void KeyDecoder::resume(const Backlog& backlog, std::int64_t nowMs) {
  const std::uint32_t arrival = ++arrivals_;
  std::vector<KeyInput> keys;
  for (const Key& k : backlog.keys) keys.push_back(KeyInput{k, false, arrival});
  keys_.insert(keys_.begin(), keys.begin(), keys.end());
  feed(backlog.bytes, nowMs);
}

void KeyDecoder::decodePending(bool timedOut) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    if (!pasting_ && dropping_ != Tail::None && dropTailByte(byteAt(rest, 0))) {
      ++pos;
      continue;
    }
    const Step step = pasting_ ? decodePasted(rest, timedOut) : decodeFront(rest, timedOut);
    if (step.used == 0) break;
    apply(step);
    pos += step.used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::apply(const Step& step) {
  dropping_ = step.tail;
  if (step.bracket == Bracket::PasteStart) {
    pasting_ = true;
    pasteArrival_ = ++arrivals_;
  } else if (step.bracket == Bracket::PasteEnd) {
    pasting_ = false;
    // What the same read brings after the paste is typed, an arrival of its own.
    arrival_ = ++arrivals_;
  }
  if (step.mark) {
    compose(step.mark);
  } else if (step.key) {
    push(*step.key);
  } else {
    composable_ = false;  // a sequence dropped stands between
  }
}

void KeyDecoder::push(Key k) {
  keys_.push_back(KeyInput{k, pasting_, pasting_ ? pasteArrival_ : arrival_});
  composable_ = takesAnAccent(k);
}

void KeyDecoder::compose(char32_t mark) {
  if (composable_ && !keys_.empty()) {
    if (auto code = accented(keys_.back().key, mark)) {
      keys_.back().key = Key::character(*code);
      composable_ = false;
      return;
    }
  }
  push(NulKey);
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
  if (b == EscByte) return decodeEscape(s, timedOut);
  if (b >= 0x80 && options_.utf8) return decodeUtf8(s, timedOut);
  return {1, plainByte(b, options_.utf8)};
}

// Pasted text: characters and line breaks (CR, LF or CR LF, each one Enter)
// up to the closing bracket; a control byte or a byte that is no character
// is NUL. A paste waits for its closing bracket far longer than a key for
// its next byte, and a letter at the end of what came so far waits for the
// bytes after it, which may be an accent for it. Only when the paste's own
// time-out runs out is what came taken as it stands (a bracket cut short is
// dropped).
KeyDecoder::Step KeyDecoder::decodePasted(std::string_view s, bool timedOut) const {
  const unsigned char b = byteAt(s, 0);
  if (b == EscByte) {
    if (s.starts_with(PasteEndBytes))
      return {PasteEndBytes.size(), std::nullopt, Tail::None, Bracket::PasteEnd};
    // An opening bracket inside a paste changes nothing.
    if (s.starts_with(PasteStartBytes)) return {PasteStartBytes.size(), std::nullopt};
    if (PasteEndBytes.starts_with(s) || PasteStartBytes.starts_with(s))
      return timedOut ? Step{s.size(), std::nullopt} : Step{};
    return {1, NulKey};
  }
  if (b == '\r' || b == '\n') {
    if (b == '\r' && s.size() == 1 && !timedOut) return {};
    const bool crlf = b == '\r' && s.size() > 1 && byteAt(s, 1) == '\n';
    return {crlf ? 2u : 1u, Key::character(keys::Enter)};
  }
  Step step;
  if (b < 0x20 || b == 0x7f)
    step = {1, NulKey};
  else if (b >= 0x80 && options_.utf8)
    step = decodeUtf8(s, timedOut);
  else
    step = {1, b < 0x80 ? Key::character(b) : fromCodePoint(b)};
  if (!timedOut && step.key && takesAnAccent(*step.key)) {
    const std::string_view after = s.substr(step.used);
    if (after.empty() || (options_.utf8 && startsAnAccent(after))) return {};
  }
  return step;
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
        return {4, Key::scan(static_cast<std::uint8_t>(scancodes::F1 + (c - 'A')))};
      return isCsiFinal(c) ? Step{4, std::nullopt} : Step{3, std::nullopt};
    }
    std::size_t j = 2;
    bool digitsOnly = true;
    for (; j < n && isCsiParam(byteAt(s, j)); ++j)
      digitsOnly = digitsOnly && byteAt(s, j) >= '0' && byteAt(s, j) <= '9';
    const std::size_t params = j;
    // Parameters longer than any key are dropped whatever follows them, so
    // that the same bytes give the same keys however the reads split them.
    if (params >= MaxSequence) return {params, std::nullopt, Tail::CsiParams};
    // rxvt's Shift form ESC [ N $ ends in what is otherwise an intermediate byte.
    if (j < n && byteAt(s, j) == '$' && j > 2 && digitsOnly)
      return {j + 1, csiKey(s.substr(2, j - 2), '$')};
    while (j < n && isCsiIntermediate(byteAt(s, j))) ++j;
    if (j >= MaxSequence)
      return {j, std::nullopt, j > params ? Tail::CsiIntermediates : Tail::CsiParams};
    if (j >= n) return timedOut ? Step{n, std::nullopt} : Step{};
    unsigned char c = byteAt(s, j);
    // A byte that cannot belong to the sequence ends it and stays a key of its own.
    if (!isCsiFinal(c)) return {j, std::nullopt};
    if (s.substr(0, j + 1) == PasteStartBytes)
      return {j + 1, std::nullopt, Tail::None, Bracket::PasteStart};
    return {j + 1, csiKey(s.substr(2, j - 2), c)};
  }

  if (b1 == 'O') {
    std::size_t j = 2;
    while (j < n && ((byteAt(s, j) >= '0' && byteAt(s, j) <= '9') || byteAt(s, j) == ';')) ++j;
    if (j >= MaxSequence) return {j, std::nullopt, Tail::Ss3Params};
    // ESC O that goes no further is Alt-O.
    if (j >= n) {
      if (!timedOut) return {};
      return n == 2 ? Step{2, altKey('O')} : Step{n, std::nullopt};
    }
    unsigned char c = byteAt(s, j);
    if (isCsiFinal(c)) return {j + 1, ss3Key(s.substr(2, j - 2), c)};
    return j == 2 ? Step{2, altKey('O')} : Step{j, std::nullopt};
  }

  // Esc followed within the time-out by a letter or digit is that Alt key
  // (a terminal sends Alt-H as ESC h). Followed by any other byte it is Esc,
  // and that byte a key of its own.
  if (auto alt = altKey(b1)) return {2, alt};
  return {1, Key::character(keys::Esc)};
}

KeyDecoder::Step KeyDecoder::decodeUtf8(std::string_view s, bool timedOut) const {
  const utf8::Decoded d = utf8::decode(s);
  if (d.cutShort) return timedOut ? Step{s.size(), NulKey} : Step{};
  // A byte that starts no character, or a sequence broken off, is one NUL.
  if (!d.ok()) return {d.broken, NulKey};
  if (isCombiningMark(d.c)) return {d.length, std::nullopt, Tail::None, Bracket::None, d.c};
  return {d.length, fromCodePoint(d.c)};
}

std::int64_t escapeTimeoutOf(const char* escdelay) {
  constexpr std::int64_t Longest = 60'000;
  if (!escdelay || !*escdelay) return KeyDecoder::DefaultEscapeTimeoutMs;
  const std::string_view text(escdelay);
  std::int64_t ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > Longest)
    return KeyDecoder::DefaultEscapeTimeoutMs;
  return ms;
}

}  // namespace quillory
