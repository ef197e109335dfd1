// A run of qlry-print. Its order keeps the promise that bad input prints
// nothing: the hand-over file, the label file and (with -m) every record of
// the data file are checked first; only then is the printer opened. The job
// itself is the print step's: job start, each label's body and end, job
// end, and a stop between body and end for a signal, as Esc stops it.
#include "qlry_print/print_run.h"

#include <optional>

#include "core/print_layout.h"
#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/csv_records.h"
#include "qlry_print/label_lookup.h"
#include "qlry_print/label_merge.h"
#include "qlry_print/preview.h"
#include "qlry_print/progress.h"

namespace quillory::qprint {
namespace {

constexpr std::string_view ProgramName = "qlry-print";

// Thrown when the printer reports a failure number.
struct PrinterFailed {
  int number;
};
// Thrown when a signal stops the job at a label boundary.
struct Stopped {
  int signal;
};
// Thrown when the preview cannot be written to standard output.
struct PreviewFailed {};

// Where the job's bytes go: the printer, or the preview on standard output.
class Output {
 public:
  Output(PrinterDevice* printer, std::ostream& preview) : printer_(printer), preview_(preview) {}

  void send(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!printer_) {
      preview_ << previewText(bytes);
      if (!preview_) throw PreviewFailed{};
      return;
    }
    if (int n = printer_->write(bytes)) throw PrinterFailed{n};
  }
  void close() {
    if (!printer_) {
      if (!preview_.flush()) throw PreviewFailed{};
      return;
    }
    if (int n = printer_->close()) throw PrinterFailed{n};
  }

 private:
  PrinterDevice* printer_;
  std::ostream& preview_;
};

class Job {
 public:
  Job(const PrintProgram& program, const PrinterCodes& codes, Output& out, RunContext& c,
      long total, bool showProgress)
      : program_(program), codes_(codes), out_(out), context_(c) {
    if (showProgress)
      progress_.emplace(
          total, [&c](const std::string& t) { c.err << t << std::flush; }, c.now);
  }

  void start() { out_.send(program_.jobStart(codes_)); }
  // `copies` labels of one design, each stopped after its body when a
  // signal has come.
  void labels(const LabelDesign& d, long copies) {
    const std::string body = program_.labelBody(d, codes_);
    const std::string end = program_.labelEnd(codes_);
    for (long copy = 1; copy <= copies; ++copy) {
      out_.send(body);
      if (progress_) progress_->labelDone();
      stopIfSignalled();
      out_.send(end);
    }
  }
  void end() {
    out_.send(program_.jobEnd(codes_));
    out_.close();
    if (progress_) progress_->finish();
  }
  void stopIfSignalled() {
    if (context_.stopSignal && *context_.stopSignal) {
      if (progress_) progress_->finish();
      throw Stopped{*context_.stopSignal};
    }
  }

 private:
  const PrintProgram& program_;
  const PrinterCodes& codes_;
  Output& out_;
  RunContext& context_;
  std::optional<Progress> progress_;
};

// The data file's records, checked: the header, then each record merged.
// With `each`, every merged design is handed on as well.
long forEachMergedRecord(DataFile& data, const FoundLabel& label, bool testLabel,
                         const std::function<void(const LabelDesign&, long)>& each) {
  std::optional<LabelMerge> merge;
  CsvReader reader(data.path(), [&](const std::vector<std::string>& fields, long number) {
    if (number == 1) {
      merge.emplace(label, testLabel, fields, data.path());
      return;
    }
    const LabelDesign& d = merge->designFor(fields, number);
    if (each) each(d, number);
  });
  data.readInto(reader);
  if (reader.records() == 0) throw BadInput(data.path() + ": empty (no header record)");
  if (reader.records() == 1) throw BadInput(data.path() + ": no record after the header");
  return reader.records() - 1;
}

std::string printerName(const Options& o, const HandoverBlock& b) {
  if (o.target) return *o.target;
  std::string name = b.printerPort() + b.portSuffix();
  while (!name.empty() && name.back() == ':') name.pop_back();
  return name.empty() ? "(none in slot 6)" : name;
}

}  // namespace

