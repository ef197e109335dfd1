// iconv for the data file's character set and for transliteration.
#include "qlry_print/character_sets.h"

#include <locale.h>

#include <cerrno>

#include "platform/utf8.h"
#include "qlry_print/bad_input.h"

namespace quillory::qprint {
namespace {

// iconv_open reports failure with this value, not with null.
const iconv_t NoConversion = reinterpret_cast<iconv_t>(-1);

// Code page 437's codes that a printer obeys instead of printing.
bool isControlCode(unsigned char code) {
  // Codes from 0x80 up are printable in this code page, so they pass.
  return code < 0x20 || code == 0x7F;
}

// The locale whose transliteration rules iconv follows, while it is alive.
class TransliterationLocale {
 public:
  TransliterationLocale() {
    // If the system lacks this locale, newlocale gives null and the thread keeps the locale it
    // had. uselocale acts on the calling thread only.
    locale_ = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (locale_) previous_ = ::uselocale(locale_);
  }
  ~TransliterationLocale() {
    // The earlier locale goes back first, since a locale still in use must not be freed.
    if (!locale_) return;
    ::uselocale(previous_);
    ::freelocale(locale_);
  }
  TransliterationLocale(const TransliterationLocale&) = delete;
  TransliterationLocale& operator=(const TransliterationLocale&) = delete;

 private:
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

Recoder::Recoder(const std::string& name) : cd_(::iconv_open("UTF-8", name.c_str())) {
  // A constructor that throws has no destructor run, so the failed descriptor is never closed.
  if (cd_ == NoConversion) throw BadInput(name + ": no character set iconv knows");
}

Recoder::~Recoder() {
  ::iconv_close(cd_);
}

void Recoder::recode(std::string_view bytes, std::string& out) {
  out.clear();
  if (!held_.empty()) {
    // The held bytes go in front of the new piece: E2 82 held, then AC, converts as one character.
    // `held_` is emptied before convert, which may fill it again.
    std::string joined = std::move(held_);
    held_.clear();
    joined.append(bytes);
    convert(joined, out);
    return;
  }
  convert(bytes, out);
}

void Recoder::finish(std::string& out) {
  // The bytes go out unconverted; the iconv call then resets the descriptor's shift state.
  out = std::move(held_);
  held_.clear();
  ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}

void Recoder::convert(std::string_view bytes, std::string& out) {
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    const std::size_t at = out.size();
    // Three bytes left give 28 bytes of room. If that is still too little, E2BIG brings the loop
    // round with more, and `in` stands where iconv stopped.
    out.resize(at + inLeft * 4 + 16);
    char* to = out.data() + at;
    std::size_t room = out.size() - at;
    const std::size_t r = ::iconv(cd_, &in, &inLeft, &to, &room);
    out.resize(static_cast<std::size_t>(to - out.data()));
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) {  // a character that the next piece ends
      held_.assign(in, inLeft);
      return;
    }
    // EILSEQ: no character of the set; its byte goes on as it is.
    out += *in++;
    // Only one byte is passed over, so conversion resumes at the very next one.
    --inLeft;
  }
}

Transliterator::Transliterator() : cd_(NoConversion) {
  TransliterationLocale locale;
  // A failure here does not throw; nearest then finds no form for any character.
  cd_ = ::iconv_open("CP437//TRANSLIT", "UTF-8");
}

Transliterator::~Transliterator() {
  if (cd_ != NoConversion) ::iconv_close(cd_);
}

std::optional<std::string> Transliterator::nearest(char32_t c) {
  if (cd_ == NoConversion) return std::nullopt;
  // A stored nullopt counts as known too, so a character without a form is tried only once.
  if (auto known = known_.find(c); known != known_.end()) return known->second;
  std::optional<std::string> form;
  {
    TransliterationLocale locale;
    std::string from = utf8::encode(c);
    char* in = from.data();
    std::size_t inLeft = from.size();
    char buf[64];
    char* to = buf;
    std::size_t room = sizeof buf;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = ::iconv(cd_, &in, &inLeft, &to, &room);
    // A form counts only if the whole character was consumed and the closing flush also fitted in
    // `buf`.
    if (r != static_cast<std::size_t>(-1) && inLeft == 0 &&
        ::iconv(cd_, nullptr, nullptr, &to, &room) != static_cast<std::size_t>(-1)) {
      std::string bytes(buf, static_cast<std::size_t>(to - buf));
      // A form may have several bytes, as OE for Œ, and one control code among them rejects it
      // all.
      bool usable = !bytes.empty();
      for (char b : bytes) usable = usable && !isControlCode(static_cast<unsigned char>(b));
      // iconv writes "?" for a character it has no form for.
      if (usable && bytes != "?") form = std::move(bytes);
    }
  }
  known_.emplace(c, form);
  return form;
}

}  // namespace quillory::qprint
