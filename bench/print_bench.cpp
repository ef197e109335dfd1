// A STRIPA job of 9999 copies of an 11-line label, to a regular file and to
// /dev/null, against cat writing the same bytes to the same target: through
// the host printer face alone, and through the whole print step with the
// copy number shown on the screen model for every copy. Prints the times
// (median of several runs) and the ratio to cat.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/print_layout.h"
#include "core/printing.h"
#include "core/screen_commands.h"
#include "platform/posix/posix_printer.h"
#include "platform/testing/test_platform.h"
#include "stripa/stripa_program.h"

extern char** environ;

namespace quillory {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long Copies = 9999;
constexpr int Runs = 7;

LabelDesign elevenLines() {
  LabelDesign d(12);
  d.heightCode = "5";
  for (std::size_t i = 0; i < 11; ++i)
    d.lines[i] = "LINE " + std::to_string(i + 1) + std::string(34, 'x');
  return d;
}

double medianMs(const std::function<void()>& before, const std::function<void()>& run) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    before();
    auto t0 = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// cat SOURCE >> TARGET, as a process of its own.
void runCat(const std::string& source, const std::string& target) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, target.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0666);
  std::string cat = "cat", src = source;
  char* argv[] = {cat.data(), src.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "cat", &fa, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status;
  waitpid(pid, &status, 0);
}

// The host printer face alone, without a screen: every label handed over on
// its own, or, for comparison, `batch` bytes gathered first.
void printerOnly(const std::string& target, const LabelDesign& d, std::size_t batch = 0) {
  PosixPrinter p({{"LPT1", target}});
  PrinterCodes codes{};
  std::string body = labelBody(stripaProfile(), d, codes);
  if (p.open("LPT1:")) std::abort();
  std::string held;
  for (long i = 0; i < Copies; ++i) {
    held += body;
    if (held.size() >= batch) {
      if (p.write(held)) std::abort();
      held.clear();
    }
  }
  if (p.write(held)) std::abort();
  if (p.close()) std::abort();
}

// The whole print step: the quantity typed, the printing panel, the copy
// number written for every copy, one look at the keyboard per label. Set up
// beforehand, so that only the step is timed.
struct PrintStepJob {
  PrintStepJob(const std::string& target, const LabelDesign& d)
      : t(fs::path(QUILLORY_SOURCE_DIR) / "share" / "quillory"), printer({{"LPT1", target}}) {
    s.design = d;
    t.console.command(screens::LoadLibrary);
    t.keyboard.type("9999{Enter}");
  }
  void run() {
    if (printStep(s).step != Step::MenuBar) std::abort();
  }

  TestPlatform t;
  PosixPrinter printer;
  Platform platform{t.console, t.keyboard, t.clock, t.tone, t.store, printer, t.launcher};
  HandoverBlock block = TestPlatform::defaultBlock();
  Session s{platform, block, stripaProfile()};
};

void report(const char* what, double ms, double catMs) {
  std::printf("  %-34s %8.2f ms   %5.2f x cat\n", what, ms, ms / catMs);
}

}  // namespace
}  // namespace quillory

int main() {
  using namespace quillory;
  fs::path dir = fs::temp_directory_path() / ("quillory-print-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  LabelDesign d = elevenLines();

  // The bytes of the job, for cat.
  std::string job;
  std::string body = labelBody(stripaProfile(), d, PrinterCodes{});
  for (long i = 0; i < Copies; ++i) job += body;
  std::string source = (dir / "job.bytes").string();
  std::ofstream(source, std::ios::binary) << job;

  std::printf("STRIPA, %ld copies of an 11-line label, %zu bytes\n", Copies, job.size());
  for (std::string target : {(dir / "PRINTER.PRN").string(), std::string("/dev/null")}) {
    auto fresh = [&] {
      if (target != "/dev/null") fs::remove(target);
    };
    double catMs = medianMs(fresh, [&] { runCat(source, target); });
    double printerMs = medianMs(fresh, [&] { printerOnly(target, d); });
    double batchedMs = medianMs(fresh, [&] { printerOnly(target, d, 4096); });
    std::unique_ptr<PrintStepJob> step;
    double stepMs = medianMs(
        [&] {
          fresh();
          step = std::make_unique<PrintStepJob>(target, d);
        },
        [&] { step->run(); });
    step.reset();
    if (target != "/dev/null" && fs::file_size(target) != job.size()) {
      std::printf("wrong size printed to %s\n", target.c_str());
      return 1;
    }
    std::printf("to %s\n", target == "/dev/null" ? "/dev/null" : "a regular file");
    report("cat", catMs, catMs);
    report("printer face, write per label", printerMs, catMs);
    report("print step, screen every copy", stepMs, catMs);
    report("(printer face, push per 4 KiB)", batchedMs, catMs);
  }
  fs::remove_all(dir);
  return 0;
}
