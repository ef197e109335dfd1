// The page of a label follows the raw job's lines one for one: every line
// end the raw printer would get moves down a band, so a page printer and a
// pin-feed printer put each line at the same place on the label.
#include "core/label_page.h"

#include <algorithm>
#include <string_view>

namespace quillory {
namespace {

// Where a band's characters stand: about four fifths of the way down.
constexpr double BaselineInBand = 0.8;

class PageBuilder {
 public:
  explicit PageBuilder(double stockWidth) { page_.width = stockWidth; }

  // Text at `charsPerInch`; a CR LF inside it ends the line.
  void text(std::string_view bytes, double charsPerInch) {
    for (std::size_t end; (end = bytes.find("\r\n")) != std::string_view::npos;) {
      add(bytes.substr(0, end), charsPerInch);
      lineEnd();
      bytes.remove_prefix(end + 2);
    }
    add(bytes, charsPerInch);
  }
  void parts(const PrintParts& parts, double charsPerInch) {
    for (const PrintPart& part : parts)
      if (part.kind == PrintPart::Kind::Text) text(part.text, charsPerInch);
  }
  void lineEnd() {
    if (current_.find_first_not_of(' ') != std::string::npos) {
      const double top = band_ / LinesPerInch;
      page_.lines.push_back({.text = std::move(current_),
                             .left = 0,
                             .top = top,
                             .baseline = top + BaselineInBand / LinesPerInch,
                             .charsPerInch = pitch_});
      const PageLine& l = page_.lines.back();
      page_.width =
          std::max(page_.width, l.left + static_cast<double>(l.text.size()) / l.charsPerInch);
    }
    current_.clear();
    ++band_;
  }
  Page done() {
    if (!current_.empty()) lineEnd();
    page_.height = band_ / LinesPerInch;
    return std::move(page_);
  }

 private:
  void add(std::string_view bytes, double charsPerInch) {
    if (bytes.empty()) return;
    if (current_.empty()) pitch_ = charsPerInch;
    current_ += bytes;
  }

  Page page_;
  std::string current_;
  double pitch_ = 10;
  int band_ = 0;
};

// Label start, the text lines and the last line.
void labelText(PageBuilder& b, const ProgramProfile& p, const LabelDesign& d) {
  const PagePitch& pitch = p.pagePitch;
  b.parts(p.print.labelStart, pitch.lines);
  const int count = heightRowOf(p, d.heightCode).lines;
  for (int n = 1; n <= count; ++n) {
    b.parts(p.print.beforeEachLine, pitch.lines);
    b.text(lineOf(d, n), pitch.lines);
    b.lineEnd();
  }
  if (p.lastLine) {
    b.parts(p.print.beforeLastLine, pitch.lastLine);
    b.text(d.lastLine, pitch.lastLine);
    b.lineEnd();
  }
}

}  // namespace

Page labelPage(const ProgramProfile& p, const LabelDesign& d) {
  PageBuilder b(widthRowOf(p, d.widthCode).stockInches);
  labelText(b, p, d);
  for (int i = heightRowOf(p, d.heightCode).blankLinesAfter; i > 0; --i) b.lineEnd();
  b.parts(p.print.labelEnd, p.pagePitch.lines);
  return b.done();
}

Page testLabelPage(const ProgramProfile& p, const LabelDesign& d) {
  const HeightRow& h = heightRowOf(p, d.heightCode);
  if (h.testLabelLine == 0) return labelPage(p, d);
  PageBuilder b(widthRowOf(p, d.widthCode).stockInches);
  labelText(b, p, d);
  b.text(lineOf(d, h.testLabelLine), p.pagePitch.lines);
  b.lineEnd();
  b.parts(p.print.labelEnd, p.pagePitch.lines);
  return b.done();
}

}  // namespace quillory
