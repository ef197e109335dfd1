// Printing: the real STRIPA on a pty prints 1, 100 and 9999 copies of an
// 11-line label to a regular file and to a FIFO, against cat writing the
// same bytes to the same target. A FIFO is read on both sides by the same
// fast reader (64 KiB reads, nothing kept), so that neither waits on it.
//
// The program is driven as a user drives it: the label file is loaded from
// the menu bar, Ins goes to the review, Y to the print screen, the quantity
// is typed, and the job is timed from the Enter that starts it until the
// target holds every byte and the menu bar has been drawn (the last byte on
// the pty). cat is started on a pty of its own with its standard output on
// the target, and timed from its start until it has ended and the target
// holds every byte. Each job of the program is followed at once by cat's
// job of the same size (A B A B), and both are taken at the margin: the
// time of N copies minus the time of one in the same round, so that what is
// paid once per job on either side (starting cat; the key, the printing
// panel and the menu bar of the program) drops out, and what is left is
// the cost of the labels. The whole jobs are given too, as a user waits
// for them (from the Enter; from cat's start), and the goal holds for both
// the whole job and the margin of 9999 copies: within 1.3x or 2 ms of cat,
// since a 5.5 MB job takes cat a few milliseconds and a millisecond of
// noise is a large part of that.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pty_program.h"

namespace quillory::bench {
namespace {

constexpr int kRounds = 15;
constexpr long kCopies[] = {1, 100, 9999};
constexpr int kQuietMs = 150;
constexpr double kGoal = 1.3;
constexpr double kSlackMs = 2.0;

std::vector<std::string> labelLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) {
    char head[16];
    std::snprintf(head, sizeof head, "LINE %02d ", i);
    lines.push_back(head + std::string(40, static_cast<char>('A' + i)));
  }
  return lines;
}

// What STRIPA sends for one copy of a height-5 label: the 11 text lines and
// one closing blank line, each with CR LF.
std::string oneCopy() {
  std::string b;
  for (const auto& l : labelLines()) b += l + "\r\n";
  return b + "\r\n";
}

std::string copies(long n) {
  const std::string one = oneCopy();
  std::string all;
  all.reserve(one.size() * static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) all += one;
  return all;
}

