// Reading and writing the screen library file.
#include "platform/screen_library.h"

#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/fatal_error.h"

namespace quillory {

const StoredScreen* ScreenLibrary::find(std::string_view name) const {
  auto it = screens.find(std::string(name));
  return it == screens.end() ? nullptr : &it->second;
}

namespace {

class LineReader {
 public:
  LineReader(std::string_view text, const std::string& file) : text_(text), file_(file) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  std::string_view next() {
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++lineNo_;
    // Every CR at the end goes, not one: the file is written with LF ends, so
    // a line that kept a CR would not read back the same.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw FatalError(file_ + ":" + std::to_string(lineNo_) + ": " + what);
  }
  std::string_view expectNext(std::string_view what) {
    if (atEnd()) {
      ++lineNo_;
      fail("file ends where " + std::string(what) + " was expected");
    }
    return next();
  }

 private:
  std::string_view text_;
  std::string file_;
  std::size_t pos_ = 0;
  int lineNo_ = 0;
};

int parseColour(std::string_view s, bool& ok) {
  if (s.empty() || s.size() > 2) {
    ok = false;
    return 0;
  }
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') {
      ok = false;
      return 0;
    }
    v = v * 10 + (c - '0');
  }
  if (v > 15) ok = false;
  return v;
}

std::vector<std::pair<char, Colours>> parsePalette(std::string_view entries, LineReader& in) {
  std::vector<std::pair<char, Colours>> palette;
  std::istringstream words{std::string(entries)};
  std::string w;
  while (words >> w) {
    // k=FG,BG
    auto comma = w.find(',');
    bool ok = w.size() >= 5 && w[1] == '=' && comma != std::string::npos && w[0] != '|';
    Colours c;
    if (ok) {
      c.fg = static_cast<std::uint8_t>(parseColour(std::string_view(w).substr(2, comma - 2), ok));
      c.bg = static_cast<std::uint8_t>(parseColour(std::string_view(w).substr(comma + 1), ok));
    }
    if (!ok) in.fail("bad colour entry '" + w + "' (expected k=FG,BG with colours 0 to 15)");
    for (auto& [k, _] : palette)
      if (k == w[0]) in.fail(std::string("colour key '") + w[0] + "' given twice");
    palette.emplace_back(w[0], c);
  }
  if (palette.empty()) in.fail("COLOURS names no colour");
  return palette;
}

std::string_view framed(std::string_view line, LineReader& in) {
  if (line.size() < 2 || line.front() != '|' || line.back() != '|')
    in.fail("screen line must stand between two '|'");
  return line.substr(1, line.size() - 2);
}

void parseText(StoredScreen& s, LineReader& in) {
  for (int r = 0; r < ScreenModel::Rows; ++r) {
    auto bytes = cp437::fromUtf8(framed(in.expectNext("a TEXT line"), in));
    if (!bytes) in.fail("TEXT line is not UTF-8 of code page 437 characters");
    if (bytes->size() > ScreenModel::Cols) in.fail("TEXT line is longer than 80 characters");
    for (int c = 0; c < ScreenModel::Cols; ++c)
      s.cells[r][c].ch = c < static_cast<int>(bytes->size()) ? static_cast<std::uint8_t>((*bytes)[c]) : ' ';
  }
}

void parsePaint(StoredScreen& s, LineReader& in) {
  for (int r = 0; r < ScreenModel::Rows; ++r) {
    auto keys = framed(in.expectNext("a PAINT line"), in);
    if (keys.size() > ScreenModel::Cols) in.fail("PAINT line is longer than 80 keys");
    for (int c = 0; c < ScreenModel::Cols; ++c) {
      char k = c < static_cast<int>(keys.size()) ? keys[c] : s.palette.front().first;
      bool found = false;
      for (auto& [key, colours] : s.palette) {
        if (key == k) {
          s.cells[r][c].colours = colours;
          found = true;
          break;
        }
      }
      if (!found) in.fail(std::string("colour key '") + k + "' is not in COLOURS");
    }
  }
}

}  // namespace

