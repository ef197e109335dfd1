// Reading and writing the screen library file.
#include "platform/screen_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/cp437.h"
#include "platform/fatal_error.h"

namespace quillory {

// The screens of a library file whose cells are read from the file when
// first asked for.
struct ScreenLibrary::Unread {
  struct Place {
    std::size_t offset;  // of the SCREEN line
    std::size_t end;     // after the END line
    int lineNo;          // of the line before the SCREEN line
    std::vector<std::string> comment;
  };
  std::string fileName;
  std::map<std::string, Place, std::less<>> places;
  std::map<std::string, StoredScreen, std::less<>> read;
};

namespace {

// The grid's size as indices.
constexpr std::size_t GridRows = ScreenModel::Rows;
constexpr std::size_t GridCols = ScreenModel::Cols;

[[noreturn]] void cannotRead(const std::string& file) {
  throw FatalError(file + ": cannot read the screen library");
}

// The lines of a library text in memory, or of a file read a piece at a
// time: a program reads the whole library at every start, and a buffer of
// its size would cost more than reading it.
class LineReader {
 public:
  // Reads `text` from its start, which is line `lineNo` + 1.
  LineReader(std::string_view text, const std::string& file, int lineNo = 0)
      : text_(text), file_(file), lineNo_(lineNo) {}
  // Reads the file open on `fd` from its start.
  LineReader(int fd, const std::string& file) : file_(file), fd_(fd), atFileEnd_(false) {}

