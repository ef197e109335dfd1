// Idle: the processor time (user + system from /proc/PID/stat, and the
// finer time on the processor from schedstat) of the real STRIPA on a pty
// over 3 seconds while it waits at its menu bar, and while it sits in its
// 3-second pause (the data path check failing on a drive that is not
// mounted), against the minimal curses program (curses_screens) waiting
// for a key over the same 3 seconds. All three are watched side by side,
// in rounds: each round a new pause, and a window of the three together,
// so that each figure of ours is paired with curses' over the same window.
// The goal: next to nothing, the programs sleep while they wait.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

constexpr int kWindowMs = 3'000;
constexpr int kRounds = 5;
constexpr double kGoalMs = 10.0;

std::unique_ptr<PtyProgram> atMenuBar(const Scratch& s) {
  auto p = std::make_unique<PtyProgram>(
      std::vector<std::string>{(binDir() / "stripa").string(), s.handover().string()});
  if (!p->waitFor(MenuBar, 10'000)) return nullptr;
  p->readUntilQuiet(200);
  return p;
}

// STRIPA in its pause: LOAD NEW LABEL on a drive that is not there.
std::unique_ptr<PtyProgram> inPause(const Scratch& notMounted) {
  auto p = atMenuBar(notMounted);
  if (!p) return nullptr;
  p->type(std::string(keys::Right) + std::string(keys::Enter));
  if (!p->waitFor("NOT READY", 10'000)) return nullptr;
  return p;
}

// Processor time over one window, user+system and on the CPU.
struct Idle {
  Paired stat, sched;
};

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "idle: processor time over %d s on a pty, against curses waiting for a key over the same "
      "window (%d rounds)\n",
      kWindowMs / 1000, kRounds);
  Scratch scratch, notMounted(/*mountDriveC=*/false);
  auto menu = atMenuBar(scratch);
  if (!menu) {
    std::printf("  stripa did not show its menu bar\n");
    return 1;
  }
  ScreenGrid g;
  g.feed(menu->output());
  const fs::path file = scratch.root() / "menu.screen";
  std::FILE* f = std::fopen(file.c_str(), "w");
  g.write(f);
  std::fclose(f);
  PtyProgram curses({(binDir() / "curses_screens").string(), file.string()});
  if (!curses.waitFor(MenuBar, 10'000)) {
    std::printf("  curses_screens did not draw its screen\n");
    return 1;
  }
  curses.readUntilQuiet(200);
  Idle atMenu, inAPause;
  std::vector<double> windowMs;
  for (int r = 0; r < kRounds; ++r) {
    auto pause = inPause(notMounted);
    if (!pause) {
      std::printf("  stripa did not show its pause\n");
      return 1;
    }
    const auto m0 = menu->cpu(), p0 = pause->cpu(), c0 = curses.cpu();
    const auto t0 = SteadyClock::now();
    // Reads all three ptys for the window, so none of them blocks on output.
    while (msSince(t0) < kWindowMs) {
      menu->readSome(0);
      curses.readSome(0);
      pause->readSome(static_cast<int>(std::min(100.0, kWindowMs - msSince(t0))) + 1);
    }
    windowMs.push_back(msSince(t0));
    const auto m1 = menu->cpu(), p1 = pause->cpu(), c1 = curses.cpu();
    const double cStat = c1.statMs - c0.statMs, cSched = c1.schedMs - c0.schedMs;
    atMenu.stat.add(m1.statMs - m0.statMs, cStat);
    atMenu.sched.add(m1.schedMs - m0.schedMs, cSched);
    inAPause.stat.add(p1.statMs - p0.statMs, cStat);
    inAPause.sched.add(p1.schedMs - p0.schedMs, cSched);
  }
  const Spread windows = spreadOf(windowMs);
  printHeader();
  // curses waiting takes next to nothing: a ratio to it says nothing.
  auto rows = [&](const std::string& what, const Idle& i) {
    printRow(what + ", user+system", i.stat, Unit::Ms, "curses",
             underGoal(i.stat, kGoalMs, Unit::Ms), false);
    printRow(what + ", on the CPU", i.sched, Unit::Ms, "curses",
             underGoal(i.sched, kGoalMs, Unit::Ms), false);
  };
  rows("waiting at the menu bar", atMenu);
  rows("inside a 3-second pause", inAPause);
  std::printf("  windows of %.2f s (%.2f-%.2f); user+system counts in clock ticks of %.0f ms\n",
              windows.median / 1000, windows.min / 1000, windows.max / 1000,
              1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  return 0;
}
