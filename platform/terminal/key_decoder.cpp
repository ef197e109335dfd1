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

constexpr unsigned char kEsc = 0x1b;
// Longer than any key sequence a terminal sends; a sequence that runs on
// past this is noise and is dropped to its end.
constexpr std::size_t kMaxSequence = 32;

unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

constexpr Key kNul = Key::character(keys::Nul);
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// A character as typed: its code page 437 code, or NUL when code page 437
// lacks it or holds it among the control codes (a typed ♪ must not be
// Enter, nor ← Esc).
Key fromCodePoint(char32_t c) {
  auto code = cp437::fromUnicode(c);
  if (!code || *code < 32) return kNul;
  return Key::character(*code);
}

Key plainByte(unsigned char b, bool utf8) {
  if (b == 8 || b == 127) return Key::character(keys::Backspace);
  if (b < 0x80) return Key::character(b);
  if (utf8) return kNul;    // a byte that begins no UTF-8 character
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

constexpr char32_t kGrave = 0x300, kAcute = 0x301, kCircumflex = 0x302, kTilde = 0x303,
                   kDiaeresis = 0x308, kRing = 0x30a, kCedilla = 0x327;

constexpr Accented kAccented[] = {
    {'C', kCedilla, 128},    {'u', kDiaeresis, 129}, {'e', kAcute, 130},
    {'a', kCircumflex, 131}, {'a', kDiaeresis, 132}, {'a', kGrave, 133},
    {'a', kRing, 134},       {'c', kCedilla, 135},   {'e', kCircumflex, 136},
    {'e', kDiaeresis, 137},  {'e', kGrave, 138},     {'i', kDiaeresis, 139},
    {'i', kCircumflex, 140}, {'i', kGrave, 141},     {'A', kDiaeresis, 142},
    {'A', kRing, 143},       {'E', kAcute, 144},     {'o', kCircumflex, 147},
    {'o', kDiaeresis, 148},  {'o', kGrave, 149},     {'u', kCircumflex, 150},
    {'u', kGrave, 151},      {'y', kDiaeresis, 152}, {'O', kDiaeresis, 153},
    {'U', kDiaeresis, 154},  {'a', kAcute, 160},     {'i', kAcute, 161},
    {'o', kAcute, 162},      {'u', kAcute, 163},     {'n', kTilde, 164},
    {'N', kTilde, 165},
};

std::optional<std::uint8_t> accented(Key letter, char32_t mark) {
  for (const Accented& a : kAccented)
    if (letter.is(static_cast<std::uint8_t>(a.letter)) && a.mark == mark) return a.code;
  return std::nullopt;
}

bool takesAnAccent(Key k) {
  for (const Accented& a : kAccented)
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
enum Modifier : unsigned { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

unsigned modifiersOf(int parameter) {
  if (parameter < 2) return 0;
  const unsigned bits = static_cast<unsigned>(parameter - 1);
  return (bits & kShift) | ((bits & (kAlt | kMeta)) ? kAlt : 0u) | (bits & kCtrl);
}

// A key with the PC's codes for it alone and with Shift, Ctrl or Alt. With
// several modifiers Alt wins over Ctrl and Ctrl over Shift, as on the PC.
struct PcKey {
  std::uint8_t plain, shift, ctrl, alt;
};

Key withModifiers(const PcKey& k, unsigned modifiers) {
  if (modifiers & kAlt) return Key::scan(k.alt);
  if (modifiers & kCtrl) return Key::scan(k.ctrl);
  if (modifiers & kShift) return Key::scan(k.shift);
  return Key::scan(k.plain);
}

namespace sc = scancodes;

// Shift with the cursor and editing keys is the plain key, as on the PC.
constexpr PcKey kUp{sc::Up, sc::Up, sc::CtrlUp, sc::AltUp};
constexpr PcKey kDown{sc::Down, sc::Down, sc::CtrlDown, sc::AltDown};
constexpr PcKey kLeft{sc::Left, sc::Left, sc::CtrlLeft, sc::AltLeft};
constexpr PcKey kRight{sc::Right, sc::Right, sc::CtrlRight, sc::AltRight};
constexpr PcKey kHome{sc::Home, sc::Home, sc::CtrlHome, sc::AltHome};
constexpr PcKey kEnd{sc::End, sc::End, sc::CtrlEnd, sc::AltEnd};
constexpr PcKey kPgUp{sc::PgUp, sc::PgUp, sc::CtrlPgUp, sc::AltPgUp};
constexpr PcKey kPgDn{sc::PgDn, sc::PgDn, sc::CtrlPgDn, sc::AltPgDn};
constexpr PcKey kIns{sc::Ins, sc::Ins, sc::CtrlIns, sc::AltIns};
constexpr PcKey kDel{sc::Del, sc::Del, sc::CtrlDel, sc::AltDel};
constexpr PcKey kF1{sc::F1, sc::ShiftF1, sc::CtrlF1, sc::AltF1};
constexpr PcKey kF2{sc::F2, sc::ShiftF2, sc::CtrlF2, sc::AltF2};
constexpr PcKey kF3{sc::F3, sc::ShiftF3, sc::CtrlF3, sc::AltF3};
constexpr PcKey kF4{sc::F4, sc::ShiftF4, sc::CtrlF4, sc::AltF4};
constexpr PcKey kF5{sc::F5, sc::ShiftF5, sc::CtrlF5, sc::AltF5};
constexpr PcKey kF6{sc::F6, sc::ShiftF6, sc::CtrlF6, sc::AltF6};
constexpr PcKey kF7{sc::F7, sc::ShiftF7, sc::CtrlF7, sc::AltF7};
constexpr PcKey kF8{sc::F8, sc::ShiftF8, sc::CtrlF8, sc::AltF8};
constexpr PcKey kF9{sc::F9, sc::ShiftF9, sc::CtrlF9, sc::AltF9};
constexpr PcKey kF10{sc::F10, sc::ShiftF10, sc::CtrlF10, sc::AltF10};
constexpr PcKey kF11{sc::F11, sc::ShiftF11, sc::CtrlF11, sc::AltF11};
constexpr PcKey kF12{sc::F12, sc::ShiftF12, sc::CtrlF12, sc::AltF12};

struct FinalKey {
  unsigned char final;
  PcKey key;
  unsigned modifiers;  // what the final byte itself says
};

// Cursor and function keys that end in a letter, in CSI or SS3 form, their
// modifiers in the last parameter (ESC [ 1 ; 5 C, ESC O 5 C). rxvt gives
// Shift with an arrow as ESC [ a to d.
constexpr FinalKey kCsiLetterKeys[] = {
    {'A', kUp, 0},         {'B', kDown, 0},      {'C', kRight, 0},   {'D', kLeft, 0},
    {'H', kHome, 0},       {'F', kEnd, 0},       {'P', kF1, 0},      {'Q', kF2, 0},
    {'R', kF3, 0},         {'S', kF4, 0},        {'a', kUp, kShift}, {'b', kDown, kShift},
    {'c', kRight, kShift}, {'d', kLeft, kShift},
};

// rxvt gives Ctrl with an arrow as ESC O a to d.
constexpr FinalKey kSs3LetterKeys[] = {
    {'A', kUp, 0},        {'B', kDown, 0},     {'C', kRight, 0},  {'D', kLeft, 0},
    {'H', kHome, 0},      {'F', kEnd, 0},      {'P', kF1, 0},     {'Q', kF2, 0},
    {'R', kF3, 0},        {'S', kF4, 0},       {'a', kUp, kCtrl}, {'b', kDown, kCtrl},
    {'c', kRight, kCtrl}, {'d', kLeft, kCtrl},
};

struct NumberKey {
  int number;
  PcKey key;
  unsigned modifiers;  // what the number itself says
};

// ESC [ N ~ in its VT220 and rxvt numbering, the modifiers in a second
// parameter (ESC [ 3 ; 5 ~). rxvt and the Linux console number Shift with
// F3 to F10 on from 25 (their Shift-F1 and Shift-F2 are F11 and F12).
constexpr NumberKey kTildeKeys[] = {
    {1, kHome, 0},     {7, kHome, 0},     {4, kEnd, 0},       {8, kEnd, 0},      {2, kIns, 0},
    {3, kDel, 0},      {5, kPgUp, 0},     {6, kPgDn, 0},      {11, kF1, 0},      {12, kF2, 0},
    {13, kF3, 0},      {14, kF4, 0},      {15, kF5, 0},       {17, kF6, 0},      {18, kF7, 0},
    {19, kF8, 0},      {20, kF9, 0},      {21, kF10, 0},      {23, kF11, 0},     {24, kF12, 0},
    {25, kF3, kShift}, {26, kF4, kShift}, {28, kF5, kShift},  {29, kF6, kShift}, {31, kF7, kShift},
    {32, kF8, kShift}, {33, kF9, kShift}, {34, kF10, kShift},
};

// rxvt ends ESC [ N with $ for Shift, ^ for Ctrl and @ for both.
unsigned tildeFinalModifiers(unsigned char final) {
  switch (final) {
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return kShift | kCtrl;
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
  for (const NumberKey& k : kTildeKeys)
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
  return letterKey(kCsiLetterKeys, final, modifiersOf(p.letterModifiers()));
}

std::optional<Key> ss3Key(std::string_view params, unsigned char final) {
  if (final == 'M') return Key::character(keys::Enter);  // Enter on the keypad
  if (final >= 'p' && final <= 'y')
    return Key::character(static_cast<std::uint8_t>('0' + (final - 'p')));
  const Parameters p = parseParameters(params);
  if (p.tooLarge) return std::nullopt;
  return letterKey(kSs3LetterKeys, final, modifiersOf(p.letterModifiers()));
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
    if (!k.pasted && k.key != kNul) b.keys.push_back(k.key);
  if (pasting_) {
    b.bytes = std::string(kPasteStart) + pending_;
    return b;
  }
  b.bytes = pending_;
  // A tail is dropped only with nothing pending after it. The bytes given
  // make a sequence just long enough to be dropped the same way.
  const std::size_t fill = kMaxSequence - 2;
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
  push(kNul);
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

// Pasted text: characters and line breaks (CR, LF or CR LF, each one Enter)
// up to the closing bracket; a control byte or a byte that is no character
// is NUL. A paste waits for its closing bracket far longer than a key for
// its next byte, and a letter at the end of what came so far waits for the
// bytes after it, which may be an accent for it. Only when the paste's own
// time-out runs out is what came taken as it stands (a bracket cut short is
// dropped).
KeyDecoder::Step KeyDecoder::decodePasted(std::string_view s, bool timedOut) const {
  const unsigned char b = byteAt(s, 0);
  if (b == kEsc) {
    if (s.starts_with(kPasteEnd))
      return {kPasteEnd.size(), std::nullopt, Tail::None, Bracket::PasteEnd};
    // An opening bracket inside a paste changes nothing.
    if (s.starts_with(kPasteStart)) return {kPasteStart.size(), std::nullopt};
    if (kPasteEnd.starts_with(s) || kPasteStart.starts_with(s))
      return timedOut ? Step{s.size(), std::nullopt} : Step{};
    return {1, kNul};
  }
  if (b == '\r' || b == '\n') {
    if (b == '\r' && s.size() == 1 && !timedOut) return {};
    const bool crlf = b == '\r' && s.size() > 1 && byteAt(s, 1) == '\n';
    return {crlf ? 2u : 1u, Key::character(keys::Enter)};
  }
  Step step;
  if (b < 0x20 || b == 0x7f)
    step = {1, kNul};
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
    if (params >= kMaxSequence) return {params, std::nullopt, Tail::CsiParams};
    // rxvt's Shift form ESC [ N $ ends in what is otherwise an intermediate byte.
    if (j < n && byteAt(s, j) == '$' && j > 2 && digitsOnly)
      return {j + 1, csiKey(s.substr(2, j - 2), '$')};
    while (j < n && isCsiIntermediate(byteAt(s, j))) ++j;
    if (j >= kMaxSequence)
      return {j, std::nullopt, j > params ? Tail::CsiIntermediates : Tail::CsiParams};
    if (j >= n) return timedOut ? Step{n, std::nullopt} : Step{};
    unsigned char c = byteAt(s, j);
    // A byte that cannot belong to the sequence ends it and stays a key of its own.
    if (!isCsiFinal(c)) return {j, std::nullopt};
    if (s.substr(0, j + 1) == kPasteStart)
      return {j + 1, std::nullopt, Tail::None, Bracket::PasteStart};
    return {j + 1, csiKey(s.substr(2, j - 2), c)};
  }

  if (b1 == 'O') {
    std::size_t j = 2;
    while (j < n && ((byteAt(s, j) >= '0' && byteAt(s, j) <= '9') || byteAt(s, j) == ';')) ++j;
    if (j >= kMaxSequence) return {j, std::nullopt, Tail::Ss3Params};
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
  if (d.cutShort) return timedOut ? Step{s.size(), kNul} : Step{};
  // A byte that starts no character, or a sequence broken off, is one NUL.
  if (!d.ok()) return {d.broken, kNul};
  if (isCombiningMark(d.c)) return {d.length, std::nullopt, Tail::None, Bracket::None, d.c};
  return {d.length, fromCodePoint(d.c)};
}

std::int64_t escapeTimeoutOf(const char* escdelay) {
  constexpr std::int64_t kLongest = 60'000;
  if (!escdelay || !*escdelay) return KeyDecoder::kDefaultEscapeTimeoutMs;
  const std::string_view text(escdelay);
  std::int64_t ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (error != std::errc() || end != text.data() + text.size() || ms < 0 || ms > kLongest)
    return KeyDecoder::kDefaultEscapeTimeoutMs;
  return ms;
}

}  // namespace quillory
