// Idle: the processor time STRIPA uses on a pty while it waits 10 seconds at
// the menu bar, and while it spends 10 seconds in its 3-second pauses (the
// data path check failing on a drive that is not mounted, chosen again and
// again with keys typed ahead). The goal is under 10 ms for each 10 s: the
// program sleeps while it waits.
#include <cstdio>
#include <string>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kWindowMs = 10'000;
constexpr double kGoalMs = 10.0;

struct Figure {
  PtyProgram::Cpu used;
  bool ok = false;
};

Figure measure(PtyProgram& p) {
  PtyProgram::Cpu before = p.cpu();
  p.readFor(kWindowMs);
  PtyProgram::Cpu after = p.cpu();
  return {{after.statMs - before.statMs, after.schedMs - before.schedMs}, true};
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

Figure atMenuBar() {
  Scratch scratch;
  PtyProgram p({(binDir() / "stripa").string(), scratch.handover().string()});
  if (!p.waitFor("EXIT T0 MENU", 10'000)) return {};
  p.readUntilQuiet(500);
  return measure(p);
}

Figure inPauses() {
  Scratch scratch(/*mountDriveC=*/false);
  PtyProgram p({(binDir() / "stripa").string(), scratch.handover().string()});
  if (!p.waitFor("EXIT T0 MENU", 10'000)) return {};
  p.readUntilQuiet(300);
  // LOAD NEW LABEL five times over: each ends in a 3-second pause and the
  // menu bar, where the next keys typed ahead are waiting.
  for (int i = 0; i < 5; ++i) {
    p.type(keys::Right);
    p.type(keys::Enter);
  }
  const std::size_t from = p.output().size();
  if (!p.waitFor("NOT READY", 10'000, from)) return {};
  Figure f = measure(p);
  // Each pause draws its message once; fewer than three in 10 s means the
  // program was not pausing all the time.
  f.ok = count(p.output().substr(from), "NOT READY") >= 3;
  return f;
}

void report(const char* what, const Figure& f) {
  if (!f.ok) {
    std::printf("  %-34s  did not get there (the program did not show what was expected)\n", what);
    return;
  }
  std::printf("  %-34s  %7.2f ms (schedstat)  %5.0f ms (utime+stime)  goal < %.0f ms: %s\n", what,
              f.used.schedMs, f.used.statMs, kGoalMs, f.used.schedMs < kGoalMs ? "met" : "MISSED");
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("idle: processor time of stripa over 10 s on a pty\n");
  report("waiting at the menu bar", atMenuBar());
  report("inside 3-second pauses", inPauses());
  return 0;
}