int runPrint(const Options& o, RunContext& c) {
  HandoverFile handover;
  std::optional<FoundLabel> label;
  std::optional<DataFile> data;
  long records = 1;
  std::optional<LabelDesign> firstMerged;  // the test label's record
  try {
    const std::string handoverPath = o.handover ? *o.handover : c.defaultHandover();
    handover = readHandoverFile(handoverPath);
    label = findLabel(o.label, handover);
    if (o.dataFile) {
      data.emplace(*o.dataFile);
      records = forEachMergedRecord(*data, *label, o.testLabel, [&](const LabelDesign& d, long) {
        if (!firstMerged) firstMerged = d;
        // A long data file is checked at a signal's word too.
        if (c.stopSignal && *c.stopSignal) throw Stopped{*c.stopSignal};
      });
    }
  } catch (const Stopped& s) {
    return 128 + s.signal;
  } catch (const std::exception& e) {
    // BadInput, HandoverError, or a default hand-over file that could not be made.
    c.err << ProgramName << ": " << e.what() << "\n";
    return BadInputStatus;
  }
  if (c.stopSignal && *c.stopSignal) return 128 + *c.stopSignal;

  const PrintProgram& program = *label->program;
  // The preview leaves the control strings out.
  const PrinterCodes codes = o.preview ? PrinterCodes{} : PrinterCodes::of(handover.block);
  std::unique_ptr<PrinterDevice> printer;
  const std::string name = printerName(o, handover.block);
  try {
    if (!o.preview) {
      auto devices = handover.devices;
      std::string device = handover.block.printerPort() + handover.block.portSuffix();
      if (o.target) {
        // A name no device line of the file can have.
        device = "qlry-print -p";
        devices.insert(devices.begin(), {device, *o.target});
      }
      printer = c.makePrinter(std::move(devices));
      if (int n = printer->open(device)) throw PrinterFailed{n};
    }
    Output out(printer.get(), c.out);
    if (o.testLabel) {
      out.send(program.testLabel(firstMerged ? *firstMerged : label->design, codes));
      out.close();
      return Printed;
    }
    // Progress only for a terminal, and only while a printer is fed.
    Job job(program, codes, out, c, records * o.copies, c.progress && !o.quiet && !o.preview);
    job.start();
    if (!data) {
      job.labels(label->design, o.copies);
    } else {
      try {
        forEachMergedRecord(*data, *label, false, [&](const LabelDesign& d, long number) {
          if (number - 1 > records) throw BadInput(data->path() + ": changed while printing");
          job.labels(d, o.copies);
        });
      } catch (const BadInput& e) {
        // Only a data file changed since the check gets here: stop as a
        // signal stops, at the label boundary.
        if (printer && printer->isOpen()) printer->close();
        c.err << ProgramName << ": " << e.what() << "\n";
        return BadInputStatus;
      }
    }
    job.end();
    return Printed;
  } catch (const PrinterFailed& f) {
    if (printer && printer->isOpen()) printer->close();
    c.err << ProgramName << ": printer " << name << ": " << failureText(f.number) << "\n";
    return PrinterFailure;
  } catch (const PreviewFailed&) {
    c.err << ProgramName << ": standard output: write error\n";
    return PrinterFailure;
  } catch (const Stopped& s) {
    // Stopped as Esc stops: a spooler cancels the job.
    if (printer && printer->isOpen()) {
      if (int n = printer->abandon()) {
        c.err << ProgramName << ": printer " << name << ": " << failureText(n) << "\n";
        return PrinterFailure;
      }
    }
    c.out.flush();
    return 128 + s.signal;
  }
}

int runCommand(const std::vector<std::string>& args, RunContext& c) {
  auto parsed = parseArguments(args);
  if (auto* e = std::get_if<UsageError>(&parsed)) {
    c.err << ProgramName << ": " << e->message << "\n" << usageText();
    return WrongUse;
  }
  const Parsed& p = std::get<Parsed>(parsed);
  if (p.request == Request::Help) {
    c.out << helpText();
    return Printed;
  }
  if (p.request == Request::Version) {
    c.out << ProgramName << " " << QUILLORY_VERSION << "\n";
    return Printed;
  }
  return runPrint(p.options, c);
}

}  // namespace quillory::qprint
