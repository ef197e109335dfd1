// Listing: the load step of the real STRIPA on a pty with 100, 10,000 and
// 100,000 label files in the data directory, against `ls -1 DIR >/dev/null`
// of the same directory.
//
// STRIPA waits at its menu bar with LOAD NEW LABEL highlighted; it is timed
// from the Enter that starts the load step until the listing has been drawn
// and the name field waits (the last byte on the pty; the last name of the
// listing must be among what came). ls is started on a pty of its own with
// its standard output on /dev/null and timed from its start until it has
// ended. Both are taken as the margin over the same data directory with no
// label files in it (STRIPA's drive-test file only), so that what either
// pays once (starting ls; the load screen of STRIPA) drops out and the cost
// of the files is left. Each load of ours is followed at once by ls of the
// same directory (A B A B), the sizes in turn, and each margin is taken
// within its round, so a ratio is one of a pair.
#include <fcntl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kRounds = 15;
constexpr int kSizes[] = {0, 100, 10'000, 100'000};
constexpr int kQuietMs = 200;
constexpr double kGoal = 1.5;

std::string nameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "L%05d.LB1", i);
  return name;
}

void fill(const Scratch& s, int files) {
  for (int i = 0; i < files; ++i) {
    const int fd = open((s.labels() / nameOf(i)).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) throw std::runtime_error("cannot create the label files");
    close(fd);
  }
}

// From the Enter on LOAD NEW LABEL to the last byte of the listing; -1 when
// the last name never came.
double loadListing(const Scratch& s, int files) {
  PtyProgram p({(binDir() / "stripa").string(), s.handover().string()});
  if (!p.waitFor(MenuBar, 10'000)) return -1;
  p.readUntilQuiet(100);
  p.type(keys::Right);
  p.readUntilQuiet(100);
  const TimePoint t0 = SteadyClock::now();
  p.type(keys::Enter);
  const std::string last = files ? nameOf(files - 1) : "INTAL.LB1";
  if (!p.waitFor(last, 30'000)) return -1;
  p.readUntilQuiet(kQuietMs);
  return msBetween(t0, p.lastByteAt());
}

double ls(const Scratch& s, int) {
  PtyProgram::Options o;
  o.stdoutTo = "/dev/null";
  PtyProgram p({"/bin/ls", "-1", s.labels().string()}, o);
  if (p.waitExit(30'000) != 0) return -1;
  return msBetween(p.started(), p.exitedAt());
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "listing: stripa's load step on a pty against ls -1 DIR >/dev/null (%d rounds, each load "
      "paired with ls)\n",
      kRounds);
  printHeader();
  std::map<int, std::unique_ptr<Scratch>> dirs;
  for (int n : kSizes) {
    dirs[n] = std::make_unique<Scratch>();
    fill(*dirs[n], n);
  }
  std::map<int, Paired> loads;
  for (int r = 0; r < kRounds; ++r)
    for (int n : kSizes) {
      const double a = loadListing(*dirs[n], n), b = ls(*dirs[n], n);
      if (a < 0 || b < 0) {
        std::printf("  %d files: %s did not show what was expected\n", n, a < 0 ? "stripa" : "ls");
        return 1;
      }
      loads[n].add(a, b);
    }
  // stripa's fixed cost runs from the Enter, ls's from its fork: two
  // different things, so no ratio.
  printRow("no label files (fixed cost)", loads[0], Unit::Ms, "ls", noGoal(), false);
  for (int n : kSizes) {
    if (n == 0) continue;
    const Paired m = loads[n].marginOver(loads[0]);
    char what[64];
    std::snprintf(what, sizeof what, "%d files, margin over none", n);
    printRow(what, m, Unit::Ms, "ls", n >= 10'000 ? ratioGoal(m, kGoal) : noGoal(),
             m.theirs().median >= kNoiseMs);
  }
  std::printf(
      "  fixed cost: stripa from the Enter to its load screen, ls from its start (fork and exec); "
      "the margins leave it out\n  ratio -: ls's margin is under %.0f ms, within the noise of a "
      "process start\n",
      kNoiseMs);
  return 0;
}
