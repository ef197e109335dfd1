// Bytes to the terminal: what STRIPA writes to its pty for one typed
// character in a label line field, for a full screen change (menu bar to
// the stock selection, and the confirmation to the label screen) and for a
// full repaint of the 25 x 80 screen (the window made smaller and large
// again); against a minimal ncurses program changing one coloured cell and
// moving the cursor, the floor for any curses program. Goal: a typed
// character costs no more than that floor, and no key repaints the whole
// screen.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kQuietMs = 250;

struct Floor {
  std::size_t oneCell = 0;
  std::size_t repaint = 0;
  bool ok = false;
};

Floor ncursesFloor() {
  PtyProgram p({(binDir() / "ncurses_one_cell").string()});
  if (p.readUntilQuiet(kQuietMs).bytes == 0) return {};
  Floor f;
  p.type("k");
  f.oneCell = p.readUntilQuiet(kQuietMs).bytes;
  p.type("k");
  f.repaint = p.readUntilQuiet(kQuietMs).bytes;
  p.type("k");
  f.ok = p.waitExit(5'000).has_value();
  return f;
}

struct Program {
  std::size_t toStockSelection = 0;
  std::size_t toLabelScreen = 0;
  std::vector<std::size_t> perCharacter;
  std::vector<std::size_t> perBackspace;
  std::size_t repaint = 0;
  bool ok = false;
};

Program stripa() {
  Scratch scratch;
  PtyProgram p({(binDir() / "stripa").string(), scratch.handover().string()});
  Program r;
  if (!p.waitFor("EXIT T0 MENU", 10'000)) return r;
  p.readUntilQuiet(kQuietMs);
  p.type(keys::Enter);
  r.toStockSelection = p.readUntilQuiet(kQuietMs).bytes;
  p.type(keys::Enter);  // the first width
  p.readUntilQuiet(kQuietMs);
  p.type(keys::Enter);  // the first height
  p.readUntilQuiet(kQuietMs);
  p.type("y");
  // The label screen follows a one-second pause.
  r.toLabelScreen = p.readUntilQuiet(1'500).bytes;
  for (char c : std::string("LABEL LINE")) {
    p.type(std::string(1, c));
    r.perCharacter.push_back(p.readUntilQuiet(kQuietMs).bytes);
  }
  for (int i = 0; i < 4; ++i) {
    p.type(keys::Backspace);
    r.perBackspace.push_back(p.readUntilQuiet(kQuietMs).bytes);
  }
  p.resize(20, 70);
  p.readUntilQuiet(kQuietMs);
  p.resize(25, 80);
  r.repaint = p.readUntilQuiet(kQuietMs).bytes;
  r.ok = !r.perCharacter.empty() && r.repaint > 0;
  return r;
}

double mean(const std::vector<std::size_t>& v) {
  double sum = 0;
  for (auto n : v) sum += static_cast<double>(n);
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

std::size_t largest(const std::vector<std::size_t>& v) {
  std::size_t m = 0;
  for (auto n : v) m = std::max(m, n);
  return m;
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("bytes to the terminal: stripa on a 25 x 80 pty, TERM=xterm-256color\n");
  Floor f = ncursesFloor();
  Program p = stripa();
  if (!f.ok || !p.ok) {
    std::printf("  did not get there (%s did not show what was expected)\n",
                f.ok ? "stripa" : "ncurses_one_cell");
    return 1;
  }
  // The first character of a field also wipes it to dots (the field
  // editor's rule), so it changes the whole field, not one cell.
  const std::size_t firstKey = p.perCharacter.front();
  const std::vector<std::size_t> oneCellKeys(p.perCharacter.begin() + 1, p.perCharacter.end());
  const std::size_t typedMax = std::max(largest(oneCellKeys), largest(p.perBackspace));
  const std::size_t anyKeyMax = std::max(typedMax, firstKey);
  std::printf("  %-44s %7zu bytes\n", "first character of a field (+ its dots)", firstKey);
  std::printf("  %-44s %7.1f bytes (largest %zu)\n", "each further character", mean(oneCellKeys),
              largest(oneCellKeys));
  std::printf("  %-44s %7.1f bytes (largest %zu)\n", "Backspace in a line field",
              mean(p.perBackspace), largest(p.perBackspace));
  std::printf("  %-44s %7zu bytes\n", "floor: ncurses, one coloured cell + cursor", f.oneCell);
  std::printf("  %-44s %7zu bytes\n", "menu bar -> stock selection (Enter)", p.toStockSelection);
  std::printf("  %-44s %7zu bytes\n", "confirmation -> label screen (Y)", p.toLabelScreen);
  std::printf("  %-44s %7zu bytes\n", "full repaint of 25 x 80 (window resized)", p.repaint);
  std::printf("  %-44s %7zu bytes\n", "full repaint, ncurses program (clearok)", f.repaint);
  std::printf("  goal: a typed key costs no more than the floor (largest %zu <= %zu): %s\n",
              typedMax, f.oneCell, typedMax <= f.oneCell ? "met" : "MISSED");
  std::printf("  goal: no key repaints the whole screen (largest key %zu < repaint %zu): %s\n",
              anyKeyMax, p.repaint, anyKeyMax * 4 < p.repaint ? "met" : "MISSED");
  return 0;
}