  // Where the next line starts, counted from the start of the text.
  std::size_t pos() const { return base_ + pos_; }
  int lineNo() const { return lineNo_; }
  bool atEnd() {
    fill();
    return pos_ >= text_.size();
  }
  // The next line, valid until the next call.
  std::string_view next() {
    fill();
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = std::min(end + 1, text_.size());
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
  // Reads on until the text from pos_ holds a whole line or the file's end.
  void fill() {
    constexpr std::size_t Piece = 16384;
    while (!atFileEnd_ && text_.find('\n', pos_) == std::string_view::npos) {
      buffer_.erase(0, pos_);
      base_ += pos_;
      pos_ = 0;
      const std::size_t kept = buffer_.size();
      buffer_.resize(kept + Piece);
      ssize_t n;
      do {
        n = ::read(fd_, buffer_.data() + kept, Piece);
      } while (n < 0 && errno == EINTR);
      if (n < 0) cannotRead(file_);
      buffer_.resize(kept + static_cast<std::size_t>(n));
      atFileEnd_ = n == 0;
      text_ = buffer_;
    }
  }

  std::string_view text_;
  std::string file_;
  std::size_t pos_ = 0;
  int lineNo_ = 0;
  int fd_ = -1;
  bool atFileEnd_ = true;
  std::string buffer_;    // the piece of the file in text_
  std::size_t base_ = 0;  // where the piece starts in the file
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
  constexpr std::string_view Blanks = " \t\n\v\f\r";
  for (std::size_t pos = entries.find_first_not_of(Blanks); pos != std::string_view::npos;
       pos = entries.find_first_not_of(Blanks, pos)) {
    std::size_t end = entries.find_first_of(Blanks, pos);
    if (end == std::string_view::npos) end = entries.size();
    const std::string_view w = entries.substr(pos, end - pos);
    pos = end;
    // k=FG,BG
    auto comma = w.find(',');
    bool ok = w.size() >= 5 && w[1] == '=' && comma != std::string_view::npos && w[0] != '|';
    Colours c;
    if (ok) {
      c.fg = static_cast<std::uint8_t>(parseColour(w.substr(2, comma - 2), ok));
      c.bg = static_cast<std::uint8_t>(parseColour(w.substr(comma + 1), ok));
    }
    if (!ok)
      in.fail("bad colour entry '" + std::string(w) + "' (expected k=FG,BG with colours 0 to 15)");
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

// Printable ASCII stands for itself; only the other characters go through
// the code page 437 table, a run of them at a time.
bool isPlainAscii(unsigned char b) {
  return b >= 32 && b < 127;
}

void parseText(StoredScreen& s, LineReader& in) {
  for (std::size_t r = 0; r < GridRows; ++r) {
    const std::string_view line = framed(in.expectNext("a TEXT line"), in);
    std::size_t col = 0;
    auto put = [&](char code) {
      if (col < GridCols) s.cells[r][col].ch = static_cast<std::uint8_t>(code);
      ++col;
    };
    for (std::size_t i = 0; i < line.size();) {
      if (isPlainAscii(static_cast<unsigned char>(line[i]))) {
        put(line[i++]);
        continue;
      }
      std::size_t end = i + 1;
      while (end < line.size() && !isPlainAscii(static_cast<unsigned char>(line[end]))) ++end;
      auto codes = cp437::fromUtf8(line.substr(i, end - i));
      if (!codes) in.fail("TEXT line is not UTF-8 of code page 437 characters");
      for (char code : *codes) put(code);
      i = end;
    }
    if (col > GridCols) in.fail("TEXT line is longer than 80 characters");
    for (; col < GridCols; ++col) s.cells[r][col].ch = ' ';
  }
}

void parsePaint(StoredScreen& s, LineReader& in) {
  std::array<int, 256> slot;  // colour key -> place in the palette, -1 for none
  slot.fill(-1);
  for (std::size_t i = s.palette.size(); i-- > 0;)
    slot[static_cast<unsigned char>(s.palette[i].first)] = static_cast<int>(i);
  const char padding = s.palette.front().first;
  for (std::size_t r = 0; r < GridRows; ++r) {
    auto keys = framed(in.expectNext("a PAINT line"), in);
    if (keys.size() > GridCols) in.fail("PAINT line is longer than 80 keys");
    for (std::size_t c = 0; c < GridCols; ++c) {
      char k = c < keys.size() ? keys[c] : padding;
      int i = slot[static_cast<unsigned char>(k)];
      if (i < 0) in.fail(std::string("colour key '") + k + "' is not in COLOURS");
      s.cells[r][c].colours = s.palette[static_cast<std::size_t>(i)].second;
    }
  }
}

// The 25 framed lines of a TEXT or PAINT block, not read into cells.
void skipFramed(LineReader& in, std::string_view what) {
  for (std::size_t r = 0; r < GridRows; ++r) framed(in.expectNext(what), in);
}

// One screen from its SCREEN line (already read) to END. Without `cells`
// only the structure is checked and the TEXT and PAINT blocks are skipped.
void parseScreen(StoredScreen& s, std::string_view screenLine, LineReader& in, bool cells) {
  s.name = std::string(screenLine.substr(7));
  if (s.name.empty() || s.name.find(' ') != std::string::npos) in.fail("bad screen name");
  std::string_view line = in.expectNext("COLOURS");
  if (line.substr(0, 8) != "COLOURS ") in.fail("expected COLOURS after SCREEN");
  s.palette = parsePalette(line.substr(8), in);
  if (in.expectNext("TEXT") != "TEXT") in.fail("expected TEXT");
  if (cells) {
    parseText(s, in);
  } else {
    skipFramed(in, "a TEXT line");
  }
  if (in.expectNext("PAINT") != "PAINT") in.fail("expected PAINT");
  if (cells) {
    parsePaint(s, in);
  } else {
    skipFramed(in, "a PAINT line");
  }
  if (in.expectNext("END") != "END") in.fail("expected END");
}

// The file read screen by screen: without `unread`, every screen whole into
// `lib.screens`; with it, each screen only checked and its place kept for
// reading its cells when it is first asked for.
void parseLibrary(ScreenLibrary& lib, LineReader& in, ScreenLibrary::Unread* unread) {
  std::vector<std::string> pendingComment;
  while (!in.atEnd()) {
    const std::size_t start = in.pos();
    const int startLine = in.lineNo();
    std::string_view line = in.next();
    if (line.empty()) {
      if (lib.order.empty() && lib.comment.empty()) {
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
    const std::string name(line.substr(7));
    if (name.empty() || name.find(' ') != std::string::npos) in.fail("bad screen name");
    if (std::find(lib.order.begin(), lib.order.end(), name) != lib.order.end())
      in.fail("screen " + name + " given twice");
    StoredScreen s;
    parseScreen(s, line, in, unread == nullptr);
    lib.order.push_back(name);
    if (unread) {
      unread->places.emplace(name, ScreenLibrary::Unread::Place{start, in.pos(), startLine,
                                                                std::move(pendingComment)});
    } else {
      s.comment = std::move(pendingComment);
      lib.screens.emplace(name, std::move(s));
    }
    pendingComment.clear();
  }
  if (!pendingComment.empty() && lib.order.empty()) lib.comment = std::move(pendingComment);
}

}  // namespace

const StoredScreen* ScreenLibrary::find(std::string_view name) const {
  if (auto it = screens.find(std::string(name)); it != screens.end()) return &it->second;
  if (!unread) return nullptr;
  if (auto it = unread->read.find(name); it != unread->read.end()) return &it->second;
  auto place = unread->places.find(name);
  if (place == unread->places.end()) return nullptr;
  const ScreenLibrary::Unread::Place& at = place->second;
  // The file is opened again rather than held open: a library that was
  // changed meanwhile is noticed below and stops the program.
  std::string text(at.end - at.offset, '\0');
  const int fd = ::open(unread->fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannotRead(unread->fileName);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n =
        ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(at.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done < text.size()) cannotRead(unread->fileName);
  LineReader in(text, unread->fileName, at.lineNo);
  const std::string_view line = in.next();
  if (line.substr(0, 7) != "SCREEN " || line.substr(7) != name)
    in.fail("the screen library changed while it was in use");
  StoredScreen s;
  parseScreen(s, line, in, true);
  s.comment = at.comment;
  return &unread->read.emplace(s.name, std::move(s)).first->second;
}

ScreenLibrary parseScreenLibrary(std::string_view text, const std::string& fileName) {
  ScreenLibrary lib;
  LineReader in(text, fileName);
  parseLibrary(lib, in, nullptr);
  return lib;
}

ScreenLibrary loadScreenLibrary(const std::filesystem::path& file) {
  auto unread = std::make_shared<ScreenLibrary::Unread>();
  unread->fileName = file.string();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannotRead(unread->fileName);
  ScreenLibrary lib;
  try {
    LineReader in(fd, unread->fileName);
    parseLibrary(lib, in, unread.get());
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  lib.unread = std::move(unread);
  return lib;
}

namespace {

char keyFor(StoredScreen& s, Colours c) {
  for (auto& [k, colours] : s.palette)
    if (colours == c) return k;
  static constexpr std::string_view PaletteKeys =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?*+-=_~^<>()[]{}@$%&/";
  for (char k : PaletteKeys) {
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
    StoredScreen s = *library.find(name);
    // Keys for every colour pair in use, so COLOURS is complete before PAINT.
    std::string paint[ScreenModel::Rows];
    for (std::size_t r = 0; r < GridRows; ++r)
      for (std::size_t c = 0; c < GridCols; ++c) paint[r] += keyFor(s, s.cells[r][c].colours);
    if (!first) out += "\n";
    first = false;
    for (auto& c : s.comment) out += "#" + c + "\n";
    out += "SCREEN " + s.name + "\nCOLOURS";
    for (auto& [k, c] : s.palette)
      out += std::string(" ") + k + "=" + std::to_string(c.fg) + "," + std::to_string(c.bg);
    out += "\nTEXT\n";
    for (std::size_t r = 0; r < GridRows; ++r) {
      std::string bytes;
      for (std::size_t c = 0; c < GridCols; ++c) bytes += static_cast<char>(s.cells[r][c].ch);
      out += "|" + cp437::toUtf8(bytes) + "|\n";
    }
    out += "PAINT\n";
    for (std::size_t r = 0; r < GridRows; ++r) out += "|" + paint[r] + "|\n";
    out += "END\n";
  }
  return out;
}

}  // namespace quillory
