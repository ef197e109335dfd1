// One run of qlry-print: the command line read, every input checked, then
// the job printed (or previewed). Everything it needs from outside comes in
// through RunContext, so tests run it on a captured printer.
#pragma once
#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/printer_device.h"
#include "qlry_print/arguments.h"

namespace quillory::qprint {

enum ExitStatus { Printed = 0, WrongUse = 1, BadInputStatus = 2, PrinterFailure = 3 };

struct RunContext {
  // The printer for the device lines of the hand-over file (-p adds its own).
  // A printer that follows a job to its end after the last byte (a print
  // spooler's) asks `cancelCheck` meanwhile; true cancels the job there.
  std::function<std::unique_ptr<PrinterDevice>(
      std::vector<std::pair<std::string, std::string>> devices, std::function<bool()> cancelCheck)>
      makePrinter;
  // The menu program's default hand-over file (made on first use).
  std::function<std::string()> defaultHandover;
  std::ostream& out;
  std::ostream& err;
  bool progress = false;  // standard error is a terminal
  Clock& clock;           // for the progress line
  // A signal number once SIGINT or SIGTERM has come; the job stops at the
  // next label boundary with 128 + that number.
  const volatile std::sig_atomic_t* stopSignal = nullptr;
};

// The whole command: `args` without the program name. Gives the exit status.
int runCommand(const std::vector<std::string>& args, RunContext& context);
// A run of the parsed options.
int runPrint(const Options& options, RunContext& context);

}  // namespace quillory::qprint
