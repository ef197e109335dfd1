// A run of qlry-print. Its order keeps the promise that bad input prints
// nothing: the hand-over file, the label file and (with -m) every record of
// the data file are checked first; only then is the printer opened. The job
// goes through the print engine as the print step's does: job start, each
// label's body and end, job end, and a stop between body and end for a
// signal, as Esc stops it.
#include "qlry_print/print_run.h"

#include <optional>

#include "core/page_job.h"
#include "core/print_engine.h"
#include "core/print_layout.h"
#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
#include "platform/pages/cairo_pages.h"
#include "platform/version_text.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/csv_records.h"
#include "qlry_print/input_file.h"
#include "qlry_print/label_lookup.h"
#include "qlry_print/label_merge.h"
#include "qlry_print/preview.h"
#include "qlry_print/progress.h"

namespace quillory::qprint {
namespace {

constexpr std::string_view ProgramName = "qlry-print";

// The preview: the job's bytes as text on standard output. It takes all
// it is offered; a write error is its one failure.
class PreviewDevice : public PrinterDevice {
 public:
  explicit PreviewDevice(std::ostream& out) : out_(out) {}
  int open(std::string_view) override {
    open_ = true;
    return failures::None;
  }
  int offer(std::string_view bytes, std::size_t& accepted) override {
    accepted = bytes.size();
    taken_ += bytes.size();
    out_ << previewText(bytes);
    return out_ ? failures::None : WriteError;
  }
  int wait() override { return failures::None; }
  std::uint64_t delivered() override { return taken_; }
  std::size_t batchSize() const override { return PreviewBatch; }
  int close() override {
    if (!open_) return failures::None;
    open_ = false;
    return out_.flush() ? failures::None : WriteError;
  }
  bool isOpen() const override { return open_; }

  static constexpr int WriteError = failures::DeviceIoError;

 private:
  // A preview is written in pieces of about this size.
  static constexpr std::size_t PreviewBatch = 64 * 1024;

  std::ostream& out_;
  std::uint64_t taken_ = 0;
  bool open_ = false;
};

// The stop signal as the job's checks see it: after each label's body, and
// before each label end; once it has come the job stops there, as Esc
// stops it.
class SignalControl : public JobControl {
 public:
  explicit SignalControl(StopFlag stop) : stop_(stop) {}
  LabelCheck check() override { return stopped() ? LabelCheck::Abandon : LabelCheck::GoOn; }
  std::optional<LabelCheck> cameWhileWaiting() override {
    if (!stopped()) return std::nullopt;
    return LabelCheck::Abandon;
  }
  bool stopped() const override {
    if (!signal_ && stop_ && *stop_) signal_ = *stop_;
    return signal_ != 0;
  }
  // The signal the job stopped at (a later one does not change it).
  int signal() const { return signal_; }

 private:
  StopFlag stop_;
  mutable int signal_ = 0;
};

// The progress line, counting the labels whose lines have all been handed
// to the printer; none when it is not wanted.
class ProgressLine : public JobProgress {
 public:
  // The line, from "0 of `total`".
  void start(RunContext& c, long total) {
    line_.emplace(
        total, [&c](const std::string& t) { c.err << t << std::flush; }, c.clock);
  }
  void handedOver(long) override {
    if (line_) line_->labelDone();
  }
  // The line shows the last state and ends, so that a message can follow.
  void finish() {
    if (line_) line_->finish();
  }
  // The line ends as it stands (a failure's message follows).
  void cutShort() { line_.reset(); }

 private:
  std::optional<Progress> line_;
};

// A label program's bytes for the raw printer, as PrintProgram makes them.
class ProgramBytes : public JobBytes {
 public:
  ProgramBytes(const PrintProgram& program, const PrinterCodes& codes)
      : program_(program), codes_(codes) {}
  std::string jobStart() override { return program_.jobStart(codes_); }
  std::string labelBody(const LabelDesign& d) override { return program_.labelBody(d, codes_); }
  std::string labelEnd() override { return program_.labelEnd(codes_); }
  std::string jobEnd() override { return program_.jobEnd(codes_); }

