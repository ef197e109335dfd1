// The merges that qlry-print's merge is compared with, and how each is run:
// a whole process started from here with its standard output appended to
// a file, timed from the spawn to its end as seen by wait4, which also
// gives its peak resident size. qlry-print is run the same way.
//
// Every peer is given the job as four pieces of bytes (job start, the label
// with {NAME} for the record's fields, label end, job end) and writes the
// whole job to its standard output: the small one-pass libcsv program
// (peer_csv_merge), the same with python's csv module, and miller (mlr)
// with iconv for code page 437, where they are installed.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace quillory::bench {

namespace fs = std::filesystem;

struct Finished {
  double ms = -1;
  long maxRssKiB = 0;
  int status = -1;
};

// Runs argv (looked up on PATH) with standard output appended to `out`
// (created when missing), the environment this process has and `env`
// besides; its time, peak resident size and exit status. A process that
// could not start has a time below zero.
inline Finished runToFile(std::vector<std::string> argv, const fs::path& out,
                          const std::vector<std::string>& env = {}) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0666);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  Finished f;
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  const int spawned = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return f;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return f;
  f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  f.maxRssKiB = usage.ru_maxrss;
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return f;
}

// Whether a program of this name is on PATH.
inline bool onPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return true;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return false;
}

// A merge job as the peers take it: the bytes of a job of one label per
// record, {NAME} in `label` standing for the record's field NAME.
struct MergeJob {
  std::string jobStart, label, labelEnd, jobEnd;
};

struct MergePeer {
  std::string name;
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

// The merge every side runs: an address label of STRIPC (ADDR.LB3 in the
// data directory of drive C under `dir`, the hand-over file `dir`/handover
// giving the printer's control strings), and how qlry-print merges `data`
// into it, printing to `to`.
inline void writeAddressLabel(const fs::path& dir) {
  fs::create_directories(dir / "C" / "LABELS");
  std::ofstream(dir / "handover")
      << "0=C\n1=1\n3=LABELS\n6=LPT1\n8=\\x1B(s3B\n9=\\x0C\n15=:\nmount C=" << (dir / "C").string()
      << "\n";
  std::ofstream(dir / "C" / "LABELS" / "ADDR.LB3", std::ios::binary)
      << "{name}\r\n{street}\r\n{city}\r\n\r\n\r\n\r\n\r\n REF {ref}\r\n2\r\n23\r\n";
}
inline std::vector<std::string> qlryPrintArgv(const fs::path& binDir, const fs::path& dir,
                                              const fs::path& data, const fs::path& to) {
  return {(binDir / "qlry-print").string(),
          "-q",
          "-H",
          (dir / "handover").string(),
          "-m",
          data.string(),
          "-p",
          to.string(),
          "ADDR"};
}
// What STRIPC prints for that label with the hand-over's control strings:
// the page feed (slot 9) at the job's start, after each label and at the
// job's end; a label of height 2 is its four main lines, the last line after
// the code of slot 8 and a blank, and one blank line.
inline MergeJob addressJob() {
  return {"\x0C", "{name}\r\n{street}\r\n{city}\r\n\r\n\x1B(s3B  REF {ref}\r\n\r\n", "\x0C",
          "\x0C"};
}

// miller's program for the job: the literal bytes come in through the
// environment (MERGE_*), so that no byte of them needs quoting. The
// record's fields are looked up by their names in lower case, as the
// other merges match names ignoring case.
inline MergePeer millerPeer(const MergeJob& job, const fs::path& data) {
  MergePeer p{"mlr",
              {},
              {"MERGE_JS=" + job.jobStart, "MERGE_LE=" + job.labelEnd, "MERGE_JE=" + job.jobEnd}};
  std::string put =
      "begin { printn ENV[\"MERGE_JS\"] } map f = {}; for (k, v in $*) { f[tolower(k)] = v } "
      "printn ";
  std::string_view label = job.label;
  for (int i = 0;; ++i) {
    const std::size_t open = label.find('{'), close = label.find('}', open);
    const std::string lit(label.substr(0, open == std::string_view::npos ? label.size() : open));
    p.env.push_back("MERGE_L" + std::to_string(i) + "=" + lit);
    put += "ENV[\"MERGE_L" + std::to_string(i) + "\"] . ";
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    std::string name(label.substr(open + 1, close - open - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    put += "f[\"" + name + "\"] . ";
    label.remove_prefix(close + 1);
  }
  put += "ENV[\"MERGE_LE\"]; end { printn ENV[\"MERGE_JE\"] }";
  p.argv = {"/bin/sh", "-c", "mlr --icsv put -q \"$1\" \"$2\" | iconv -f UTF-8 -t CP437",
            "sh",      put,  data.string()};
  return p;
}

inline std::vector<std::string> peerArgs(const MergeJob& job, const fs::path& data) {
  return {data.string(), job.jobStart, job.label, job.labelEnd, job.jobEnd};
}

// The one-pass libcsv program.
inline MergePeer libcsvPeer(const MergeJob& job, const fs::path& data, const fs::path& binDir) {
  std::vector<std::string> argv = {(binDir / "peer_csv_merge").string()};
  for (std::string& a : peerArgs(job, data)) argv.push_back(std::move(a));
  return {"libcsv", argv, {}};
}

// The peers that can run here, the libcsv program first; `missing` gets a
// line for each one that is not installed.
inline std::vector<MergePeer> mergePeers(const MergeJob& job, const fs::path& data,
                                         const fs::path& binDir, const fs::path& benchDir,
                                         std::vector<std::string>& missing) {
  std::vector<MergePeer> peers = {libcsvPeer(job, data, binDir)};
  if (onPath("python3")) {
    std::vector<std::string> argv = {"python3", (benchDir / "peer_csv_merge.py").string()};
    for (std::string& a : peerArgs(job, data)) argv.push_back(std::move(a));
    peers.push_back({"python csv", argv, {}});
  } else {
    missing.push_back("python3 is not installed: no python csv peer");
  }
  if (onPath("mlr") && onPath("iconv"))
    peers.push_back(millerPeer(job, data));
  else
    missing.push_back("mlr (Debian package miller) is not installed: no miller peer");
  return peers;
}

// Whether two files hold the same bytes, read in pieces (a benchmark that
// measures peak sizes keeps its own small).
inline bool sameBytes(const fs::path& a, const fs::path& b) {
  const int fa = open(a.c_str(), O_RDONLY), fb = open(b.c_str(), O_RDONLY);
  bool same = fa >= 0 && fb >= 0;
  static char x[65536], y[65536];
  while (same) {
    const ssize_t n = read(fa, x, sizeof x);
    ssize_t m = 0;
    while (n > 0 && m < n) {
      const ssize_t k = read(fb, y + m, static_cast<std::size_t>(n - m));
      if (k <= 0) break;
      m += k;
    }
    if (n < 0 || m != n || std::memcmp(x, y, static_cast<std::size_t>(n)) != 0) same = false;
    if (n == 0) {
      same = same && read(fb, y, 1) == 0;
      break;
    }
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

}  // namespace quillory::bench
