// The small one-pass merge that the merge benchmark compares qlry-print
// with: one label per record of a CSV file, the file read once through
// libcsv and each label written as its record ends. {NAME} in the label is
// the record's field NAME (the header's names, ignoring case), written in
// code page 437 as the printer takes it. It checks only what writing a
// field needs (valid UTF-8, a character code page 437 has, no control
// character); it stops with status 2 at the first field that fails, having
// written the labels before it, since one pass cannot check first.
//
//   peer_csv_merge DATA JOBSTART LABEL LABELEND JOBEND
//
// Standard output gets JOBSTART, then for each record LABEL with its fields
// filled in followed by LABELEND, then JOBEND: the bytes of a merge job.
#include <csv.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Code page 437 from 0x80 up, as Unicode.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Standard output through one buffer.
class Output {
 public:
  ~Output() { flush(); }
  void put(char c) {
    if (buf_.size() == kSize) flush();
    buf_.push_back(c);
  }
  void put(std::string_view s) {
    if (buf_.size() + s.size() > kSize) flush();
    buf_.append(s);
  }
  void flush() {
    std::string_view left = buf_;
    while (!left.empty()) {
      const ssize_t n = write(STDOUT_FILENO, left.data(), left.size());
      if (n <= 0) {
        std::perror("peer_csv_merge: write");
        _exit(3);
      }
      left.remove_prefix(static_cast<std::size_t>(n));
    }
    buf_.clear();
  }

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  std::string buf_;
};

class Merge {
 public:
  Merge(std::string_view label, std::string_view labelEnd) : labelEnd_(labelEnd) {
    for (std::size_t i = 0; i < 128; ++i) code437_[kUpperHalf[i]] = static_cast<char>(0x80 + i);
    // The label as literal text and the names between braces, in turn.
    for (std::size_t at = 0;;) {
      const std::size_t open = label.find('{', at), close = label.find('}', open);
      if (open == std::string_view::npos || close == std::string_view::npos) {
        literals_.emplace_back(label.substr(at));
        break;
      }
      literals_.emplace_back(label.substr(at, open - at));
      names_.emplace_back(label.substr(open + 1, close - open - 1));
      at = close + 1;
    }
  }

  Output& out() { return out_; }
  bool failed() const { return failed_; }

  void field(const char* bytes, std::size_t n) {
    if (count_ == fields_.size()) fields_.emplace_back();
    fields_[count_++].assign(bytes, n);
  }
  void recordEnd() {
    if (failed_) return;
    if (columns_.empty())
      mapHeader();
    else
      writeLabel();
    count_ = 0;
  }

 private:
  static bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  void mapHeader() {
    for (const std::string& name : names_) {
      std::size_t c = 0;
      while (c < count_ && !sameName(fields_[c], name)) ++c;
      if (c == count_) return fail("no field " + name);
      columns_.push_back(c);
    }
  }
  void writeLabel() {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      out_.put(literals_[i]);
      if (columns_[i] >= count_) return fail("a record without field " + names_[i]);
      if (!put437(fields_[columns_[i]])) return fail("a field code page 437 cannot print");
    }
    out_.put(literals_.back());
    out_.put(labelEnd_);
  }
  // Writes the field's UTF-8 in code page 437; false at the first byte that
  // is no character of it.
  bool put437(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b < 0x80) {
        if (b < 0x20 || b == 0x7F) return false;
        out_.put(s[i++]);
        continue;
      }
      const std::size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
      if (len == 0 || i + len > s.size()) return false;
      char32_t cp = b & (len == 2 ? 0x1Fu : 0x0Fu);
      for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3Fu);
      }
      if (cp < (len == 2 ? 0x80u : 0x800u)) return false;  // an overlong form
      const char c437 = code437_[cp];
      if (c437 == 0) return false;
      out_.put(c437);
      i += len;
    }
    return true;
  }
  void fail(const std::string& why) {
    std::fprintf(stderr, "peer_csv_merge: %s\n", why.c_str());
    failed_ = true;
  }

  std::string labelEnd_;
  std::vector<std::string> literals_, names_;
  std::vector<std::size_t> columns_;  // of each name, from the header
  std::vector<std::string> fields_;   // of the record being read
  std::size_t count_ = 0;
  std::vector<char> code437_ = std::vector<char>(0x10000, 0);
  Output out_;
  bool failed_ = false;
};

void onField(void* bytes, std::size_t n, void* merge) {
  static_cast<Merge*>(merge)->field(static_cast<const char*>(bytes), n);
}
void onRecord(int, void* merge) {
  static_cast<Merge*>(merge)->recordEnd();
}
int noSpaces(unsigned char) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: peer_csv_merge DATA JOBSTART LABEL LABELEND JOBEND\n");
    return 1;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  Merge merge(argv[3], argv[4]);
  merge.out().put(argv[2]);
  csv_parser p{};
  csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(&p, noSpaces);
  std::vector<char> buf(256 * 1024);
  bool first = true;
  for (;;) {
    const ssize_t got = read(fd, buf.data(), buf.size());
    if (got < 0) {
      std::perror(argv[1]);
      return 2;
    }
    if (got == 0) break;
    std::string_view chunk(buf.data(), static_cast<std::size_t>(got));
    if (first && chunk.substr(0, 3) == "\xEF\xBB\xBF") chunk.remove_prefix(3);
    first = false;
    if (csv_parse(&p, chunk.data(), chunk.size(), onField, onRecord, &merge) != chunk.size()) {
      std::fprintf(stderr, "peer_csv_merge: %s\n", csv_strerror(csv_error(&p)));
      return 2;
    }
    if (merge.failed()) return 2;
  }
  if (csv_fini(&p, onField, onRecord, &merge) != 0 || merge.failed()) return 2;
  csv_free(&p);
  merge.out().put(argv[5]);
  return 0;
}
