// What a terminal shows: the bytes a program writes to its pty, taken as an
// xterm takes them (the part of it that programs using terminfo for
// xterm-256color send), into a grid of cells with their colours, and the
// cursor. The benchmarks use it to know which cells a step changed, and to
// have a curses program draw the very same screens.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::bench {

// One character position of the screen. A default-constructed cell is a blank in the default
// colours, and ScreenGrid also uses this type as its pen, where the character is replaced before
// the cell is stored.
struct Cell {
  char32_t ch = U' ';
  int fg = -1;  // -1: the terminal's default
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;

  // The same to the eye: a blank shows its background only.
  bool looksLike(const Cell& o) const {
    // These three must match for every character, blanks included, since a changed background
    // shows even where nothing is written.
    if (ch != o.ch || bg != o.bg || reverse != o.reverse) return false;
    // Two plain spaces on background 4 with foregrounds 1 and 7 count as equal. An underline is
    // drawn in the foreground, so once either blank has one, the full comparison applies.
    return (ch == U' ' && !underline && !o.underline) ||
           (fg == o.fg && bold == o.bold && underline == o.underline);
  }
};

// Encodes one code point in one to four bytes, the lead byte giving the length. U+2500 takes the
// third branch and becomes E2 94 80. The byte counts below rest on these lengths: a letter costs 1
// and a line-drawing character 3.
inline std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// A small terminal emulator driven byte by byte. feed() hands each byte to take(), which routes it
// by state_: ground() decodes text and control characters, escape() handles short sequences, and
// csi() runs once the final byte of a longer one is in. Text ends up in put(), which stamps the
// pen's look on a cell. Rows and columns count from 0 inside, while the sequences count from 1.
class ScreenGrid {
 public:
  // Both sizes must be positive: put() writes to a cell with no check for an empty grid. The
  // scroll region starts as the whole screen, rows 0 to rows - 1.
  ScreenGrid(int rows = 25, int cols = 80)
      : rows_(rows),
        cols_(cols),
        cells_(static_cast<std::size_t>(rows * cols)),
        bottom_(rows - 1) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Cells lie row after row, so at 80 columns row 2, column 5 is index 165. There is no range
  // check, so callers must stay inside the grid.
  const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
  int cursorRow() const { return r_; }
  int cursorCol() const { return c_; }
  bool cursorVisible() const { return cursorVisible_; }

  // Takes the bytes, in pieces of any size.
  void feed(std::string_view bytes) {
    // A sequence or a UTF-8 character may be split between two calls, because everything half read
    // is kept in members and not in locals.
    for (char b : bytes) take(static_cast<unsigned char>(b));
  }

