// Idle: the processor time (user + system from /proc/PID/stat, and the
// finer time on the processor from schedstat) of the real STRIPA on a pty
// over 3 seconds while it waits at its menu bar, and while it sits in its
// 3-second pause (the data path check failing on a drive that is not
// mounted), against the minimal curses program (curses_screens) waiting
// for a key over the same 3 seconds. All three are watched side by side.
// The goal: next to nothing, the programs sleep while they wait.
#include <cstdio>
#include <memory>
#include <string>

#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

constexpr int kWindowMs = 3'000;
constexpr double kGoalMs = 10.0;

std::unique_ptr<PtyProgram> atMenuBar(const Scratch& s) {
  auto p = std::make_unique<PtyProgram>(
      std::vector<std::string>{(binDir() / "stripa").string(), s.handover().string()});
  if (!p->waitFor(MenuBar, 10'000)) return nullptr;
  p->readUntilQuiet(200);
  return p;
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("idle: processor time over %d s on a pty, against curses waiting for a key\n",
              kWindowMs / 1000);
  printHeader();
  Scratch scratch, notMounted(/*mountDriveC=*/false);
  auto menu = atMenuBar(scratch);
  auto pause = atMenuBar(notMounted);
  if (!menu || !pause) {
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
  // LOAD NEW LABEL on a drive that is not there: the 3-second pause.
  pause->type(std::string(keys::Right) + std::string(keys::Enter));
  if (!pause->waitFor("NOT READY", 10'000)) {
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
  const double window = msSince(t0);
  const auto m1 = menu->cpu(), p1 = pause->cpu(), c1 = curses.cpu();
  const double cStat = c1.statMs - c0.statMs, cSched = c1.schedMs - c0.schedMs;
  auto rows = [&](const std::string& what, const PtyProgram::Cpu& a, const PtyProgram::Cpu& b) {
    const double stat = b.statMs - a.statMs, sched = b.schedMs - a.schedMs;
    printRow(what + ", user+system", ms(stat), ms(cStat) + " curses", stat, cStat, "< 10 ms",
             stat < kGoalMs);
    printRow(what + ", on the CPU", ms(sched), ms(cSched) + " curses", sched, cSched, "< 10 ms",
             sched < kGoalMs);
  };
  char span[64];
  std::snprintf(span, sizeof span, " (%.1f s)", window / 1000);
  rows(std::string("waiting at the menu bar") + span, m0, m1);
  rows(std::string("inside a 3-second pause") + span, p0, p1);
  return 0;
}
