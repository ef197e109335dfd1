// qlry-print: merge runs of 10,000, 100,000 and 1,000,000 records into a
// STRIPC address label printed to a regular file, against merges that write
// the very same bytes to the same kind of file: a small one-pass libcsv
// program (peer_csv_merge) at every size, and python's csv module and
// miller, where they are installed, at 100,000 (bench/merge_peers.h).
// Every side is a whole process timed the same way, from its spawn to its
// end, in paired, interleaved rounds (ours, then the peer, then ours
// again...). The peers are checked to write qlry-print's bytes first. Also
// a run of one record (the fixed cost of a run), and the peak resident size
// of a run, which stays flat from one record to a million.
//
// The goal: at most 1.3x the one-pass libcsv program at every size.
// qlry-print checks every record before the first byte is printed (it
// builds the labels as it checks, into its job spool in TMPDIR, and copies
// that to the target); the peer reads its data once and checks only what
// writing needs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/merge_peers.h"
#include "bench/paired_runs.h"

namespace quillory::bench {
namespace {

namespace fs = std::filesystem;

constexpr long kSizes[] = {10'000, 100'000, 1'000'000};
// The size that python's csv and miller merge too: they are slow enough
// that a million records of each would make the run long.
constexpr long kPeerSize = 100'000;
constexpr long kLargest = 1'000'000;
constexpr int kRounds = 7;
constexpr double kGoal = 1.3;
constexpr double kGoalMiB = 8.0;

void writeData(const fs::path& file, long records) {
  std::ofstream out(file, std::ios::binary);
  out << "\xEF\xBB\xBFname,street,city,ref\r\n";
  for (long i = 1; i <= records; ++i)
    out << "\"Doe, J. " << i << "\"," << i % 1000 << " Main Street,\"K\xC3\xB6ln "
        << 50000 + i % 1000 << "\",R" << i << "\r\n";
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  const fs::path dir =
      fs::temp_directory_path() / ("quillory-qlry-print-bench-" + std::to_string(getpid()));
  writeAddressLabel(dir);
  std::map<long, fs::path> data;
  for (long n : kSizes) {
    data[n] = dir / ("records" + std::to_string(n) + ".csv");
    writeData(data[n], n);
  }
  const fs::path one = dir / "one.csv";
  writeData(one, 1);
  const fs::path target = dir / "PRINTER.PRN";
  auto ours = [&](const fs::path& records, const fs::path& to) {
    fs::remove(to);
    return runToFile(qlryPrintArgv(QUILLORY_BIN_DIR, dir, records, to), "/dev/null");
  };
  auto theirs = [&](const MergePeer& p, const fs::path& to) {
    fs::remove(to);
    return runToFile(p.argv, to, p.env);
  };
  auto done = [&](int status) {
    fs::remove_all(dir);
    return status;
  };

  std::printf(
      "qlry-print: merged STRIPC labels to a file, against merges writing the same bytes (%d "
      "rounds, each run paired with the peer's)\n",
      kRounds);
  // The peers: the libcsv program at each size, the others at one.
  std::map<long, std::vector<MergePeer>> peers;
  std::vector<std::string> missing;
  for (long n : kSizes) {
    peers[n] =
        n == kPeerSize
            ? mergePeers(addressJob(), data[n], QUILLORY_BIN_DIR, QUILLORY_BENCH_DIR, missing)
            : std::vector<MergePeer>{libcsvPeer(addressJob(), data[n], QUILLORY_BIN_DIR)};
  }
  // Each peer must write what qlry-print writes; one that does not is left
  // out, and without the libcsv program there is no figure.
  for (long n : kSizes) {
    const fs::path reference = dir / "reference.prn";
    const Finished check = ours(data[n], reference);
    if (check.status != 0) {
      std::printf("  qlry-print failed on %ld records (status %d)\n", n, check.status);
      return done(1);
    }
    std::vector<MergePeer>& list = peers[n];
    for (auto p = list.begin(); p != list.end();) {
      const Finished f = theirs(*p, target);
      if (f.status == 0 && sameBytes(target, reference)) {
        ++p;
        continue;
      }
      std::printf("  %s on %ld records: %s\n", p->name.c_str(), n,
                  f.status != 0 ? "failed" : "wrote other bytes than qlry-print");
      if (p == list.begin()) return done(1);
      p = list.erase(p);
    }
    fs::remove(reference);
  }
  const MergePeer oneRecord = libcsvPeer(addressJob(), one, QUILLORY_BIN_DIR);
  Paired fixed, peakOne, peakLargest, flat;
  long floorKiB = 0;
  std::map<long, std::map<std::string, Paired>> runs;
  auto ran = [](const Finished& a, const Finished& b) {
    if (a.status == 0 && b.status == 0) return true;
    std::printf("  a run failed (status %d against %d)\n", a.status, b.status);
    return false;
  };
  for (int r = 0; r < kRounds; ++r) {
    const Finished a = ours(one, target), b = theirs(oneRecord, target);
    if (!ran(a, b)) return done(1);
    fixed.add(a.ms, b.ms);
    peakOne.add(static_cast<double>(a.maxRssKiB), static_cast<double>(b.maxRssKiB));
    for (long n : kSizes)
      for (const MergePeer& p : peers[n]) {
        const Finished c = ours(data[n], target), d = theirs(p, target);
        if (!ran(c, d)) return done(1);
        runs[n][p.name].add(c.ms, d.ms);
        floorKiB = std::max({floorKiB, c.floorKiB, d.floorKiB});
        if (n == kLargest && &p == &peers[n].front()) {
          peakLargest.add(static_cast<double>(c.maxRssKiB), static_cast<double>(d.maxRssKiB));
          flat.add(static_cast<double>(c.maxRssKiB), static_cast<double>(a.maxRssKiB));
        }
      }
  }
  fs::remove(target);
  printHeader();
  printRow("1 record (the fixed cost of a run)", fixed, Unit::Ms, "libcsv", noGoal());
  for (long n : kSizes)
    for (const MergePeer& p : peers[n]) {
      const Paired& m = runs[n][p.name];
      printRow(std::to_string(n) + " records", m, Unit::Ms, p.name,
               p.name == "libcsv" ? ratioGoal(m, kGoal) : noGoal());
    }
  printRow("peak memory, 1000000 records", peakLargest, Unit::KiBAsMiB, "libcsv",
           underGoal(peakLargest, kGoalMiB, Unit::KiBAsMiB));
  printRow("peak memory, 1 record", peakOne, Unit::KiBAsMiB, "libcsv", noGoal());
  // Flat: a million records take no more memory than one, within 1 MiB.
  const double grew = flat.difference().median / 1024.0;
  printRow("peak memory, 1000000 records against 1", flat, Unit::KiBAsMiB, "ours, 1 record",
           {"flat (+" + number(grew * 1024.0, Unit::KiBAsMiB) + " MiB)", grew < 1.0});
  for (const std::string& m : missing) std::printf("  skipped: %s\n", m.c_str());
  std::printf(
      "  peak memory as wait4 gives it to measured_run, which started each run: no peak reads "
      "below measured_run's own %.2f MiB\n",
      static_cast<double>(floorKiB) / 1024.0);
  return done(0);
}
