// Start-up: the time from the start of the real STRIPA, STRIPB and STRIPC
// on a pty until their first screen, the menu bar, has been drawn (its last
// byte), against a minimal curses program (curses_screens) drawing the very
// same screen, taken from the program's pty, timed the same way: from the
// fork until the last byte of its first screen. Each start of ours is
// followed at once by a start of curses (A B A B), and the ratio is taken
// pair by pair.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

constexpr int kRuns = 15;
constexpr int kQuietMs = 150;
constexpr double kGoal = 1.2;

struct FirstScreen {
  double ms = -1;
  ScreenGrid screen;
};

// From the fork to the last byte of the first screen, which shows `text`.
FirstScreen firstScreen(const std::vector<std::string>& argv) {
  FirstScreen f;
  PtyProgram p(argv);
  if (!p.waitFor(MenuBar, 10'000)) return f;
  p.readUntilQuiet(kQuietMs);
  f.ms = msBetween(p.started(), p.lastByteAt());
  f.screen.feed(p.output());
  return f;
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "start-up: to the first screen drawn (last byte) on a pty, against curses drawing the same "
      "screen (%d rounds, each start paired with curses')\n",
      kRuns);
  printHeader();
  Scratch scratch;
  bool ok = true;
  for (const char* program : {"stripa", "stripb", "stripc"}) {
    const std::vector<std::string> argv = {(binDir() / program).string(),
                                           scratch.handover().string()};
    const FirstScreen first = firstScreen(argv);
    if (first.ms < 0) {
      std::printf("  %s did not show its menu bar\n", program);
      ok = false;
      continue;
    }
    const fs::path file = scratch.root() / (std::string(program) + ".screen");
    std::FILE* f = std::fopen(file.c_str(), "w");
    first.screen.write(f);
    std::fclose(f);
    const std::vector<std::string> curses = {(binDir() / "curses_screens").string(), file.string()};
    Paired starts;
    bool same = true;
    // A first round to warm the caches, not counted.
    firstScreen(argv);
    firstScreen(curses);
    for (int r = 0; r < kRuns; ++r) {
      const FirstScreen a = firstScreen(argv), b = firstScreen(curses);
      if (a.ms < 0 || b.ms < 0) {
        std::printf("  %s: %s did not show the menu bar\n", program,
                    a.ms < 0 ? program : "curses_screens");
        return 1;
      }
      same = same && b.screen.looksLike(a.screen);
      starts.add(a.ms, b.ms);
    }
    printRow(std::string(program) + ": start to the menu bar drawn", starts, Unit::Ms, "curses",
             ratioGoal(starts, kGoal));
    if (!same) std::printf("  note: curses showed the screen otherwise than %s did\n", program);
  }
  return ok ? 0 : 1;
}