bool isFifo(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A STRIPA brought to the print screen with the label loaded and the
// quantity typed; Enter starts the job. Many are prepared side by side, so
// that their one-second pauses overlap.
std::vector<std::unique_ptr<PtyProgram>> atQuantity(const Scratch& s, const std::vector<long>& n) {
  std::vector<std::unique_ptr<PtyProgram>> ps;
  for (std::size_t i = 0; i < n.size(); ++i)
    ps.push_back(std::make_unique<PtyProgram>(
        std::vector<std::string>{(binDir() / "stripa").string(), s.handover().string()}));
  auto step = [&](std::string_view keysToType, std::function<std::string(std::size_t)> keysOf,
                  std::string_view text, const char* what) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
      ps[i]->type(keysOf ? keysOf(i) : std::string(keysToType));
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
      if (!text.empty() && !ps[i]->waitFor(text, 15'000))
        throw std::runtime_error(std::string("stripa did not show ") + what);
      ps[i]->readUntilQuiet(60);
    }
  };
  step("", nullptr, MenuBar, "its menu bar");
  step(std::string(keys::Right) + std::string(keys::Enter), nullptr, "BENCH", "the load listing");
  step("BENCH\r", nullptr, "LINE 11", "the loaded label");
  step(keys::Ins, nullptr, "", "the review");
  step("Y", nullptr, "PRINTER 1", "the print screen");
  step(
      "", [&](std::size_t i) { return std::to_string(n[i]); }, "", "the quantity");
  return ps;
}

struct Job {
  double ms = -1;
  bool bytesRight = false;
};

// Waits until the target holds `expected` bytes, checked when the pty has
// been quiet; for a FIFO the reader tells.
bool targetFull(const fs::path& target, FifoReader* reader, std::size_t expected) {
  if (reader) return reader->waitDone(0);
  std::error_code ec;
  return fs::file_size(target, ec) >= expected && !ec;
}

Job programJob(PtyProgram& p, const fs::path& target, const std::string& want) {
  std::unique_ptr<FifoReader> reader;
  if (isFifo(target))
    reader = std::make_unique<FifoReader>(target, want);
  else
    fs::remove(target);
  p.readUntilQuiet(20);
  const TimePoint t0 = SteadyClock::now();
  p.type(keys::Enter);
  Job j;
  for (;;) {
    p.readUntilQuiet(kQuietMs);
    if (targetFull(target, reader.get(), want.size()) && p.shows(MenuBar)) break;
    if (msSince(t0) > 60'000 || p.exited()) return j;
  }
  TimePoint end = p.lastByteAt();
  if (reader) end = std::max(end, reader->doneAt());
  j.ms = msBetween(t0, end);
  j.bytesRight = reader ? reader->bytesRight() : readFile(target) == want;
  return j;
}

Job catJob(const fs::path& source, const fs::path& target, const std::string& want) {
  std::unique_ptr<FifoReader> reader;
  if (isFifo(target))
    reader = std::make_unique<FifoReader>(target, want);
  else
    fs::remove(target);
  PtyProgram::Options o;
  o.stdoutTo = target;
  PtyProgram c({"/bin/cat", source.string()}, o);
  Job j;
  if (c.waitExit(60'000) != 0) return j;
  TimePoint end = c.exitedAt();
  if (reader) {
    if (!reader->waitDone(60'000)) return j;
    end = std::max(end, reader->doneAt());
  }
  j.ms = msBetween(c.started(), end);
  j.bytesRight = reader ? reader->bytesRight() : readFile(target) == want;
  return j;
}

// Each size's jobs: stripa's paired with cat's of the same round.
using Rounds = std::map<long, Paired>;

bool measure(const char* name, const fs::path& target, Rounds& t) {
  Scratch s(true, target);
  writeLb1(s.labels() / "BENCH.LB1", labelLines(), "5", "48");
  std::map<long, fs::path> source;
  std::map<long, std::string> want;
  for (long n : kCopies) {
    want[n] = copies(n);
    source[n] = s.root() / ("copies" + std::to_string(n));
    std::ofstream(source[n], std::ios::binary) << want[n];
  }
  std::vector<long> order;
  for (int r = 0; r < kRounds; ++r)
    for (long n : kCopies) order.push_back(n);
  std::vector<std::unique_ptr<PtyProgram>> ps;
  try {
    ps = atQuantity(s, order);
  } catch (const std::exception& e) {
    std::printf("  %s: %s\n", name, e.what());
    return false;
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const long n = order[i];
    const Job p = programJob(*ps[i], target, want[n]);
    ps[i].reset();
    if (p.ms < 0 || !p.bytesRight) {
      std::printf("  %s, %ld copies: stripa %s\n", name, n,
                  p.ms < 0 ? "did not finish the job" : "printed other bytes than expected");
      return false;
    }
    const Job c = catJob(source[n], target, want[n]);
    if (c.ms < 0 || !c.bytesRight) {
      std::printf("  %s, %ld copies: cat failed\n", name, n);
      return false;
    }
    t[n].add(p.ms, c.ms);
  }
  return true;
}

void report(const char* name, const Rounds& t) {
  const Paired& one = t.at(1);
  // stripa's fixed cost runs from the Enter, cat's from its fork: two
  // different things, so no ratio.
  printRow(std::string("1 copy to ") + name + " (fixed cost)", one, Unit::Ms, "cat", noGoal(),
           false);
  // The whole job, as a user waits for it: from the Enter, and from cat's
  // start.
  for (long n : {100L, 9999L})
    printRow(std::to_string(n) + " copies to " + name + ", whole job", t.at(n), Unit::Ms, "cat",
             n == 9999 ? ratioOrSlackGoal(t.at(n), kGoal, kSlackMs) : noGoal());
  for (long n : {100L, 9999L}) {
    const Paired m = t.at(n).marginOver(one);
    const bool goal = n == 9999;
    printRow(std::to_string(n) + " copies to " + name + ", margin over 1", m, Unit::Ms, "cat",
             goal ? ratioOrSlackGoal(m, kGoal, kSlackMs) : noGoal(), m.theirs().median >= kNoiseMs);
  }
  // A margin is only the cost of the labels when one copy costs no more
  // than the fixed part of a longer job.
  const double below = t.at(100).marginOver(one).ours().median;
  if (below < -kNoiseMs)
    std::printf(
        "  note: to %s, stripa's job of 1 copy took %.2f ms longer than its job of 100: its "
        "fixed cost is not fixed, and the margins over it can be too small by as much (the whole "
        "job holds it)\n",
        name, -below);
}

}  // namespace
}  // namespace quillory::bench

int main() {
  using namespace quillory::bench;
  std::printf(
      "print: stripa on a pty, 11-line label (%zu bytes a copy), against cat of the same bytes "
      "(%d rounds, each job paired with cat's)\n",
      oneCopy().size(), kRounds);
  printHeader();
  const fs::path dir = fs::temp_directory_path() / ("quillory-print-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path fifo = dir / "PRINTER.FIFO";
  mkfifo(fifo.c_str(), 0600);
  bool ok = true;
  Rounds file, pipe;
  if (measure("a file", dir / "PRINTER.PRN", file))
    report("a file", file);
  else
    ok = false;
  if (measure("a FIFO", fifo, pipe))
    report("a FIFO", pipe);
  else
    ok = false;
  std::printf(
      "  fixed cost: one copy, stripa from the Enter, cat from its start (fork and exec); the "
      "margins leave it out, the whole jobs hold it\n  ratio -: cat's margin is under %.0f ms, "
      "within the noise of a "
      "process start\n",
      kNoiseMs);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