 private:
  const PrintProgram& program_;
  const PrinterCodes& codes_;
};

// The data file's records in one of its two passes (the check, or the print
// pass that reads the same bytes again): the header read, then `each` given
// each record's fields and number with the merge, which checks them.
using EachRecord = std::function<void(LabelMerge&, const std::vector<std::string>&, long)>;
enum class Pass { Check, Print };
long forEachMergedRecord(DataFile& data, Pass pass, const FoundLabel& label, bool testLabel,
                         const EachRecord& each) {
  std::optional<LabelMerge> merge;
  CsvReader reader(data.path(), [&](const std::vector<std::string>& fields, long number) {
    if (!merge) {
      merge.emplace(label, testLabel, fields, data.path());
      return;
    }
    each(*merge, fields, number);
  });
  if (pass == Pass::Check)
    data.check(reader);
  else
    data.reread(reader);
  if (reader.records() == 0) throw BadInput(data.path() + ": empty (no header record)");
  if (reader.records() == 1) throw BadInput(data.path() + ": no record after the header");
  return reader.records() - 1;
}

// The hand-over file, read so that a stop signal ends a wait for it (a FIFO).
HandoverFile readHandover(const std::string& path, StopFlag stop) {
  std::string text;
  try {
    InputFile file(path, stop);
    char buf[16384];
    while (std::size_t n = file.read(buf, sizeof buf)) {
      if (text.size() + n > MaxHandoverFileSize)
        throw HandoverError(path, 0,
                            "cannot read the hand-over file: larger than any hand-over file");
      text.append(buf, n);
    }
  } catch (const InputFailed& e) {
    throw HandoverError(path, 0, "cannot read the hand-over file: " + e.reason());
  }
  return parseHandoverFile(text, path);
}

// One line of qlry-print on standard error.
void say(RunContext& c, std::string_view text) {
  c.err << ProgramName << ": " << shownSafely(text) << "\n";
}

std::string printerName(const Options& o, const HandoverBlock& b) {
  if (o.target) return *o.target;
  std::string name = printerDeviceName(b);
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
  auto signalled = [&c] { return c.stopSignal && *c.stopSignal; };
  try {
    const std::string handoverPath = o.handover ? *o.handover : c.defaultHandover();
    handover = readHandover(handoverPath, c.stopSignal);
    label = findLabel(o.label, handover);
    if (o.dataFile) {
      data.emplace(*o.dataFile, c.stopSignal);
      records = forEachMergedRecord(
          *data, Pass::Check, *label, o.testLabel,
          [&](LabelMerge& merge, const std::vector<std::string>& fields, long number) {
            if (!firstMerged)
              firstMerged = merge.designFor(fields, number);
            else
              merge.check(fields, number);
            // A long data file is checked at a signal's word too.
            if (signalled()) throw StopSignalled{*c.stopSignal};
          });
    }
  } catch (const StopSignalled& s) {
    return 128 + s.signal;
  } catch (const std::exception& e) {
    // A call cut short by the signal is the signal's.
    if (signalled()) return 128 + *c.stopSignal;
    // BadInput, HandoverError, or a default hand-over file that could not be made.
    say(c, e.what());
    return BadInputStatus;
  }
  if (signalled()) return 128 + *c.stopSignal;
  // Changed between the passes: nothing is printed.
  if (data && !data->unchanged()) {
    say(c, DataChanged(data->path()).what());
    return BadInputStatus;
  }

  const PrintProgram& program = *label->program;
  // The preview leaves the control strings out.
  const PrinterCodes codes = o.preview ? PrinterCodes{} : PrinterCodes::of(handover.block);
  const std::string name = printerName(o, handover.block);
  int cancelledAtClose = 0;  // the signal that cancelled the job while it was followed
  PreviewDevice preview(c.out);
  std::unique_ptr<PrinterDevice> device;
  std::string deviceName = printerDeviceName(handover.block);
  if (!o.preview) {
    auto devices = handover.devices;
    if (o.target) {
      // A name no device line of the file can have.
      deviceName = "qlry-print -p";
      devices.insert(devices.begin(), {deviceName, *o.target});
    }
    // A signal while the job is followed to its end cancels it as Esc does.
    device = c.makePrinter(std::move(devices), [&c, &cancelledAtClose] {
      if (c.stopSignal && *c.stopSignal) cancelledAtClose = *c.stopSignal;
      return cancelledAtClose != 0;
    });
  }
  PrinterDevice& printer = device ? *device : preview;
  // The `pages` line of the printer's name holds also where -p changes
  // its target.
  const bool pages =
      device && handover.printerKind(printerDeviceName(handover.block)) == PrinterKind::Pages;
  ProgramBytes raw(program, codes);
  CairoPageMaker pageMaker;
  std::optional<PageBytes> pageBytes;
  if (pages)
    pageBytes.emplace(program.profile(), pageMaker, pageSizeOf(program.profile(), label->design));
  JobBytes& bytes = pageBytes ? static_cast<JobBytes&>(*pageBytes) : raw;
  SignalControl control(c.stopSignal);
  ProgressLine progress;
  PrintEngine job(printer, bytes, control, progress);

  // How the run ends once the job has: the exit status, and the printer's
  // line for a failure.
  auto ended = [&](const JobResult& r) {
    if (r.failed()) {
      progress.cutShort();
      if (printer.isOpen()) printer.close();
      if (pageBytes && !pageBytes->error().empty())
        say(c, pageBytes->error());
      else if (!device)
        say(c, "standard output: write error");
      else
        say(c, "printer " + name + ": " + failureText(r.failure));
      return static_cast<int>(PrinterFailure);
    }
    progress.finish();
    if (r.stopped()) {
      c.out.flush();
      return 128 + control.signal();
    }
    return cancelledAtClose ? 128 + cancelledAtClose : static_cast<int>(Printed);
  };

  if (!job.open(deviceName)) return ended(*job.result());
  const LabelDesign& testDesign = firstMerged ? *firstMerged : label->design;
  if (o.testLabel && pageBytes) {
    const std::string document = pageBytes->testLabel(testDesign);
    if (int f = pageBytes->failure()) return ended({JobResult::Kind::Failed, 0, f});
    return ended(job.sendWhole(document));
  }
  if (o.testLabel) return ended(job.sendWhole(program.testLabel(testDesign, codes)));
  // Progress only for a terminal, and only while a printer is fed.
  if (c.progress && !o.quiet && !o.preview) progress.start(c, records * o.copies);
  if (!data) {
    const std::string body = pageBytes ? std::string() : program.labelBody(label->design, codes);
    for (long copy = 1; copy <= o.copies; ++copy)
      if (!(pageBytes ? job.label(label->design) : job.labelBody(body))) break;
    return ended(job.finish());
  }
  try {
    // Once the job takes no more labels (stopped, or failed), the records
    // left are passed over.
    forEachMergedRecord(
        *data, Pass::Print, *label, false,
        [&](LabelMerge& merge, const std::vector<std::string>& fields, long number) {
          if (job.result()) return;
          if (pageBytes) {
            const LabelDesign& d = merge.designFor(fields, number);
            for (long copy = 1; copy <= o.copies; ++copy)
              if (!job.label(d)) return;
            return;
          }
          const std::string& body = merge.bodyFor(fields, number, codes);
          for (long copy = 1; copy <= o.copies; ++copy)
            if (!job.labelBody(body)) return;
        });
  } catch (const StopSignalled&) {
    // Reading again stopped at the signal: the job stops as at a label.
    if (!job.result()) job.finish();
  } catch (const BadInput& e) {
    if (job.result()) return ended(*job.result());
    // The data file changed since the check (or could not be read again):
    // the labels built from what was checked go whole, with no job end; with
    // none, nothing goes.
    int closed = 0;
    if (job.labelsBuilt() > 0) {
      if (!job.sendBuilt()) return ended(*job.result());  // its own failure
      closed = printer.close();
    } else {
      printer.abandon();
    }
    progress.finish();
    say(c, e.what());
    const long sent = job.labelsHandedOver();
    say(c, "stopped after " + std::to_string(sent) + (sent == 1 ? " label" : " labels"));
    if (closed) {
      say(c, (device ? "printer " + name : std::string("standard output")) + ": " +
                 failureText(closed));
      return PrinterFailure;
    }
    return BadInputStatus;
  }
  return ended(job.finish());
}

int runCommand(const std::vector<std::string>& args, RunContext& c) {
  auto parsed = parseArguments(args);
  if (auto* e = std::get_if<UsageError>(&parsed)) {
    say(c, e->message);
    c.err << usageText();
    return WrongUse;
  }
  const Parsed& p = std::get<Parsed>(parsed);
  if (p.request == Request::Help) {
    c.out << helpText();
    return Printed;
  }
  if (p.request == Request::Version) {
    c.out << versionText(ProgramName);
    return Printed;
  }
  return runPrint(p.options, c);
}

}  // namespace quillory::qprint
