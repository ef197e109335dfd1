// Rendering frames of the screen model as the difference from what the
// terminal shows.
#include "platform/terminal/terminal_render.h"

#include <optional>

namespace quillory {
namespace {

// The letter of each line-drawing character in the terminal's alternate
// character set (the VT100 names that terminfo's acsc maps).
char acsLetter(LineGlyph g) {
  switch (g) {
    case LineGlyph::HLine:
      return 'q';
    case LineGlyph::VLine:
      return 'x';
    case LineGlyph::ULCorner:
      return 'l';
    case LineGlyph::URCorner:
      return 'k';
    case LineGlyph::LLCorner:
      return 'm';
    case LineGlyph::LRCorner:
      return 'j';
    case LineGlyph::LTee:
      return 't';
    case LineGlyph::RTee:
      return 'u';
    case LineGlyph::BTee:
      return 'v';
    case LineGlyph::TTee:
      return 'w';
    case LineGlyph::Plus:
      return 'n';
    case LineGlyph::Board:
      return 'h';
    case LineGlyph::CheckerBoard:
      return 'a';
    case LineGlyph::Block:
      return '0';
    case LineGlyph::Bullet:
      return '~';
    case LineGlyph::Diamond:
      return '`';
    case LineGlyph::Degree:
      return 'f';
    case LineGlyph::PlusMinus:
      return 'g';
    case LineGlyph::LessEqual:
      return 'y';
    case LineGlyph::GreaterEqual:
      return 'z';
    case LineGlyph::Pi:
      return '{';
    case LineGlyph::Sterling:
      return '}';
    case LineGlyph::UpArrow:
      return '-';
    case LineGlyph::DownArrow:
      return '.';
    case LineGlyph::LeftArrow:
      return ',';
    case LineGlyph::RightArrow:
      return '+';
    case LineGlyph::None:
      break;
  }
  // 0 means that there is no letter to look up; the FrameRenderer constructor then falls back to
  // ASCII.
  return 0;
}

// `n` must not be negative, since the cast would turn it into a huge size to reserve.
// cheapestMove() calls this only with distances above 0.
std::string repeated(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// On equal length the earlier candidate stays, so the order of the calls in cheapestMove() settles
// ties.
void keepShorter(std::optional<std::string>& best, std::string candidate) {
  if (!best || candidate.size() < best->size()) best = std::move(candidate);
}

}  // namespace

// Works out the pen of all 256 colour pairs and the bytes of all 256 codes in advance, so that
// drawing only looks them up. The pen index is fg * 16 + bg, as lookOf() packs it: 14 on 1 is 225.
FrameRenderer::FrameRenderer(const TerminalCapabilities& caps, const LocaleGlyphs& glyphs)
    : caps_(caps) {
  for (int fg = 0; fg < 16; ++fg)
    for (int bg = 0; bg < 16; ++bg)
      pens_[static_cast<std::size_t>(fg * 16 + bg)] = terminalColours(
          Colours{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)}, caps_.colours);
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<std::uint8_t>(code);
    Glyph& g = glyphs_[c];
    if (glyphs.native(c)) {
      g.bytes = glyphs.bytes(c);
      continue;
    }
    char letter = acsLetter(lineGlyph(c));
    // The capability table gives the terminal's own byte for the letter, 0 where it has none.
    // Without a sequence to enter the alternate set that byte would show as an ordinary letter, so
    // ASCII is used then too.
    char shown = letter ? caps_.acs[static_cast<unsigned char>(letter)] : 0;
    if (shown != 0 && !caps_.enterAcs.empty()) {
      g.bytes.assign(1, shown);
      g.acs = true;
    } else {
      g.bytes.assign(1, nearestAscii(c));
    }
  }
}

void FrameRenderer::setWindow(int rows, int cols) {
  winRows_ = rows;
  winCols_ = cols;
  forget();
}

// Marks everything known about the terminal as unknown, which makes the next frame() clear and
// repaint. A cursor row of -1 rules out relative moves, and a cursorShown_ of -1 equals neither 0
// nor 1, so the cursor's visibility is sent again.
void FrameRenderer::forget() {
  screenKnown_ = false;
  attributesKnown_ = false;
  coloursKnown_ = false;
  cursorRow_ = cursorCol_ = -1;
  cursorShown_ = -1;
}

