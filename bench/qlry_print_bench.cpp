// qlry-print: a merge run of 100,000 records into a STRIPC address label
// printed to a regular file, against merges that write the very same bytes
// to the same kind of file: a small one-pass libcsv program
// (peer_csv_merge), and python's csv module and miller where they are
// installed (bench/merge_peers.h). Every side is a whole process timed the
// same way, from its spawn to its end, in paired, interleaved rounds (ours,
// then the peer, then ours again...). The peers are checked to write
// qlry-print's bytes first. Also a run of one record (the fixed cost of a
// run) and the peak resident size of a run.
//
// The goal: at most 1.3x the one-pass libcsv program. qlry-print reads its
// data twice (it checks every record before the first byte is printed);
// the peer reads it once and checks only what writing needs.
#include <unistd.h>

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

constexpr long kRecords = 100'000;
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

// What STRIPC prints for ADDR.LB3 below with the hand-over's control
// strings: the page feed (slot 9) at the job's start, after each label and
// at the job's end; a label of height 2 is its four main lines, the last
// line after the code of slot 8 and a blank, and one blank line.
MergeJob addressJob() {
  return {"\x0C", "{name}\r\n{street}\r\n{city}\r\n\r\n\x1B(s3B  REF {ref}\r\n\r\n", "\x0C",
          "\x0C"};
}

// This process's own peak resident size: a child it spawns counts it until
// the child starts its program, so a child's peak is never read below it.
long ownPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  const fs::path dir =
      fs::temp_directory_path() / ("quillory-qlry-print-bench-" + std::to_string(getpid()));
  fs::create_directories(dir / "C" / "LABELS");
  {
    std::ofstream(dir / "handover")
        << "0=C\n1=1\n3=LABELS\n6=LPT1\n8=\\x1B(s3B\n9=\\x0C\n15=:\nmount C="
        << (dir / "C").string() << "\n";
    std::ofstream(dir / "C" / "LABELS" / "ADDR.LB3", std::ios::binary)
        << "{name}\r\n{street}\r\n{city}\r\n\r\n\r\n\r\n\r\n REF {ref}\r\n2\r\n23\r\n";
  }
  const fs::path many = dir / "many.csv", one = dir / "one.csv";
  writeData(many, kRecords);
  writeData(one, 1);
  const fs::path target = dir / "PRINTER.PRN", reference = dir / "reference.prn";
  const std::string q = (fs::path(QUILLORY_BIN_DIR) / "qlry-print").string();
  auto ours = [&](const fs::path& data, const fs::path& to) {
    fs::remove(to);
    return runToFile({q, "-q", "-H", (dir / "handover").string(), "-m", data.string(), "-p",
                      to.string(), "ADDR"},
                     "/dev/null");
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
      "qlry-print: %ld merged STRIPC labels to a file (%ju bytes of data), against merges "
      "writing the same bytes (%d rounds, each run paired with the peer's)\n",
      kRecords, static_cast<std::uintmax_t>(fs::file_size(many)), kRounds);
  const Finished check = ours(many, reference);
  if (check.status != 0) {
    std::printf("  qlry-print failed (status %d)\n", check.status);
    return done(1);
  }
  std::vector<std::string> missing;
  std::vector<MergePeer> peers =
      mergePeers(addressJob(), many, QUILLORY_BIN_DIR, QUILLORY_BENCH_DIR, missing);
  for (auto p = peers.begin(); p != peers.end();) {
    const Finished f = theirs(*p, target);
    if (f.status == 0 && sameBytes(target, reference)) {
      ++p;
      continue;
    }
    std::printf("  %s %s\n", p->name.c_str(),
                f.status != 0 ? "failed" : "wrote other bytes than qlry-print");
    if (p == peers.begin()) return done(1);
    p = peers.erase(p);
  }
  // The runs of one record against the libcsv program.
  const MergePeer oneRecord = libcsvPeer(addressJob(), one, QUILLORY_BIN_DIR);
  Paired fixed, peakMany, peakOne;
  std::map<std::string, Paired> runs;
  for (int r = 0; r < kRounds; ++r) {
    const Finished a = ours(one, target), b = theirs(oneRecord, target);
    fixed.add(a.ms, b.ms);
    peakOne.add(static_cast<double>(a.maxRssKiB), static_cast<double>(b.maxRssKiB));
    for (const MergePeer& p : peers) {
      const Finished c = ours(many, target), d = theirs(p, target);
      if (c.status != 0 || d.status != 0 || a.status != 0 || b.status != 0) {
        std::printf("  a run failed\n");
        return done(1);
      }
      runs[p.name].add(c.ms, d.ms);
      if (&p == &peers.front())
        peakMany.add(static_cast<double>(c.maxRssKiB), static_cast<double>(d.maxRssKiB));
    }
  }
  printHeader();
  printRow("1 record (the fixed cost of a run)", fixed, Unit::Ms, peers.front().name, noGoal());
  for (const MergePeer& p : peers) {
    const Paired& m = runs[p.name];
    printRow(std::to_string(kRecords) + " records", m, Unit::Ms, p.name,
             &p == &peers.front() ? ratioGoal(m, kGoal) : noGoal());
  }
  printRow("peak memory, " + std::to_string(kRecords) + " records", peakMany, Unit::KiBAsMiB,
           peers.front().name, underGoal(peakMany, kGoalMiB, Unit::KiBAsMiB));
  printRow("peak memory, 1 record", peakOne, Unit::KiBAsMiB, peers.front().name, noGoal());
  for (const std::string& m : missing) std::printf("  skipped: %s\n", m.c_str());
  std::printf(
      "  peak memory is read from wait4; a child counts this benchmark's own %.2f MiB until it "
      "starts its program, so no peak reads below that\n",
      static_cast<double>(ownPeakKiB()) / 1024.0);
  return done(0);
}
