// Label lines as templates over the fields of a record.
#include "qlry_print/label_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_file_name.h"
#include "platform/utf8.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/character_sets.h"

namespace quillory::qprint {
namespace {

// A code that a printer takes as a command: code page 437 shows glyphs for
// 1 to 31 and 127 (the printer's CR, LF, ESC, FF, BEL, DEL ...).
bool isControlCode(int code) {
  return code < 0x20 || code == 0x7F;
}

// The bytes at the start of `s` that are not UTF-8, in words: the lead and
// the continuation bytes that follow it, as \xHH.
std::string notUtf8(std::string_view s) {
  std::size_t n = 1;
  const std::size_t want =
      std::max<std::size_t>(utf8::announcedLength(static_cast<unsigned char>(s[0])), 1);
  while (n < want && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  std::string hex;
  for (char c : s.substr(0, n)) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
    hex += code;
  }
  return std::string(n == 1 ? "a byte that is" : "bytes that are") + " not UTF-8 (" + hex + ")";
}

// A header name as label lines write it: code page 437, capitals for A to Z.
std::string nameKey(const std::string& utf8Name) {
  return dosname::upperCase(cp437::fromUtf8(utf8Name).value_or(utf8Name));
}

std::string listOf(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

}  // namespace

std::string whyNotPrintable(std::string_view text, Transliterator* nearest) {
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Decoded d = utf8::decode(text.substr(i));
    if (d.length == 0) return notUtf8(text.substr(i));
    const std::string_view seq = text.substr(i, d.length);
    i += d.length;
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(d.c));
    const auto code = cp437::fromUnicode(d.c);
    if ((!code || isControlCode(*code)) && nearest && d.c >= 0xA0 && nearest->nearest(d.c))
      continue;
    // Control characters (a tab, an escape that would reach the printer)
    // are named, never written into the message.
    if (!code && (d.c < 0x20 || (d.c >= 0x7F && d.c < 0xA0)))
      return std::string(name) + " (a control character) is not in code page 437";
    if (!code)
      return std::string(name) + " \"" + std::string(seq) + "\" is not in code page 437" +
             (nearest ? ", nor has it a nearest form there" : "");
    if (isControlCode(*code))
      return std::string(name) + " \"" + std::string(seq) + "\" is control code " +
             std::to_string(*code) + " in code page 437 (a printer would obey it, not print it)";
  }
  return {};
}

LabelMerge::LabelMerge(const FoundLabel& label, bool testLabel,
                       const std::vector<std::string>& header, std::string dataFileName,
                       MergeRules rules)
    : label_(label),
      dataFileName_(std::move(dataFileName)),
      rules_(rules),
      header_(header),
      design_(label.design) {
  if (rules_.transliterate) transliterator_ = std::make_unique<Transliterator>();
  // The label's number has the slot after the record's fields.
  serialField_ = static_cast<int>(header_.size());
  std::vector<std::string> names;
  for (const std::string& h : header_) names.push_back(nameKey(h));
  for (const PrintedField& f : label.program->printedFields(label.design, testLabel))
    lines_.push_back(compile(f.field, f.width, fieldOf(label.design, f.field), names));
  std::sort(used_.begin(), used_.end());
  used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
  converted_.resize(header_.size() + 1);
  buffers_.resize(header_.size() + 1);
}

LabelMerge::~LabelMerge() = default;

void LabelMerge::setSerial(std::string_view number) {
  const auto slot = static_cast<std::size_t>(serialField_);
  buffers_[slot].assign(number);
  converted_[slot] = buffers_[slot];
}

std::string LabelMerge::labelName() const {
  return label_.hostPath.empty() ? label_.fileName : label_.hostPath;
}

std::string LabelMerge::recordName(long number) const {
  if (dataFileName_.empty()) return "label " + std::to_string(number);
  return dataFileName_ + ": record " + std::to_string(number);
}

std::string LabelMerge::lineName(DesignField f) const {
  if (f.kind == DesignField::Kind::LastLine) return "the last line";
  return "line " + std::to_string(f.line);
}