FrameRenderer::Look FrameRenderer::lookOf(const Cell& cell) const {
  Look look;
  // Code 0 is stored as a space, so that a cell changing between the two is not drawn again.
  look.code = cell.ch == 0 ? ' ' : cell.ch;
  look.colours = static_cast<std::uint8_t>((cell.colours.fg & 15) * 16 + (cell.colours.bg & 15));
  look.known = true;
  return look;
}

// True when `look` could be written without any control from setPen(). The two must agree on what
// matters: neither compares colours on a terminal without them, nor the character set for a blank.
bool FrameRenderer::penShows(const Look& look) const {
  const TerminalColours& want = pens_[look.colours];
  if (!attributesKnown_ || pen_.reverse != want.reverse || pen_.bold != want.bold) return false;
  if (caps_.colours > 0 && (!coloursKnown_ || pen_.bg != want.bg || pen_.fg != want.fg))
    return false;
  return isBlank(look) || acsOn_ == glyphs_[look.code].acs;
}

void FrameRenderer::resetPen(std::string& out) {
  out += caps_.resetAttributes;
  // Where the reset sequence already contains the one that leaves the alternate set, it is not
  // sent a second time.
  const bool resetLeavesAcs = caps_.resetAttributes.find(caps_.exitAcs) == std::string::npos;
  if ((acsOn_ || !attributesKnown_) && !caps_.exitAcs.empty() && resetLeavesAcs)
    out += caps_.exitAcs;
  acsOn_ = false;
  pen_.bold = pen_.reverse = false;
  attributesKnown_ = true;
  coloursKnown_ = false;  // some terminals reset the colours with the attributes
}

// Bold and reverse are only ever turned off by a full reset, which also forgets the colours, so
// the reset has to come before them. With 8 colours, going from 14 on 1 to 6 on 1 keeps terminal
// colours 3 and 4 and only drops bold, yet both colours are sent again after the reset.
void FrameRenderer::setPen(const Look& look, std::string& out) {
  const TerminalColours& want = pens_[look.colours];
  const bool blank = isBlank(look);
  if (!attributesKnown_ || (pen_.bold && !want.bold) || (pen_.reverse && !want.reverse))
    resetPen(out);
  if (want.bold && !pen_.bold) out += caps_.bold;
  if (want.reverse && !pen_.reverse) out += caps_.reverse;
  pen_.bold = want.bold;
  pen_.reverse = want.reverse;
  if (caps_.colours > 0) {
    if (!coloursKnown_ || pen_.fg != want.fg) out += caps_.foreground(want.fg & 15);
    if (!coloursKnown_ || pen_.bg != want.bg) out += caps_.background(want.bg & 15);
    pen_.fg = want.fg;
    pen_.bg = want.bg;
    coloursKnown_ = true;
  }
  const bool acs = glyphs_[look.code].acs;
  if (!blank && acs != acsOn_) {
    out += acs ? caps_.enterAcs : caps_.exitAcs;
    acsOn_ = acs;
  }
}

