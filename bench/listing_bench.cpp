// Listing: the load step of STRIPA on a pty with 10,000 label files in the
// data directory, from the key that chooses LOAD NEW LABEL until the
// listing has scrolled through its band and the name field waits; against
// an empty data directory (the load screen alone) and against `ls` of the
// same directory on the same pty. Median of 5 runs.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kFiles = 10'000;
constexpr int kRuns = 5;
constexpr int kQuietMs = 500;

void fill(const Scratch& scratch) {
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "LB%05d.LB1", i);
    std::ofstream(scratch.labels() / name) << "LINE 1\r\n";
  }
}

// From the key to the last byte of the load screen; -1 when it never came.
// The last name of the listing shows at the end.
double loadListing(const Scratch& scratch, std::string_view lastName) {
  PtyProgram p({(binDir() / "stripa").string(), scratch.handover().string()});
  if (!p.waitFor("EXIT T0 MENU", 10'000)) return -1;
  p.readUntilQuiet(300);
  const std::size_t from = p.output().size();
  p.type(std::string(keys::Right) + std::string(keys::Enter));
  PtyProgram::Burst b = p.readUntilQuiet(kQuietMs);
  if (!p.waitFor(lastName, 0, from)) return -1;
  return b.lastByteMs;
}

double ls(const Scratch& scratch, std::string_view) {
  PtyProgram p({"/bin/ls", scratch.labels().string()});
  if (!p.waitExit(30'000)) return -1;
  return msSince(p.started());
}

double medianOf(double (*run)(const Scratch&, std::string_view), const Scratch& scratch,
                std::string_view lastName = {}) {
  return medianOfRuns(kRuns, [&] { return run(scratch, lastName); });
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf("listing: the load step's listing on a pty (median of %d)\n", kRuns);
  Scratch empty, full;
  fill(full);
  // Only the drive-test file, or the last of the 10,000 (after the test file).
  const double none = medianOf(loadListing, empty, "INTAL");
  const double many = medianOf(loadListing, full, "LB09999");
  const double lsMany = medianOf(ls, full);
  if (none < 0 || many < 0 || lsMany < 0) {
    std::printf("  did not get there (the load screen or ls did not show what was expected)\n");
    return 1;
  }
  std::printf("  %-40s %8.2f ms\n", "load screen, empty data directory", none);
  std::printf("  %-40s %8.2f ms  (%.1f x ls)\n", "load screen, 10,000 label files", many,
              lsMany > 0 ? many / lsMany : 0.0);
  std::printf("  %-40s %8.2f ms\n", "ls of the same 10,000 files", lsMany);
  return 0;
}