LabelMerge::LineTemplate LabelMerge::compile(DesignField where, int width, std::string_view text,
                                             const std::vector<std::string>& names) {
  LineTemplate t{where, width, {}};
  const std::string place = labelName() + ": " + lineName(where) + ": ";
  std::string literal;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal += c;
      ++i;
      continue;
    }
    if (c == '}') throw BadInput(place + "a \"}\" without its \"{\" (write }} for a brace)");
    if (c != '{') {
      literal += c;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos)
      throw BadInput(place + "a \"{\" without its \"}\" (write {{ for a brace)");
    const std::string name(text.substr(i + 1, close - i - 1));
    const std::string key = dosname::upperCase(name);
    std::vector<int> found;
    for (std::size_t n = 0; n < names.size(); ++n)
      if (names[n] == key) found.push_back(static_cast<int>(n));
    if (found.empty() && name == "#" && rules_.serial) {
      if (!literal.empty()) t.segments.push_back({std::move(literal), -1});
      literal.clear();
      t.segments.push_back({{}, serialField_});
      usesSerial_ = true;
      i = close;
      continue;
    }
    if (found.empty() && dataFileName_.empty())
      throw BadInput(place + "{" + cp437::toUtf8(name) +
                     "} stands for a field of a data file: give one with -m (or write {{" +
                     cp437::toUtf8(name) + "}} for the braces)");
    if (found.empty())
      throw BadInput(place + "{" + cp437::toUtf8(name) + "} is no field of " + dataFileName_ +
                     " (its fields: " + listOf(header_) + ")");
    if (found.size() > 1)
      throw BadInput(dataFileName_ + ": the header names the field " + cp437::toUtf8(name) + " " +
                     std::to_string(found.size()) + " times");
    if (!literal.empty()) t.segments.push_back({std::move(literal), -1});
    literal.clear();
    t.segments.push_back({{}, found.front()});
    used_.push_back(found.front());
    i = close;
  }
  if (!literal.empty()) t.segments.push_back({std::move(literal), -1});
  return t;
}

int LabelMerge::codeOf(char32_t c) {
  if (c >= std::size(codes_)) {
    auto code = cp437::fromUnicode(c);
    return code ? *code : -1;
  }
  std::int16_t& known = codes_[c];
  if (known == Unknown) {
    auto code = cp437::fromUnicode(c);
    known = code ? static_cast<std::int16_t>(*code) : std::int16_t{-1};
  }
  return known;
}

bool LabelMerge::convert(std::string_view text, std::string& buffer, std::string_view& cp) {
  // Printable ASCII is the same in both: most fields are copied as they are.
  // Looked at eight bytes at a time: none at or above 0x7F, none below 0x20.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    constexpr std::uint64_t Ones = 0x0101010101010101, Highs = Ones * 0x80;
    // A high bit for a byte at or above 0x80, or 0x7F plus one; then one for
    // a byte below 0x20. A carry between bytes only comes from a byte that
    // is caught anyway.
    const std::uint64_t high = w | (w + Ones);
    const std::uint64_t low = (w - Ones * 0x20) & ~w;
    if ((high | low) & Highs) break;
  }
  auto plain = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F;
  };
  while (i < text.size() && plain(text[i])) ++i;
  if (i == text.size()) {
    cp = text;
    return true;
  }
  buffer.assign(text.substr(0, i));
  long changed = 0;
  while (i < text.size()) {
    // Printable ASCII is the same in both: a run of it is copied whole.
    if (plain(text[i])) {
      const std::size_t from = i;
      while (i < text.size() && plain(text[i])) ++i;
      buffer.append(text, from, i - from);
      continue;
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n') return false;
    const utf8::Decoded d = utf8::decode(text.substr(i));
    if (d.length == 0) return false;
    const int code = codeOf(d.c);
    i += d.length;
    if (code >= 0 && !isControlCode(code)) {
      buffer += static_cast<char>(code);
      continue;
    }
    // A control character stays an error: it is no text to find a form for.
    std::optional<std::string> form;
    if (transliterator_ && d.c >= 0xA0) form = transliterator_->nearest(d.c);
    if (!form) return false;
    buffer += *form;
    ++changed;
  }
  transliterated_ += changed;
  cp = buffer;
  return true;
}

void LabelMerge::convertRecord(const std::vector<std::string>& record, long number) {
  // Messages are made only for a fault: this runs once per record.
  auto where = [&] { return recordName(number); };
  if (record.size() != header_.size())
    throw BadInput(where() + " has " + std::to_string(record.size()) +
                   (record.size() == 1 ? " field" : " fields") + ", the header " +
                   std::to_string(header_.size()));
  for (int n : used_) {
    const std::string& value = record[static_cast<std::size_t>(n)];
    const auto i = static_cast<std::size_t>(n);
    if (convert(value, buffers_[i], converted_[i])) continue;
    // A line break is named before a character the code page lacks.
    const std::string field = where() + ", field " + header_[static_cast<std::size_t>(n)] + ": ";
    if (value.find_first_of("\r\n") != std::string::npos)
      throw BadInput(field + "a line break inside the field (a label line is one line)");
    throw BadInput(field + whyNotPrintable(value, transliterator_.get()));
  }
}

