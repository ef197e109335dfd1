// The merges that qlry-print's merge is compared with, and how each is run:
// a whole process started through measured_run (bench/measured_run.cpp),
// as a shell starts it, with its standard output appended to a file, timed
// from the spawn to its end, with its peak resident size. qlry-print is run
// the same way.
//
// Every peer is given the job as four pieces of bytes (job start, the label
// with {NAME} for the record's fields, label end, job end) and writes the
// whole job to its standard output: the small one-pass libcsv program
// (peer_csv_merge), the same with python's csv module, and miller (mlr)
// with iconv for code page 437, where they are installed.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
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
  // measured_run's own peak: no peak of a program it ran reads below it.
  long floorKiB = 0;
};

// Runs argv (looked up on PATH) with standard output appended to `out`
// (created when missing), the environment this process has and `env`
// besides; its time, peak resident size and exit status, as measured_run
// of the build's bin directory tells them. A process that could not start
// has a time below zero.
inline Finished runToFile(const std::vector<std::string>& argv, const fs::path& out,
                          const std::vector<std::string>& env = {}) {
  Finished f;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return f;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, report[1], STDOUT_FILENO);
  std::vector<std::string> all = {(fs::path(QUILLORY_BIN_DIR) / "measured_run").string(),
                                  out.string()};
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(report[1]);
  std::string line;
  char buf[256];
  for (ssize_t n; spawned == 0 && (n = read(report[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(report[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return f;
  Finished got;
  if (std::sscanf(line.c_str(), "%lf %ld %d %ld", &got.ms, &got.maxRssKiB, &got.status,
                  &got.floorKiB) != 4)
    return f;
  return got;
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

// The names of a CSV file's header (its first line, a byte order mark
// left out), unquoted.
inline std::vector<std::string> headerNames(const fs::path& data) {
  std::ifstream in(data, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> names(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
      names.back() += line[++i];
    else if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      names.emplace_back();
    else
      names.back() += c;
  }
  return names;
}

// miller's program for the job: one format a record, the label with {}
// for each field, printed as it is read. The literal bytes come in through
// the environment (MERGE_*), so that no byte of them needs quoting. The
// label names its fields ignoring case, as the other merges match them;
// they are matched here with the header's names once, so that miller looks
// each field up by its own name.
inline MergePeer millerPeer(const MergeJob& job, const fs::path& data) {
  const std::vector<std::string> header = headerNames(data);
  auto asInHeader = [&](std::string_view name) {
    for (const std::string& h : header)
      if (h.size() == name.size() &&
          std::equal(h.begin(), h.end(), name.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
          }))
        return h;
    return std::string(name);
  };
  std::string format, fields;
  std::string_view label = job.label;
  for (;;) {
    const std::size_t open = label.find('{'), close = label.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) break;
    format += std::string(label.substr(0, open)) + "{}";
    fields += ", $*[\"" + asInHeader(label.substr(open + 1, close - open - 1)) + "\"]";
    label.remove_prefix(close + 1);
  }
  format += std::string(label) + job.labelEnd;
  const std::string put = "begin { printn ENV[\"MERGE_JS\"] } printn format(ENV[\"MERGE_L\"]" +
                          fields + "); end { printn ENV[\"MERGE_JE\"] }";
  return {"mlr",
          {"/bin/sh", "-c", "mlr --icsv put -q \"$1\" \"$2\" | iconv -f UTF-8 -t CP437", "sh", put,
           data.string()},
          {"MERGE_JS=" + job.jobStart, "MERGE_L=" + format, "MERGE_JE=" + job.jobEnd}};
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
