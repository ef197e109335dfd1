// qlry-print: prints a stored label, or a run of labels merged from a data
// file, without a terminal, through the same print layout and printer face
// as the label programs.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "label/default_handover.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/posix/posix_printer.h"
#include "qlry_print/print_run.h"

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void noteStop(int signal) {
  stopSignal = signal;
}

// SIGINT and SIGTERM stop the job at the next label boundary; they cut a
// wait for input short (no SA_RESTART). A file-size limit met while a pipe's
// data is kept gives EFBIG, a bad input, instead of ending the run.
void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = noteStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  catchStopSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  quillory::MonotonicClock clock;
  quillory::qprint::RunContext context{
      [](std::vector<std::pair<std::string, std::string>> devices,
         std::function<bool()> cancelCheck) -> std::unique_ptr<quillory::PrinterDevice> {
        auto printer = std::make_unique<quillory::PosixPrinter>(std::move(devices));
        printer->setCancelCheck(std::move(cancelCheck));
        printer->showCommandErrors(true);
        return printer;
      },
      quillory::defaultHandoverFile,
      std::cout,
      std::cerr,
      false,
      clock,
      &stopSignal,
  };
  context.progress = ::isatty(STDERR_FILENO) == 1;
  int status = quillory::qprint::runCommand(args, context);
  // --help or --version that could not be written is no answer.
  if (!std::cout.flush() && status == 0) {
    std::cerr << "qlry-print: standard output: write error\n";
    return 1;
  }
  return status;
}
