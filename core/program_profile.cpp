// Looking facts up in a ProgramProfile.
#include "core/program_profile.h"

#include <charconv>

namespace quillory {

std::vector<DesignField> recordsWithLines(int lines, std::initializer_list<DesignField> rest) {
  std::vector<DesignField> records;
  for (int n = 1; n <= lines; ++n) records.push_back(DesignField::textLine(n));
  records.insert(records.end(), rest);
  return records;
}

std::size_t designLineCount(const ProgramProfile& p) {
  int last = 0;
  for (DesignField f : p.records)
    if (f.kind == DesignField::Kind::Line && f.line > last) last = f.line;
  return static_cast<std::size_t>(last);
}

const HeightRow& heightRowOf(const ProgramProfile& p, std::string_view code) {
  for (const HeightRow& h : p.heights)
    if (h.code == code) return h;
  return p.heights.at(p.otherHeightRow);
}

const WidthRow& widthRowOf(const ProgramProfile& p, std::string_view code) {
  for (const WidthRow& w : p.widths.rows)
    if (w.code == code) return w;
  return p.widths.rows.at(p.widths.otherRow);
}

int fieldWidthOf(const ProgramProfile& p, std::string_view code) {
  for (const WidthRow& w : p.widths.rows)
    if (w.code == code) return w.chars;
  int n = 0;
  auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), n);
  if (ec == std::errc() && end == code.data() + code.size() && n >= 1 && n <= p.widths.numericUpTo)
    return n;
  return widthRowOf(p, code).chars;
}

}  // namespace quillory
