// Memory: the peak resident size (VmHWM) of the real programs on a pty
//   - after the whole road of one label: a new label, a line typed, the
//     review, a test label and two copies printed to a file, a save, a load
//     of the same label, back at the menu bar (each program);
//   - after STRIPA's load step has listed 100,000 label files;
//   - after STRIPA has tried to load a 64 MiB label file of junk without a
//     line end (the largest a user can drop into the data directory by
//     mistake), and has shown that it is badly formed.
// Against a minimal curses program (curses_screens) that has drawn STRIPA's
// menu bar screen, started anew in each round beside the programs, so that
// each peak of ours is paired with curses' of the same round. Goal: under
// 8 MiB each.
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "bench/pty_program.h"
#include "bench/screen_grid.h"

namespace quillory::bench {
namespace {

constexpr double kGoalMiB = 8.0;
constexpr int kRounds = 3;
constexpr int kQuietMs = 400;
constexpr std::string_view kMenuBar = MenuBar;

struct Road {
  long peakKb = -1;
  bool printed = false;
  bool saved = false;
};

// Types `keys` and waits for the menu bar to be drawn again.
bool toMenuBar(PtyProgram& p, std::string_view keys) {
  p.type(keys);
  bool back = p.waitFor(kMenuBar, 15'000);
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

// The minimal curses program after drawing STRIPA's menu bar screen.
long cursesPeakKb() {
  Scratch scratch;
  ScreenGrid g;
  {
    PtyProgram p({(binDir() / "stripa").string(), scratch.handover().string()});
    if (!p.waitFor(kMenuBar, 10'000)) return -1;
    p.readUntilQuiet(kQuietMs);
    g.feed(p.output());
  }
  const fs::path file = scratch.root() / "menu.screen";
  std::FILE* f = std::fopen(file.c_str(), "w");
  g.write(f);
  std::fclose(f);
  PtyProgram p({(binDir() / "curses_screens").string(), file.string()});
  if (!p.waitFor(kMenuBar, 10'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  return p.statusKb("VmHWM");
}

// A data directory of `files` empty label files.
void fillListing(const Scratch& s, int files) {
  char name[32];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "L%05d.LB1", i);
    const int fd = open((s.labels() / name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) throw std::runtime_error("cannot create the label files");
    close(fd);
  }
}

// STRIPA's load step listing the `files` label files of `s`: the peak after
// the listing has been drawn.
long listingPeakKb(const Scratch& s, int files) {
  char name[32];
  PtyProgram p({(binDir() / "stripa").string(), s.handover().string()});
  if (!p.waitFor(kMenuBar, 10'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  p.type(std::string(keys::Right) + std::string(keys::Enter));
  std::snprintf(name, sizeof name, "L%05d.LB1", files - 1);
  if (!p.waitFor(name, 30'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  return p.statusKb("VmHWM");
}

// A label file JUNK.LB1 of `mib` MiB of junk without a line end.
void writeJunk(const Scratch& s, int mib) {
  std::ofstream f(s.labels() / "JUNK.LB1", std::ios::binary);
  std::string chunk(1 << 20, 'x');
  std::uint32_t x = 2463534242u;
  for (int m = 0; m < mib; ++m) {
    for (char& c : chunk) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = static_cast<char>(x % 223 + 32);  // no CR, no LF
    }
    f << chunk;
  }
}

// STRIPA loading the junk label file of `s`: the peak once the load has
// failed as badly formed (failure 62). -1 when that failure was not shown.
long junkLoadPeakKb(const Scratch& s) {
  PtyProgram p({(binDir() / "stripa").string(), s.handover().string()});
  if (!p.waitFor(kMenuBar, 10'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  p.type(std::string(keys::Right) + std::string(keys::Enter));
  if (!p.waitFor("JUNK.LB1", 10'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  p.type("JUNK\r");
  // The file is refused as badly formed (failure 62).
  if (!p.waitFor("FORMATION ERROR", 30'000)) return -1;
  p.readUntilQuiet(500);
  return p.statusKb("VmHWM");
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "memory: peak resident size (VmHWM) of the real programs on a pty, against curses (%d "
      "rounds, each peak paired with curses' of its round)\n",
      kRounds);
  struct Program {
    const char* name;
    std::string_view stockKeys;  // from the stock selection to the label screen
  };
  const Program programs[] = {{"stripa", "\r\ry"}, {"stripb", "\ry"}, {"stripc", "\ry"}};
  constexpr int kListed = 100'000;
  Scratch listingDir, junkDir;
  fillListing(listingDir, kListed);
  writeJunk(junkDir, 64);
  // Per figure, ours and curses' of each round.
  std::vector<std::string> names;
  for (const Program& prog : programs)
    names.push_back(std::string(prog.name) + ": the whole road of one label");
  names.push_back("stripa: listing 100,000 label files");
  names.push_back("stripa: loading a 64 MiB junk label file");
  std::vector<Paired> peaks(names.size());
  for (int round = 0; round < kRounds; ++round) {
    // The roads, one after another would take long; they run side by side,
    // and the curses program beside them.
    std::vector<std::future<Road>> roads;
    for (const Program& prog : programs)
      roads.push_back(std::async(std::launch::async, wholeRoad, prog.name, prog.stockKeys));
    auto listing = std::async(std::launch::async, listingPeakKb, std::cref(listingDir), kListed);
    auto junk = std::async(std::launch::async, junkLoadPeakKb, std::cref(junkDir));
    const double floorKb = static_cast<double>(cursesPeakKb());
    std::vector<long> ours;
    bool ok = floorKb >= 0;
    if (!ok) std::printf("  the minimal curses program did not draw its screen\n");
    for (std::size_t i = 0; i < roads.size(); ++i) {
      const Road r = roads[i].get();
      if (r.peakKb < 0 || !r.printed || !r.saved) {
        std::printf("  %s did not finish the road (menu bar %s, printed %s, saved %s)\n",
                    programs[i].name, r.peakKb < 0 ? "lost" : "ok", r.printed ? "yes" : "no",
                    r.saved ? "yes" : "no");
        ok = false;
      }
      ours.push_back(r.peakKb);
    }
    ours.push_back(listing.get());
    ours.push_back(junk.get());
    for (std::size_t i = roads.size(); i < ours.size(); ++i)
      if (ours[i] < 0) {
        std::printf("  %s: did not get there\n", names[i].c_str());
        ok = false;
      }
    if (!ok) return 1;
    for (std::size_t i = 0; i < ours.size(); ++i)
      peaks[i].add(static_cast<double>(ours[i]), floorKb);
  }
  printHeader();
  for (std::size_t i = 0; i < names.size(); ++i)
    printRow(names[i], peaks[i], Unit::KiBAsMiB, "curses",
             underGoal(peaks[i], kGoalMiB, Unit::KiBAsMiB));
  return 0;
}