// Weighs absolute addressing, home, and a vertical move joined to a horizontal one, and returns
// the shortest in bytes. It starts from cursorRow_ and cursorCol_ but changes nothing, so
// eraseRun() can use it to ask for a price. The result is empty when the terminal offers no way.
std::string FrameRenderer::cheapestMove(int row, int col) const {
  std::optional<std::string> best;
  if (caps_.moveTo) best = caps_.moveTo(row, col);
  if (row == 0 && col == 0 && !caps_.home.empty()) keepShorter(best, caps_.home);
  // From an unknown position only the absolute moves above are possible.
  if (cursorRow_ < 0) return best.value_or("");

  std::optional<std::string> vertical;
  const int down = row - cursorRow_;
  if (down == 0) vertical = "";
  if (down != 0 && caps_.row) keepShorter(vertical, caps_.row(row));
  if (down > 0 && caps_.down) keepShorter(vertical, caps_.down(down));
  if (down > 0 && !caps_.down1.empty()) keepShorter(vertical, repeated(caps_.down1, down));
  if (down < 0 && caps_.up) keepShorter(vertical, caps_.up(-down));
  if (down < 0 && !caps_.up1.empty()) keepShorter(vertical, repeated(caps_.up1, -down));
  if (!vertical) return best.value_or("");

  // Sideways from `from` on the same row.
  auto sideways = [&](int from) {
    std::optional<std::string> h;
    const int right = col - from;
    if (right == 0) h = "";
    if (right != 0 && caps_.column) keepShorter(h, caps_.column(col));
    if (right > 0 && caps_.right) keepShorter(h, caps_.right(right));
    if (right > 0 && !caps_.right1.empty()) keepShorter(h, repeated(caps_.right1, right));
    if (right < 0 && caps_.left) keepShorter(h, caps_.left(-right));
    if (right < 0 && !caps_.left1.empty()) keepShorter(h, repeated(caps_.left1, -right));
    return h;
  };
  std::optional<std::string> horizontal = sideways(cursorCol_);
  // Going left may also start from column 0: from column 70 to column 2, a carriage return and a
  // move of 2 to the right compete with a move of 68 to the left.
  if (col < cursorCol_ && !caps_.carriageReturn.empty()) {
    if (auto fromStart = sideways(0)) keepShorter(horizontal, caps_.carriageReturn + *fromStart);
  }
  if (horizontal) keepShorter(best, *vertical + *horizontal);
  return best.value_or("");
}

void FrameRenderer::moveCursor(int row, int col, std::string& out) {
  if (row == cursorRow_ && col == cursorCol_) return;
  // Over a few cells of the same row that already look as the pen draws
  // them, writing them again is shorter than any control.
  std::string move = cheapestMove(row, col);
  if (row == cursorRow_ && cursorCol_ >= 0 && col > cursorCol_ && col - cursorCol_ <= 8) {
    std::string again;
    int c = cursorCol_;
    // Stops at the first cell whose content is unknown or would need another pen; the rewrite then
    // falls short of `col` and the control sequence is used.
    for (; c < col && shown(row, c).known && penShows(shown(row, c)); ++c)
      again += glyphs_[shown(row, c).code].bytes;
    if (c == col && again.size() <= move.size()) move = std::move(again);
  }
  if (!caps_.moveInStandout && (pen_.bold || pen_.reverse)) resetPen(out);
  out += move;
  cursorRow_ = row;
  cursorCol_ = col;
}

void FrameRenderer::writeCell(int row, int col, const Look& look, std::string& out) {
  // The move comes before the pen, because it may rewrite cells with the pen in force or reset it.
  moveCursor(row, col, out);
  setPen(look, out);
  shown(row, col) = look;
  // A terminal that wraps at once would scroll on its bottom right cell.
  const bool scrollsAtCorner =
      caps_.autoMargins && !caps_.eatNewlineGlitch && row == winRows_ - 1 && col == winCols_ - 1;
  if (!scrollsAtCorner) out += glyphs_[look.code].bytes;
  ++cursorCol_;
  // At the right edge the terminal's cursor waits to wrap: where it stands
  // then differs between terminals.
  if (cursorCol_ >= winCols_ || scrollsAtCorner) cursorRow_ = cursorCol_ = -1;
}

// Draws `count` equal blanks by erasing them. On false nothing has been written and no state has
// changed, so the caller can still write the cells one by one.
bool FrameRenderer::eraseRun(int row, int col, int count, const Look& look, std::string& out) {
  // Erased cells take the background in force only where the terminal
  // erases in it (bce); without colours they are plain blanks anyway.
  if (pens_[look.colours].reverse || pens_[look.colours].bold) return false;
  if (caps_.colours > 0 && !caps_.backColourErase) return false;
  // Erasing to the end of the line would reach cells beyond the screen's
  // in a wider window.
  const bool toLineEnd =
      col + count == ScreenModel::Cols && winCols_ == ScreenModel::Cols && !caps_.eraseLine.empty();
  std::string erase;
  std::size_t after = 0;
  if (toLineEnd) {
    erase = caps_.eraseLine;
  } else if (caps_.eraseChars) {
    erase = caps_.eraseChars(count);
    // The cursor stays where the erasing began: the next cell costs a move.
    const int savedRow = cursorRow_, savedCol = cursorCol_;
    // cheapestMove() measures from the recorded cursor, so it is set to the start of the run for
    // the question and put back afterwards: nothing has been sent yet, and moveCursor() below
    // needs the real position.
    cursorRow_ = row;
    cursorCol_ = col;
    if (col + count < ScreenModel::Cols) after = cheapestMove(row, col + count).size();
    cursorRow_ = savedRow;
    cursorCol_ = savedCol;
  }
  // Writing the blanks costs one byte each. An erase of 5 bytes with a following move of 6 pays
  // for 20 cells, but not for 10.
  if (erase.empty() || erase.size() + after >= static_cast<std::size_t>(count)) return false;
  moveCursor(row, col, out);
  setPen(look, out);
  out += erase;
  // Erasing does not move the cursor, so only the record of the cells changes.
  for (int c = col; c < col + count; ++c) shown(row, c) = look;
  return true;
}