ScreenLibrary parseScreenLibrary(std::string_view text, const std::string& fileName) {
  ScreenLibrary lib;
  LineReader in(text, fileName);
  std::vector<std::string> pendingComment;
  while (!in.atEnd()) {
    std::string_view line = in.next();
    if (line.empty()) {
      if (lib.screens.empty() && lib.comment.empty()) {
        lib.comment = std::move(pendingComment);
        pendingComment.clear();
      }
      continue;
    }
    if (line.front() == '#') {
      pendingComment.emplace_back(line.substr(1));
      continue;
    }
    if (line.substr(0, 7) != "SCREEN ") in.fail("expected SCREEN NAME");
    StoredScreen s;
    s.name = std::string(line.substr(7));
    if (s.name.empty() || s.name.find(' ') != std::string::npos) in.fail("bad screen name");
    if (lib.screens.count(s.name)) in.fail("screen " + s.name + " given twice");
    s.comment = std::move(pendingComment);
    pendingComment.clear();
    line = in.expectNext("COLOURS");
    if (line.substr(0, 8) != "COLOURS ") in.fail("expected COLOURS after SCREEN");
    s.palette = parsePalette(line.substr(8), in);
    if (in.expectNext("TEXT") != "TEXT") in.fail("expected TEXT");
    parseText(s, in);
    if (in.expectNext("PAINT") != "PAINT") in.fail("expected PAINT");
    parsePaint(s, in);
    if (in.expectNext("END") != "END") in.fail("expected END");
    lib.order.push_back(s.name);
    lib.screens.emplace(s.name, std::move(s));
  }
  if (!pendingComment.empty() && lib.screens.empty()) lib.comment = std::move(pendingComment);
  return lib;
}

ScreenLibrary loadScreenLibrary(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FatalError(file.string() + ": cannot read the screen library");
  std::ostringstream ss;
  ss << in.rdbuf();
  return parseScreenLibrary(ss.str(), file.string());
}

namespace {

char keyFor(StoredScreen& s, Colours c) {
  for (auto& [k, colours] : s.palette)
    if (colours == c) return k;
  static constexpr std::string_view kKeys =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?*+-=_~^<>()[]{}@$%&/";
  for (char k : kKeys) {
    bool used = false;
    for (auto& [key, _] : s.palette) used = used || key == k;
    if (!used) {
      s.palette.emplace_back(k, c);
      return k;
    }
  }
  throw FatalError("screen " + s.name + " uses more colour pairs than there are keys");
}

}  // namespace

std::string formatScreenLibrary(const ScreenLibrary& library) {
  std::string out;
  for (auto& c : library.comment) out += "#" + c + "\n";
  if (!library.comment.empty()) out += "\n";
  bool first = true;
  for (auto& name : library.order) {
    StoredScreen s = library.screens.at(name);
    // Keys for every colour pair in use, so COLOURS is complete before PAINT.
    std::string paint[ScreenModel::Rows];
    for (int r = 0; r < ScreenModel::Rows; ++r)
      for (int c = 0; c < ScreenModel::Cols; ++c) paint[r] += keyFor(s, s.cells[r][c].colours);
    if (!first) out += "\n";
    first = false;
    for (auto& c : s.comment) out += "#" + c + "\n";
    out += "SCREEN " + s.name + "\nCOLOURS";
    for (auto& [k, c] : s.palette) out += std::string(" ") + k + "=" + std::to_string(c.fg) + "," + std::to_string(c.bg);
    out += "\nTEXT\n";
    for (int r = 0; r < ScreenModel::Rows; ++r) {
      std::string bytes;
      for (int c = 0; c < ScreenModel::Cols; ++c) bytes += static_cast<char>(s.cells[r][c].ch);
      out += "|" + cp437::toUtf8(bytes) + "|\n";
    }
    out += "PAINT\n";
    for (int r = 0; r < ScreenModel::Rows; ++r) out += "|" + paint[r] + "|\n";
    out += "END\n";
  }
  return out;
}

}  // namespace quillory
