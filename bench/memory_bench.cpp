// Memory: the peak resident size (VmHWM) of each program on a pty after the
// whole road of one label: a new label, a line typed, the review, a test
// label and two copies printed to a file, a save, a load of the same label,
// back at the menu bar. Against a minimal ncurses program that has drawn
// one screen. Goal: under 8 MiB.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr double kGoalMiB = 8.0;
constexpr int kQuietMs = 400;
constexpr std::string_view kMenuBar = "EXIT T0 MENU";

struct Road {
  long peakKb = -1;
  bool printed = false;
  bool saved = false;
};

// Types `keys` and waits for the menu bar to be drawn again.
bool toMenuBar(PtyProgram& p, std::string_view keys) {
  const std::size_t from = p.output().size();
  p.type(keys);
  bool back = p.waitFor(kMenuBar, 15'000, from);
  p.readUntilQuiet(kQuietMs);
  return back;
}

Road wholeRoad(const char* program, std::string_view stockKeys) {
  Scratch scratch;
  PtyProgram p({(binDir() / program).string(), scratch.handover().string()});
  Road r;
  if (!p.waitFor(kMenuBar, 10'000)) return r;
  p.readUntilQuiet(kQuietMs);
  p.type(std::string(keys::Enter) + std::string(stockKeys));
  p.readUntilQuiet(1'500);  // the label screen follows a one-second pause
  // Line 1 typed and stored; Ins goes on to the review from the next line
  // (STRIPA's smallest label has one line only and is at the review already,
  // where Ins is one wrong key).
  p.type(std::string("HELLO WORLD") + std::string(keys::Enter) + std::string(keys::Ins));
  p.readUntilQuiet(kQuietMs);
  p.type("Y");  // the print screen
  p.readUntilQuiet(kQuietMs);
  p.type("0\r");  // a test label, then the print screen again
  p.readUntilQuiet(kQuietMs);
  if (!toMenuBar(p, "2\r")) return r;
  const std::string save =
      std::string(keys::Right) + std::string(keys::Right) + std::string(keys::Enter);
  p.type(save);
  p.readUntilQuiet(kQuietMs);
  if (!toMenuBar(p, "ROAD\r")) return r;
  p.type(std::string(keys::Right) + std::string(keys::Enter));
  p.readUntilQuiet(kQuietMs);
  p.type("ROAD\r");
  p.readUntilQuiet(1'500);
  if (!toMenuBar(p, keys::Esc)) return r;
  r.peakKb = p.statusKb("VmHWM");
  p.type(std::string(keys::Left) +
         std::string(keys::Enter));  // Exit: the menu program is /bin/true
  p.waitExit(5'000);
  // The test label and the two copies.
  std::ifstream printed(scratch.printer(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(printed)),
                          std::istreambuf_iterator<char>());
  std::size_t labels = 0;
  for (auto at = bytes.find("HELLO WORLD"); at != std::string::npos;
       at = bytes.find("HELLO WORLD", at + 1))
    ++labels;
  r.printed = labels == 3;
  r.saved = fs::exists(scratch.labels() / ("ROAD.LB" + std::string(1, program[5] - 'a' + '1')));
  return r;
}

long ncursesPeakKb() {
  PtyProgram p({(binDir() / "ncurses_one_cell").string()});
  if (p.readUntilQuiet(kQuietMs).bytes == 0) return -1;
  return p.statusKb("VmHWM");
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("memory: peak resident size (VmHWM) through the whole road of one label\n");
  const long floorKb = ncursesPeakKb();
  std::printf("  %-34s %6.2f MiB\n", "floor: minimal ncurses program", floorKb / 1024.0);
  struct Program {
    const char* name;
    std::string_view stockKeys;  // from the stock selection to the label screen
  };
  for (const Program& prog :
       {Program{"stripa", "\r\ry"}, Program{"stripb", "\ry"}, Program{"stripc", "\ry"}}) {
    Road r = wholeRoad(prog.name, prog.stockKeys);
    if (r.peakKb < 0 || !r.printed || !r.saved) {
      std::printf("  %-34s did not finish the road (menu bar %s, printed %s, saved %s)\n",
                  prog.name, r.peakKb < 0 ? "lost" : "ok", r.printed ? "yes" : "no",
                  r.saved ? "yes" : "no");
      continue;
    }
    const double mib = r.peakKb / 1024.0;
    std::printf("  %-34s %6.2f MiB  goal < %.0f MiB: %s\n", prog.name, mib, kGoalMiB,
                mib < kGoalMiB ? "met" : "MISSED");
  }
  return 0;
}