void LabelMerge::checkLength(const LineTemplate& t, std::size_t length, long number) const {
  if (length > static_cast<std::size_t>(t.width))
    throw BadInput(recordName(number) + ": " + lineName(t.where) + " of " + labelName() + " is " +
                   std::to_string(length) + " characters long, its field holds " +
                   std::to_string(t.width));
}

void LabelMerge::check(const std::vector<std::string>& record, long number) {
  convertRecord(record, number);
  if (rules_.squeeze) {
    mergeLines(number);
    return;
  }
  for (const LineTemplate& t : lines_) checkLength(t, lengthOf(t), number);
}

std::size_t LabelMerge::lengthOf(const LineTemplate& t) const {
  std::size_t length = 0;
  for (const Segment& s : t.segments)
    length += s.field < 0 ? s.text.size() : converted_[static_cast<std::size_t>(s.field)].size();
  return length;
}

const LabelDesign& LabelMerge::designFor(const std::vector<std::string>& record, long number) {
  convertRecord(record, number);
  mergeLines(number);
  return design_;
}

void LabelMerge::mergeLines(long number) {
  for (const LineTemplate& t : lines_) {
    std::string& out = fieldOf(design_, t.where);
    out.clear();
    for (const Segment& s : t.segments)
      out += s.field < 0 ? std::string_view(s.text) : converted_[static_cast<std::size_t>(s.field)];
    checkLength(t, out.size(), number);
  }
  if (!rules_.squeeze) return;
  // The label's lines (not the last line of its own): those with text in
  // their order, then the empty ones. All lines have one width.
  std::vector<std::string*> lines;
  for (const LineTemplate& t : lines_)
    if (t.where.kind == DesignField::Kind::Line) {
      std::string* line = &fieldOf(design_, t.where);
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
  std::size_t to = 0;
  for (std::string* line : lines) {
    if (line->empty()) continue;
    if (lines[to] != line) lines[to]->swap(*line);
    ++to;
  }
}

void LabelMerge::compileBody(const PrinterCodes& codes) {
  bodyCompiled_ = true;
  // The body with every merged line empty, then with each merged line one
  // byte that the body holds nowhere else: where each such byte is, its
  // line is.
  LabelDesign d = label_.design;
  for (const LineTemplate& t : lines_) fieldOf(d, t.where).clear();
  const std::string empty = label_.program->labelBody(d, codes);
  std::array<bool, 256> taken{};
  for (char c : empty) taken[static_cast<unsigned char>(c)] = true;
  std::vector<char> marks;
  for (std::size_t b = 1; b < 256 && marks.size() < lines_.size(); ++b)
    if (!taken[b]) marks.push_back(static_cast<char>(b));
  if (marks.size() < lines_.size()) return;
  for (std::size_t i = 0; i < lines_.size(); ++i) fieldOf(d, lines_[i].where).assign(1, marks[i]);
  const std::string marked = label_.program->labelBody(d, codes);
  if (marked.size() != empty.size() + lines_.size()) return;
  std::vector<Segment> body;
  std::size_t found = 0;
  auto literal = [&body](char c) {
    if (body.empty() || body.back().field >= 0) body.push_back({{}, -1});
    body.back().text += c;
  };
  for (char c : marked) {
    auto m = std::find(marks.begin(), marks.end(), c);
    if (m == marks.end()) {
      literal(c);
      continue;
    }
    ++found;
    for (const Segment& s : lines_[static_cast<std::size_t>(m - marks.begin())].segments) {
      if (s.field >= 0)
        body.push_back(s);
      else
        for (char t : s.text) literal(t);
    }
  }
  if (found == lines_.size()) body_ = std::move(body);
}

const std::string& LabelMerge::bodyFor(const std::vector<std::string>& record, long number,
                                       const PrinterCodes& codes) {
  if (!bodyCompiled_ && !rules_.squeeze) compileBody(codes);
  if (rules_.squeeze || (body_.empty() && !lines_.empty())) {
    bodyBytes_ = label_.program->labelBody(designFor(record, number), codes);
    return bodyBytes_;
  }
  check(record, number);
  bodyBytes_.clear();
  for (const Segment& s : body_)
    bodyBytes_ +=
        s.field < 0 ? std::string_view(s.text) : converted_[static_cast<std::size_t>(s.field)];
  return bodyBytes_;
}

}  // namespace quillory::qprint
