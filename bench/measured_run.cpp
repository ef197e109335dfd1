// Runs one program as a shell runs it, and says what it took: the merge
// benchmark starts every side of a comparison through it.
//
//   measured_run OUT PROGRAM [ARG...]
//
// PROGRAM (looked up on PATH) runs with the environment given to
// measured_run and its standard output appended to OUT (created when
// missing). Then one line goes to standard output: the milliseconds from
// the spawn to the program's end, its peak resident size in KiB, its exit
// status (128 + the signal when a signal ended it), and the peak resident
// size of measured_run itself in KiB (its VmHWM: what wait4 would give for
// it counts the size of whoever started it).
//
// Why a process of its own: a child counts the resident size of the process
// that starts it until it starts its program, so a peak read by the
// benchmark itself (a C++ program holding its data) would never read below
// the benchmark's size. measured_run is small and holds nothing, and it uses
// no C++ library, so that floor is as low as a shell's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// This process's VmHWM in KiB, 0 when it cannot be read.
long ownPeakKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measured_run OUT PROGRAM [ARG...]\n");
    return 2;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, argv[1], O_WRONLY | O_CREAT | O_APPEND,
                                   0666);
  const long floorKiB = ownPeakKiB();
  const double t0 = nowMs();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[2], &fa, nullptr, argv + 2, environ);
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) {
    std::fprintf(stderr, "measured_run: cannot start %s\n", argv[2]);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  const double ms = nowMs() - t0;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.4f %ld %d %ld\n", ms, usage.ru_maxrss, code, floorKiB);
  return 0;
}
