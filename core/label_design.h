// The label being worked on: its text lines, and as the program's records
// say, the last line, the reserved text and the stock codes (all text, ""
// when not set). A program owns one from start to exit.
#pragma once
#include <string>
#include <vector>

namespace quillory {

struct LabelDesign {
  std::vector<std::string> lines;  // lines[0] is line 1
  std::string lastLine;            // for a program with a last line
  std::string reservedText;        // carried from file to file, never shown
  std::string heightCode;
  std::string widthCode;

  explicit LabelDesign(std::size_t lineCount = 0) : lines(lineCount) {}

  // Every text line becomes empty (the last line included); codes and the
  // reserved text stay.
  void eraseText() {
    for (auto& l : lines) l.clear();
    lastLine.clear();
  }
};

// One field of the design: what a record of a label file holds, and what an
// entry field edits.
struct DesignField {
  enum class Kind { Line, LastLine, ReservedText, HeightCode, WidthCode };
  Kind kind = Kind::Line;
  int line = 0;  // 1-based, for Kind::Line

  static DesignField textLine(int n) { return {Kind::Line, n}; }
  static DesignField last() { return {Kind::LastLine, 0}; }
  static DesignField reserved() { return {Kind::ReservedText, 0}; }
  static DesignField height() { return {Kind::HeightCode, 0}; }
  static DesignField width() { return {Kind::WidthCode, 0}; }
  friend bool operator==(DesignField, DesignField) = default;
};

inline std::string& fieldOf(LabelDesign& d, DesignField f) {
  switch (f.kind) {
    case DesignField::Kind::Line:
      return d.lines.at(static_cast<std::size_t>(f.line - 1));
    case DesignField::Kind::LastLine:
      return d.lastLine;
    case DesignField::Kind::ReservedText:
      return d.reservedText;
    case DesignField::Kind::HeightCode:
      return d.heightCode;
    case DesignField::Kind::WidthCode:
      return d.widthCode;
  }
  return d.lastLine;
}

inline const std::string& fieldOf(const LabelDesign& d, DesignField f) {
  return fieldOf(const_cast<LabelDesign&>(d), f);
}

// Text line `n` (from 1); an empty text for a line past the design's lines.
inline const std::string& lineOf(const LabelDesign& d, int n) {
  static const std::string none;
  auto i = static_cast<std::size_t>(n - 1);
  return i < d.lines.size() ? d.lines[i] : none;
}

}  // namespace quillory