  // The row's characters, as text.
  std::string rowText(int r) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) s += utf8(at(r, c).ch);
    return s;
  }

  // The bytes of the characters of the cells that look different in `o`
  // (blanks left out when `noBlanks`): what a terminal must be sent at the
  // least to turn this screen into `o`.
  std::size_t changedCharBytes(const ScreenGrid& o, bool noBlanks = false) const {
    // Both grids are walked with this grid's size, so `o` must have the same one. The bytes
    // counted are those of the new character in `o`: a letter turned into U+2500 adds 3, and one
    // turned into a blank adds 1, or 0 with `noBlanks`.
    std::size_t n = 0;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c)
        if (!at(r, c).looksLike(o.at(r, c)) && !(noBlanks && o.at(r, c).ch == U' '))
          n += utf8(o.at(r, c).ch).size();
    return n;
  }
  std::size_t allCharBytes(bool noBlanks = false) const {
    std::size_t n = 0;
    for (const Cell& c : cells_)
      if (!(noBlanks && c.ch == U' ')) n += utf8(c.ch).size();
    return n;
  }
  // Compares cells only; the cursor's place and visibility play no part. The grids must be of
  // equal size, as `o` is indexed by this one's cell count.
  bool looksLike(const ScreenGrid& o) const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
      if (!cells_[i].looksLike(o.cells_[i])) return false;
    return true;
  }

  // One screen for the curses program, as 32-bit numbers in the machine's
  // order (one read takes it): cursor row, column and visibility, then six
  // a cell: fg, bg, bold, reverse, underline, the character's code.
  void write(std::FILE* f) const {
    // A 25 x 80 screen comes to 3 + 2000 * 6 = 12003 numbers. No size is written, so the reader
    // has to know it, and several screens can follow one another in the same file.
    std::vector<std::int32_t> v = {r_, c_, cursorVisible_ ? 1 : 0};
    for (const Cell& c : cells_)
      v.insert(v.end(),
               {c.fg, c.bg, c.bold, c.reverse, c.underline, static_cast<std::int32_t>(c.ch)});
    std::fwrite(v.data(), sizeof v[0], v.size(), f);
  }

 private:
  Cell& cell(int r, int c) { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
  // An erased cell: a blank that keeps the pen's colours and attributes
  // (back colour erase), as the blanks of a curses program's text keep the
  // colours of the text around them; it is not underlined, which would show.
  Cell blank() const {
    Cell b = pen_;
    b.ch = U' ';
    b.underline = false;
    return b;
  }

  void take(unsigned char b) {
    switch (state_) {
      case State::Ground:
        return ground(b);
      case State::Esc:
        return escape(b);
      case State::Csi:
        // Bytes 0x40 to 0x7E end the sequence; the digits and separators before them are gathered
        // in seq_. The state goes back to Ground before csi() runs.
        if (b >= 0x40 && b <= 0x7E) {
          state_ = State::Ground;
          csi(static_cast<char>(b));
        } else {
          seq_ += static_cast<char>(b);
        }
        return;
      case State::Osc:
        if (b == 0x07) state_ = State::Ground;
        // The backslash that follows is then taken by escape(), which ignores it and returns to
        // Ground.
        if (b == 0x1B) state_ = State::Esc;  // ESC \ ends it
        return;
      case State::Charset:
        // Only a designation of G0 is recorded here. For G1 the byte is merely consumed, so that
        // it isn't printed as text.
        if (designating_ == 0) g0LineDrawing_ = b == '0';
        state_ = State::Ground;
        return;
    }
  }

  void ground(unsigned char b) {
    if (utf8Left_ > 0) {
      if ((b & 0xC0) == 0x80) {
        // Each continuation byte adds six bits. E2 94 80 starts with cp_ = 2, goes to 0x94 and
        // then to 0x2500, and put() is called only when none are left.
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--utf8Left_ == 0) put(cp_);
        return;
      }
      // The character was cut short: it is dropped, and the byte that broke it is handled below as
      // a fresh one, so an ESC or a letter isn't lost.
      utf8Left_ = 0;
    }
    if (b == 0x1B) {
      state_ = State::Esc;
    } else if (b == '\r') {
      c_ = 0;
      wrapNext_ = false;
    } else if (b == '\n' || b == 0x0B || b == 0x0C) {
      index();
    } else if (b == '\b') {
      if (c_ > 0) --c_;
      wrapNext_ = false;
    } else if (b == '\t') {
      // Tab stops are every 8 columns: from column 10 the cursor goes to 16, and near the right
      // edge it stops at the last column.
      c_ = std::min(cols_ - 1, (c_ / 8 + 1) * 8);
    } else if (b == 0x0E) {
      shiftedOut_ = true;
    } else if (b == 0x0F) {
      shiftedOut_ = false;
    } else if (b < 0x20 || b == 0x7F) {
      // BEL and the rest change nothing on the screen.
    } else if (b < 0x80) {
      put(b);
    } else if ((b & 0xE0) == 0xC0) {
      cp_ = b & 0x1F, utf8Left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp_ = b & 0x0F, utf8Left_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp_ = b & 0x07, utf8Left_ = 3;
    }
  }

  void escape(unsigned char b) {
    // Set first, so that a sequence complete in one byte is done; only the cases that need more
    // bytes choose another state.
    state_ = State::Ground;
    switch (b) {
      case '[':
        state_ = State::Csi;
        seq_.clear();
        break;
      case ']':
        state_ = State::Osc;
        break;
      case '(':
      case ')':
        state_ = State::Charset;
        designating_ = b == '(' ? 0 : 1;
        break;
      case '7':
        saved_ = {r_, c_, pen_};
        break;
      case '8':
        r_ = saved_.r, c_ = saved_.c, pen_ = saved_.pen;
        wrapNext_ = false;
        break;
      case 'D':
        index();
        break;
      case 'E':
        c_ = 0;
        index();
        break;
      case 'M':
        // The mirror of index(): at the top margin the region scrolls down, and elsewhere the
        // cursor moves up, stopping at row 0.
        if (r_ == top_)
          scroll(-1);
        else if (r_ > 0)
          --r_;
        break;
      case 'c':
        *this = ScreenGrid(rows_, cols_);
        break;
      default:
        break;  // keypad modes and the like
    }
  }

  // Splits seq_ into numbers, with -1 for one left out. "38;5;196" gives {38, 5, 196}, ";5" gives
  // {-1, 5} and an empty sequence gives {-1}, so the result always has at least one entry and
  // csi() may read p[0] unchecked.
  std::vector<int> params(bool& isPrivate) const {
    std::vector<int> p;
    std::string_view s = seq_;
    isPrivate = !s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '=');
    if (isPrivate) s.remove_prefix(1);
    int v = -1;
    for (char ch : s) {
      if (ch >= '0' && ch <= '9') {
        v = (v < 0 ? 0 : v * 10) + (ch - '0');
      } else if (ch == ';' || ch == ':') {
        p.push_back(v);
        v = -1;
      }
    }
    p.push_back(v);
    return p;
  }

  void csi(char final) {
    bool priv = false;
    std::vector<int> p = params(priv);
    // A parameter that is missing, left out or 0 takes the default, so a cursor move by 0 moves by
    // 1. Erasing reads p[0] directly, because there 0 is a choice of its own.
    auto arg = [&](std::size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
    const int n = arg(0, 1);
    // These sequences leave the cursor where it is, so a wrap still due survives a colour change
    // between the last column and the next character.
    if (final != 'm' && final != 'h' && final != 'l') wrapNext_ = false;
    switch (final) {
      case 'A':
        // The top margin stops the cursor only if it starts at or below it; from above the region
        // it can go up to row 0. Moving down treats the bottom margin likewise.
        r_ = std::max(r_ < top_ ? 0 : top_, r_ - n);
        break;
      case 'B':
        r_ = std::min(r_ > bottom_ ? rows_ - 1 : bottom_, r_ + n);
        break;
      case 'C':
        c_ = std::min(cols_ - 1, c_ + n);
        break;
      case 'D':
        c_ = std::max(0, c_ - n);
        break;
      case 'E':
        r_ = std::min(rows_ - 1, r_ + n), c_ = 0;
        break;
      case 'F':
        r_ = std::max(0, r_ - n), c_ = 0;
        break;
      case 'G':
      case '`':
        c_ = clampCol(n - 1);
        break;
      case 'd':
        r_ = clampRow(n - 1);
        break;
      case 'H':
      case 'f':
        r_ = clampRow(arg(0, 1) - 1), c_ = clampCol(arg(1, 1) - 1);
        break;
      case 'J':
        eraseDisplay(p[0] < 0 ? 0 : p[0]);
        break;
      case 'K':
        eraseLine(p[0] < 0 ? 0 : p[0]);
        break;
      case 'X':
        for (int i = 0; i < n && c_ + i < cols_; ++i) cell(r_, c_ + i) = blank();
        break;
      case '@':
        // Goes from right to left, so each cell is read before it is overwritten. With n = 2 at
        // column 10 of 80, column 79 takes 77, column 12 takes 10, and 10 and 11 become blank.
        // Deleting below runs the other way for the same reason.
        for (int c = cols_ - 1; c >= c_; --c) cell(r_, c) = c - n >= c_ ? cell(r_, c - n) : blank();
        break;
      case 'P':
        for (int c = c_; c < cols_; ++c) cell(r_, c) = c + n < cols_ ? cell(r_, c + n) : blank();
        break;
      case 'L':
        // The cursor's row serves as the top of the band, so rows above it stay put. Outside the
        // scroll region nothing happens.
        if (r_ >= top_ && r_ <= bottom_) scrollRegion(r_, bottom_, -n);
        break;
      case 'M':
        if (r_ >= top_ && r_ <= bottom_) scrollRegion(r_, bottom_, n);
        break;
      case 'S':
        scroll(n);
        break;
      case 'T':
        scroll(-n);
        break;
      case 'b':
        // last_ holds the character after line-drawing translation, and translating it again in
        // put() changes nothing.
        for (int i = 0; i < n; ++i) put(last_);
        break;
      case 'r':
        top_ = clampRow(arg(0, 1) - 1);
        bottom_ = clampRow(arg(1, rows_) - 1);
        // A region needs at least two rows; anything less selects the whole screen.
        if (bottom_ <= top_) top_ = 0, bottom_ = rows_ - 1;
        r_ = 0, c_ = 0;
        break;
      case 's':
        saved_ = {r_, c_, pen_};
        break;
      case 'u':
        r_ = saved_.r, c_ = saved_.c;
        break;
      case 'm':
        sgr(p);
        break;
      case 'h':
      case 'l':
        if (priv) mode(p, final == 'h');
        break;
      default:
        break;
    }
  }

  void mode(const std::vector<int>& p, bool on) {
    for (int m : p) {
      if (m == 25) cursorVisible_ = on;
      if (m == 7) autoWrap_ = on;
      if (m == 1049 || m == 47 || m == 1047) {
        if (on) saved_ = {r_, c_, pen_};
        // One set of cells serves for both the normal and the alternate screen, so entering and
        // leaving each clear it. The cursor is saved in the same place that ESC 7 uses.
        for (Cell& c : cells_) c = Cell{};
        if (!on) r_ = saved_.r, c_ = saved_.c;
      }
    }
  }

  void sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      // A parameter left out means 0, so a bare "m" resets the pen.
      const int v = p[i] < 0 ? 0 : p[i];
      if (v == 0) {
        pen_ = Cell{};
      } else if (v == 1) {
        pen_.bold = true;
      } else if (v == 22) {
        pen_.bold = false;
      } else if (v == 4) {
        pen_.underline = true;
      } else if (v == 24) {
        pen_.underline = false;
      } else if (v == 7) {
        pen_.reverse = true;
      } else if (v == 27) {
        pen_.reverse = false;
      } else if (v >= 30 && v <= 37) {
        pen_.fg = v - 30;
      } else if (v == 39) {
        pen_.fg = -1;
      } else if (v >= 40 && v <= 47) {
        pen_.bg = v - 40;
      } else if (v == 49) {
        pen_.bg = -1;
      } else if (v >= 90 && v <= 97) {
        pen_.fg = v - 90 + 8;
      } else if (v >= 100 && v <= 107) {
        pen_.bg = v - 100 + 8;
      } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
        (v == 38 ? pen_.fg : pen_.bg) = p[i + 2];
        // Skips the 5 and the colour number, which would otherwise be read as attributes: in
        // 38;5;4 the 4 is a colour, not underline.
        i += 2;
      }
    }
  }

  void put(char32_t ch) {
    // The wrap is put off until another character comes. After a character in column 79 of 80 the
    // cursor stays there; the next one goes to column 0 of the row below, scrolling if that was
    // the bottom margin.
    if (wrapNext_ && autoWrap_) {
      c_ = 0;
      index();
    }
    wrapNext_ = false;
    if (ch < 0x80 && (shiftedOut_ || g0LineDrawing_)) ch = lineDrawing(ch);
    Cell c = pen_;
    c.ch = ch;
    cell(r_, c_) = c;
    last_ = ch;
    if (c_ == cols_ - 1)
      wrapNext_ = autoWrap_;
    else
      ++c_;
  }

  static char32_t lineDrawing(char32_t ch) {
    switch (ch) {
      case 'j':
        return U'\u2518';
      case 'k':
        return U'\u2510';
      case 'l':
        return U'\u250C';
      case 'm':
        return U'\u2514';
      case 'n':
        return U'\u253C';
      case 'q':
        return U'\u2500';
      case 't':
        return U'\u251C';
      case 'u':
        return U'\u2524';
      case 'v':
        return U'\u2534';
      case 'w':
        return U'\u252C';
      case 'x':
        return U'\u2502';
      case 'a':
        return U'\u2592';
      case '~':
        return U'\u00B7';
      case '0':
        return U'\u2588';
      default:
        return ch;
    }
  }

  void index() {
    wrapNext_ = false;
    // Only the bottom margin itself scrolls. Below the region the cursor goes down to the last row
    // and stays there.
    if (r_ == bottom_)
      scroll(1);
    else if (r_ < rows_ - 1)
      ++r_;
  }
  void scroll(int n) { scrollRegion(top_, bottom_, n); }
  // Moves rows top..bottom up by n (down when n < 0), blank rows coming in.
  void scrollRegion(int top, int bottom, int n) {
    const int h = bottom - top + 1;
    // Works from a copy, so either direction is right without care for the order. For rows 5 to 10
    // and n = -2, row 7 takes row 5 while 5 and 6 become blank; an n as large as the band blanks
    // all of it.
    std::vector<Cell> band;
    for (int r = top; r <= bottom; ++r)
      for (int c = 0; c < cols_; ++c) band.push_back(cell(r, c));
    for (int r = 0; r < h; ++r) {
      const int from = r + n;
      for (int c = 0; c < cols_; ++c)
        cell(top + r, c) =
            from >= 0 && from < h ? band[static_cast<std::size_t>(from * cols_ + c)] : blank();
    }
  }
  void eraseLine(int how) {
    const int from = how == 0 ? c_ : 0, to = how == 1 ? c_ : cols_ - 1;
    for (int c = from; c <= to; ++c) cell(r_, c) = blank();
  }
  void eraseDisplay(int how) {
    if (how == 2 || how == 3) {
      for (Cell& c : cells_) c = blank();
      return;
    }
    // The cursor's row is erased in part, with the same `how`; the loops then clear the whole rows
    // below it or above it.
    eraseLine(how);
    if (how == 0)
      for (int r = r_ + 1; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = blank();
    else
      for (int r = 0; r < r_; ++r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = blank();
  }
  int clampRow(int r) const { return std::max(0, std::min(rows_ - 1, r)); }
  int clampCol(int c) const { return std::max(0, std::min(cols_ - 1, c)); }

  enum class State { Ground, Esc, Csi, Osc, Charset };
  struct Saved {
    int r = 0, c = 0;
    Cell pen;
  };

  int rows_, cols_;
  std::vector<Cell> cells_;
  int r_ = 0, c_ = 0;
  // The scroll region, both rows included, with top_ above bottom_ on a screen of more than one
  // row.
  int top_ = 0, bottom_;
  bool wrapNext_ = false;
  bool autoWrap_ = true;
  bool cursorVisible_ = true;
  bool shiftedOut_ = false;
  bool g0LineDrawing_ = false;
  int designating_ = 0;
  Cell pen_;
  Saved saved_;
  State state_ = State::Ground;
  std::string seq_;
  char32_t cp_ = 0;
  int utf8Left_ = 0;
  char32_t last_ = U' ';
};

}  // namespace quillory::bench
