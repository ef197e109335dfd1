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
// In rounds: each road of STRIPA is followed at once by curses showing that
// road's screens (A B A B), and each figure of ours is paired with curses'
// of the same round (a typed character with the same character).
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
constexpr int kRounds = 3;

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

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "terminal bytes: stripa on a 25 x 80 pty, TERM=xterm-256color, against curses showing the "
      "same screens and the limit (%d rounds, curses after each road of stripa)\n",
      kRounds);
  const fs::path file =
      fs::temp_directory_path() / ("quillory-screens-" + std::to_string(getpid()));
  // Against curses, and against the limit.
  Paired typed, typedLimit, line, lineLimit;
  struct Change {
    const char* what;
    Paired curses, limit;
  };
  Change changes[] = {{"screen change: menu bar -> load screen", {}, {}},
                      {"screen change: load -> label screen", {}, {}},
                      {"full repaint (window resized)", {}, {}}};
  int wrongScreens = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Road r = stripa();
    if (!r.ok) {
      std::printf("  stripa did not show what was expected\n");
      return 1;
    }
    const Curses c = curses(r, file);
    fs::remove(file);
    if (!c.ok) {
      std::printf("  curses_screens did not run through\n");
      return 1;
    }
    wrongScreens = std::max(wrongScreens, c.wrongScreens);
    double ours = 0, theirs = 0;
    for (std::size_t i = 0; i < r.typed.size(); ++i) {
      const auto a = static_cast<double>(r.typed[i].bytes);
      const auto b = static_cast<double>(c.typed[i]);
      typed.add(a, b);
      typedLimit.add(a, 1);
      ours += a;
      theirs += b;
    }
    line.add(ours, theirs);
    lineLimit.add(ours, static_cast<double>(kLine.size()));
    const std::size_t of[][3] = {
        {r.toLoad.bytes, c.toLoad, r.screens[1].changedCharBytes(r.screens[2], true)},
        {r.toLabel.bytes, c.toLabel, r.screens[3].changedCharBytes(r.screens[4], true)},
        {r.repaint.bytes, c.repaint, r.repaint.screen.allCharBytes(true)},
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
      changes[i].curses.add(static_cast<double>(of[i][0]), static_cast<double>(of[i][1]));
      changes[i].limit.add(static_cast<double>(of[i][0]), static_cast<double>(of[i][2]));
    }
  }
  printHeader();
  printRow("typed character (each of 48)", typed, Unit::Bytes, "curses",
           atMostGoal(typed, kGoalPerChar, Unit::Bytes));
  printRow("typed character (each of 48)", typedLimit, Unit::Bytes, "limit", noGoal());
  printRow("typing the 48-character line", line, Unit::Bytes, "curses", noGoal());
  printRow("typing the 48-character line", lineLimit, Unit::Bytes, "limit", noGoal());
  for (const Change& ch : changes) {
    printRow(ch.what, ch.curses, Unit::Bytes, "curses", noGoal());
    printRow(ch.what, ch.limit, Unit::Bytes, "limit", noGoal());
  }
  if (wrongScreens > 0)
    std::printf("  note: curses showed up to %d of the screens otherwise than stripa did\n",
                wrongScreens);
  return 0;
}
