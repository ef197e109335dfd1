// Bytes to the terminal: what the real STRIPA writes to its pty (25 x 80,
// TERM=xterm-256color) for typing a 48-character line into a label line
// field, for two screen changes (menu bar to the load screen, load screen
// to the label screen) and for a full repaint (the window made smaller and
// large again). Compared with
//   - a minimal curses program (curses_screens) showing the very same
//     screens, key by key: the screens STRIPA showed are taken from its pty
//     (bench/screen_grid.h) and drawn through ncurses, so the curses program
//     types the same text into a field of the same colours on the same
//     screen;
//   - the limit: the characters alone (one byte a typed character; for a
//     screen change the characters of the cells that changed, blanks left
//     out; for a full repaint every cell's character, blanks left out: a
//     terminal can be told to erase a run of cells in a few bytes).
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

constexpr int kQuietMs = 50;
constexpr std::string_view kLine = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234";
constexpr double kGoalPerChar = 12;

// What one step cost and the screen after it.
struct Step {
  std::size_t bytes = 0;
  ScreenGrid screen;
};

struct Road {
  std::vector<ScreenGrid> screens;  // in the order curses_screens shows them
  Step toLoad, toLabel, repaint;
  std::vector<Step> typed;
  bool ok = false;
};

// Follows a program's pty into a grid.
class Follower {
 public:
  explicit Follower(PtyProgram& p) : p_(p) {}
  // Types the keys, waits for `text` (when given) and for quiet; the bytes
  // that came since the keys and the screen then.
  Step step(std::string_view keysToType, std::string_view text = {}, int quietMs = kQuietMs) {
    const std::size_t from = p_.output().size();
    p_.type(keysToType);
    if (!text.empty() && !p_.waitFor(text, 10'000)) throw std::runtime_error("lost");
    p_.readUntilQuiet(quietMs);
    grid_.feed(std::string_view(p_.output()).substr(from));
    return {p_.output().size() - from, grid_};
  }

 private:
  PtyProgram& p_;
  ScreenGrid grid_;
};

Road stripa() {
  Road r;
  Scratch s;
  writeLb1(s.labels() / "BENCH.LB1", {}, "5", "48");
  PtyProgram p({(binDir() / "stripa").string(), s.handover().string()});
  Follower f(p);
  try {
    r.screens.push_back(f.step("", MenuBar, 300).screen);
    r.screens.push_back(f.step(keys::Right).screen);
    r.toLoad = f.step(keys::Enter, "BENCH.LB1", 300);
    r.screens.push_back(r.toLoad.screen);
    r.screens.push_back(f.step("BENCH").screen);
    // The label screen follows a one-second pause.
    r.toLabel = f.step(keys::Enter, {}, 1'500);
    r.screens.push_back(r.toLabel.screen);
    for (char c : kLine) {
      r.typed.push_back(f.step(std::string(1, c)));
      r.screens.push_back(r.typed.back().screen);
    }
    p.resize(20, 70);
    f.step("", {}, 300);
    p.resize(25, 80);
    r.repaint = f.step("", {}, 300);
    r.ok = r.repaint.screen.looksLike(r.screens.back());
  } catch (const std::exception&) {
  }
  return r;
}

struct Curses {
  std::size_t toLoad = 0, toLabel = 0, repaint = 0;
  std::vector<std::size_t> typed;
  int wrongScreens = 0;  // screens curses did not show as STRIPA did
  bool ok = false;
};

Curses curses(const Road& road, const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "w");
  for (const ScreenGrid& g : road.screens) g.write(f);
  std::fclose(f);
  Curses c;
  PtyProgram p({(binDir() / "curses_screens").string(), file.string()});
  Follower follow(p);
  std::size_t at = 0;
  auto next = [&] {
    Step s = follow.step("n");
    if (!s.screen.looksLike(road.screens[++at])) ++c.wrongScreens;
    return s.bytes;
  };
  try {
    if (!follow.step("", {}, 300).screen.looksLike(road.screens[0])) ++c.wrongScreens;
    next();  // LOAD NEW LABEL highlighted
    c.toLoad = next();
    next();  // the name typed
    c.toLabel = next();
    for (std::size_t i = 0; i < kLine.size(); ++i) c.typed.push_back(next());
    c.repaint = follow.step("r").bytes;
    p.type("q");
    c.ok = p.waitExit(5'000).has_value();
  } catch (const std::exception&) {
  }
  return c;
}

double medianOf(const std::vector<std::size_t>& v) {
  std::vector<double> d(v.begin(), v.end());
  return median(d);
}
double sumOf(const std::vector<std::size_t>& v) {
  double s = 0;
  for (auto n : v) s += static_cast<double>(n);
  return s;
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "terminal bytes: stripa on a 25 x 80 pty, TERM=xterm-256color, against curses showing the "
      "same screens and the limit\n");
  printHeader();
  const Road r = stripa();
  if (!r.ok) {
    std::printf("  stripa did not show what was expected\n");
    return 1;
  }
  const fs::path file =
      fs::temp_directory_path() / ("quillory-screens-" + std::to_string(getpid()));
  const Curses c = curses(r, file);
  fs::remove(file);
  if (!c.ok) {
    std::printf("  curses_screens did not run through\n");
    return 1;
  }
  std::vector<std::size_t> typed;
  for (const Step& s : r.typed) typed.push_back(s.bytes);
  const double ours = medianOf(typed), line = sumOf(typed);
  printRow("typed character (median of 48)", bytes(ours), bytes(medianOf(c.typed)) + " curses",
           ours, medianOf(c.typed), "<= 12 B", ours <= kGoalPerChar);
  printRow("typed character (median of 48)", bytes(ours), "1 B limit", ours, 1, "", {});
  printRow("typing the 48-character line", bytes(line), bytes(sumOf(c.typed)) + " curses", line,
           sumOf(c.typed), "", {});
  printRow("typing the 48-character line", bytes(line), bytes(48) + " limit", line, 48, "", {});
  struct Change {
    const char* what;
    std::size_t ours, curses, limit;
  };
  const Change changes[] = {
      {"screen change: menu bar -> load screen", r.toLoad.bytes, c.toLoad,
       r.screens[1].changedCharBytes(r.screens[2], true)},
      {"screen change: load -> label screen", r.toLabel.bytes, c.toLabel,
       r.screens[3].changedCharBytes(r.screens[4], true)},
      {"full repaint (window resized)", r.repaint.bytes, c.repaint,
       r.repaint.screen.allCharBytes(true)},
  };
  for (const Change& ch : changes) {
    const double o = static_cast<double>(ch.ours);
    printRow(ch.what, bytes(o), bytes(static_cast<double>(ch.curses)) + " curses", o,
             static_cast<double>(ch.curses), "", {});
    printRow(ch.what, bytes(o), bytes(static_cast<double>(ch.limit)) + " limit", o,
             static_cast<double>(ch.limit), "", {});
  }
  if (c.wrongScreens > 0)
    std::printf("  note: curses showed %d of the screens otherwise than stripa did\n",
                c.wrongScreens);
  return 0;
}