void FrameRenderer::clearScreen(std::string& out) {
  resetPen(out);
  // A terminal that erases in the background colour would otherwise clear to the last one used.
  if (caps_.backColourErase) out += caps_.originalColours;
  out += caps_.clear;
  for (auto& row : shown_) row.fill(Look{});
  // Clearing leaves the cursor at the top left; without a clear sequence its position stays
  // unknown.
  cursorRow_ = caps_.clear.empty() ? -1 : 0;
  cursorCol_ = caps_.clear.empty() ? -1 : 0;
  screenKnown_ = true;
}

// Compares each row with what is recorded as shown and writes only the cells that differ, so an
// unchanged screen gives at most cursor controls.
std::string FrameRenderer::frame(const ScreenModel& screen) {
  std::string out;
  if (!screenKnown_) clearScreen(out);
  for (int r = 0; r < ScreenModel::Rows; ++r) {
    std::array<Look, ScreenModel::Cols> want;
    auto wanted = [&want](int c) -> const Look& { return want[static_cast<std::size_t>(c)]; };
    // The whole row is gathered first, because the search for blank runs looks ahead. The model
    // counts rows and columns from 1, the renderer from 0.
    for (int c = 0; c < ScreenModel::Cols; ++c)
      want[static_cast<std::size_t>(c)] = lookOf(screen.cell(r + 1, c + 1));
    for (int c = 0; c < ScreenModel::Cols;) {
      if (shown(r, c) == wanted(c)) {
        ++c;
        continue;
      }
      if (isBlank(wanted(c))) {
        int n = 1;
        // The run takes in only cells that want this same blank and do not show it yet; a cell
        // that is already right ends it.
        while (c + n < ScreenModel::Cols && wanted(c + n) == wanted(c) &&
               shown(r, c + n) != wanted(c))
          ++n;
        // If the erase is refused, one cell is written below and the rest of the run is tried
        // again, one cell shorter.
        if (n >= 4 && eraseRun(r, c, n, wanted(c), out)) {
          c += n;
          continue;
        }
      }
      writeCell(r, c, wanted(c), out);
      ++c;
    }
  }
  const bool visible = screen.cursorVisible();
  // A hidden cursor may stay where the last cell left it, unless the
  // terminal cannot hide it.
  if (visible || caps_.hideCursor.empty())
    moveCursor(screen.cursorRow() - 1, screen.cursorCol() - 1, out);
  if (cursorShown_ != (visible ? 1 : 0)) {
    out += visible ? caps_.showCursor : caps_.hideCursor;
    cursorShown_ = visible ? 1 : 0;
  }
  return out;
}

// Clears the terminal and writes the lines from the top, cut to the window's width and height,
// without recording them in shown_.
std::string FrameRenderer::notice(const std::string* text, int count) {
  std::string out;
  clearScreen(out);
  for (int i = 0; i < count && i < winRows_; ++i) {
    if (caps_.moveTo) out += caps_.moveTo(i, 0);
    out += text[i].substr(0, static_cast<std::size_t>(winCols_));
  }
  out += caps_.hideCursor;
  // The notice is not a frame, so the next frame() has to start from a cleared screen.
  // cursorShown_ is set after forget(), which would otherwise wipe out that the cursor has just
  // been hidden.
  forget();
  cursorShown_ = 0;
  return out;
}

}  // namespace quillory
