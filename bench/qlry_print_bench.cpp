// qlry-print: a merge run of 100,000 records into a STRIPC address label
// printed to a regular file, against cat writing the same bytes to the same
// file, both at the margin (the time of 100,000 labels less that of one, so
// start-up counts for neither); and the peak resident size of qlry-print for
// 100,000 records against one record. Median of 5 runs. Also libcsv alone
// reading the data file twice (as a merge run reads it: once to check, once
// to print), with nothing done per field: the floor of a merge run.
#include <csv.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/pty_program.h"

extern char** environ;

namespace quillory::bench {
namespace {

namespace fs = std::filesystem;

constexpr long kRecords = 100'000;
constexpr int kRuns = 5;

struct Finished {
  double ms = -1;
  long maxRssKiB = 0;
  int status = -1;
};

// Runs argv with standard output appended to `out` (or discarded) and gives
// its time, peak resident size and exit status.
Finished spawn(std::vector<std::string> argv, const std::string& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0666);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  Finished f;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) return f;
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return f;
  f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  f.maxRssKiB = usage.ru_maxrss;
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return f;
}

void writeData(const fs::path& file, long records) {
  std::ofstream out(file, std::ios::binary);
  out << "\xEF\xBB\xBFname,street,city,ref\r\n";
  for (long i = 1; i <= records; ++i)
    out << "\"Doe, J. " << i << "\"," << i % 1000 << " Main Street,\"K\xC3\xB6ln "
        << 50000 + i % 1000 << "\",R" << i << "\r\n";
}

void noField(void*, std::size_t, void*) {}
void noRecord(int, void*) {}
int noSpaces(unsigned char) {
  return 0;
}

// Two passes of libcsv, in the mode and with the reads qlry-print uses, over
// the file's bytes already in memory.
double libcsvTwoPasses(const std::string& bytes) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 2; ++pass) {
    csv_parser p{};
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_space_func(&p, noSpaces);
    constexpr std::size_t Read = 256 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += Read) {
      const std::size_t n = std::min(Read, bytes.size() - at);
      if (csv_parse(&p, bytes.data() + at, n, noField, noRecord, nullptr) != n) return -1;
    }
    csv_fini(&p, noField, noRecord, nullptr);
    csv_free(&p);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
  writeData(dir / "many.csv", kRecords);
  writeData(dir / "one.csv", 1);
  const std::string q = (binDir() / "qlry-print").string();
  auto print = [&](const std::string& data, const std::string& target) {
    fs::remove(target);
    return spawn({q, "-q", "-H", (dir / "handover").string(), "-m", data, "-p", target, "ADDR"},
                 "");
  };

  // The bytes of each run, for cat.
  const std::string manyBytes = (dir / "many.prn").string(), oneBytes = (dir / "one.prn").string();
  Finished check = print((dir / "many.csv").string(), manyBytes);
  if (check.status != 0 || print((dir / "one.csv").string(), oneBytes).status != 0) {
    std::printf("qlry-print failed (status %d)\n", check.status);
    fs::remove_all(dir);
    return 1;
  }
  const std::string target = (dir / "PRINTER.PRN").string();
  auto timed = [&](auto run) { return medianOfRuns(kRuns, run); };
  const double qMany = timed([&] { return print((dir / "many.csv").string(), target).ms; });
  const double qOne = timed([&] { return print((dir / "one.csv").string(), target).ms; });
  const double catMany = timed([&] {
    fs::remove(target);
    return spawn({"cat", manyBytes}, target).ms;
  });
  const double catOne = timed([&] {
    fs::remove(target);
    return spawn({"cat", oneBytes}, target).ms;
  });
  const long rssMany = print((dir / "many.csv").string(), target).maxRssKiB;
  const long rssOne = print((dir / "one.csv").string(), target).maxRssKiB;

  // After the peak sizes: a child spawned counts the pages of this process
  // until it starts its program.
  std::string csvBytes;
  {
    std::ifstream in(dir / "many.csv", std::ios::binary);
    csvBytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const double csvOnly = timed([&] { return libcsvTwoPasses(csvBytes); });
  const double qMargin = qMany - qOne, catMargin = catMany - catOne;
  std::printf("qlry-print: %ld merged STRIPC labels to a file (%ju bytes of data, %ju printed)\n",
              kRecords, static_cast<std::uintmax_t>(fs::file_size(dir / "many.csv")),
              static_cast<std::uintmax_t>(fs::file_size(manyBytes)));
  std::printf("  qlry-print  %8.1f ms   (one record %6.1f ms)\n", qMany, qOne);
  std::printf("  cat         %8.1f ms   (one label  %6.1f ms)\n", catMany, catOne);
  std::printf("  at the margin: %.1f ms against %.1f ms, %.2fx cat (goal <= 2x)\n", qMargin,
              catMargin, catMargin > 0 ? qMargin / catMargin : 0.0);
  std::printf("  libcsv alone, two passes over the data: %.1f ms, %.2fx cat (the floor)\n", csvOnly,
              catMargin > 0 ? csvOnly / catMargin : 0.0);
  std::printf("  peak memory: %.2f MiB for %ld records, %.2f MiB for one (goal < 8 MiB)\n",
              static_cast<double>(rssMany) / 1024.0, kRecords,
              static_cast<double>(rssOne) / 1024.0);
  fs::remove_all(dir);
  return 0;
}
