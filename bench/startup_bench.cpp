// Start-up: the time from exec to the menu bar drawn on a pty, for each of
// the three programs, against `tput clear` and one line of text from a shell
// as the floor of any program that clears a terminal. Median of 15 runs.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kRuns = 15;

// Milliseconds from the start of the process until `text` arrives; -1 when
// it never does.
double timeUntil(const std::vector<std::string>& argv, std::string_view text) {
  PtyProgram p(argv);
  if (!p.waitFor(text, 10'000)) return -1;
  return msSince(p.started());
}

double medianUntil(const std::vector<std::string>& argv, std::string_view text) {
  return medianOfRuns(kRuns, [&] { return timeUntil(argv, text); });
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("start-up: exec to the menu bar drawn on a pty (median of %d)\n", kRuns);
  const double floor =
      medianUntil({"/bin/sh", "-c", "tput clear; echo MENU BAR DRAWN"}, "MENU BAR DRAWN");
  std::printf("  %-34s %7.2f ms\n", "floor: tput clear + one line", floor);
  Scratch scratch;
  for (const char* program : {"stripa", "stripb", "stripc"}) {
    const double t =
        medianUntil({(binDir() / program).string(), scratch.handover().string()}, "EXIT T0 MENU");
    if (t < 0) {
      std::printf("  %-34s did not show its menu bar\n", program);
      continue;
    }
    std::printf("  %-34s %7.2f ms  (%.1f x the floor)\n", program, t, floor > 0 ? t / floor : 0.0);
  }
  return 0;
}
