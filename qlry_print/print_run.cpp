// A run of qlry-print. Its order keeps the promise that bad input prints
// nothing: the hand-over file, the label file and (with -m) every record of
// the data file are checked first; only then is the printer opened. The job
// itself is the print step's: job start, each label's body and end, job
// end, and a stop between body and end for a signal, as Esc stops it.
#include "qlry_print/print_run.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "core/print_layout.h"
#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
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

// Thrown when the printer reports a failure number.
struct PrinterFailed {
  int number;
};
// Thrown when the preview cannot be written to standard output.
struct PreviewFailed {};

// Where the job's bytes go: the printer, or the preview on standard output.
class Output {
 public:
  Output(PrinterDevice* printer, std::ostream& preview) : printer_(printer), preview_(preview) {}

  PrinterDevice* printer() const { return printer_; }
  // The preview, or all of `bytes` to the printer.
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

// The job's bytes, built into one buffer a batch at a time (the printer's
// batchSize) and offered to the printer without waiting, so that a fast
// target takes a batch in one write. The stop signal is looked at after
// each label's body, as the programs look at the keyboard there:
//   - A signal seen while the buffer is built ends it after that body.
//   - A signal that comes while the printer is slow to take a batch cuts
//     the buffer after the body of the first label whose label end has not
//     been handed over: the rest of that body still goes, nothing after it.
// Either way the printer gets labels 1..N, no label end for N and no job
// end, and the job is abandoned (a spooler cancels it).
class Job {
 public:
  Job(const PrintProgram& program, const PrinterCodes& codes, Output& out, RunContext& c,
      long total, bool showProgress)
      : program_(program),
        codes_(codes),
        out_(out),
        context_(c),
        end_(program.labelEnd(codes)),
        batch_(out.printer() ? std::max<std::size_t>(out.printer()->batchSize(), 1)
                             : PreviewBatch) {
    if (showProgress)
      progress_.emplace(
          total, [&c](const std::string& t) { c.err << t << std::flush; }, c.now);
  }

  // The labels built, and those whose lines have all been handed to the
  // printer.
  long labelsBuilt() const { return built_; }
  long labelsSent() const { return sent_; }

  void start() { buf_ += program_.jobStart(codes_); }
  // `copies` labels of one design.
  void labels(const LabelDesign& d, long copies) { labels(program_.labelBody(d, codes_), copies); }
  // `copies` labels of this body.
  void labels(std::string_view body, long copies) {
    for (long copy = 1; copy <= copies; ++copy) {
      if (endPending_) {
        stopIfSignalled();
        buf_ += end_;
      }
      buf_ += body;
      ++built_;
      bodyEnds_.push_back(base_ + buf_.size());
      endPending_ = true;
      stopIfSignalled();
      if (buf_.size() >= batch_) feed(true);
    }
  }
  void end() {
    if (endPending_) {
      // The last label's check still comes after its body has gone.
      feed(true);
      stopIfSignalled();
      buf_ += end_;
    }
    buf_ += program_.jobEnd(codes_);
    feed(false);
    out_.close();
    if (progress_) progress_->finish();
  }
  // What is built, the last label's end included, without the job end.
  void sendBuilt() {
    if (endPending_) buf_ += end_;
    endPending_ = false;
    feed(false);
  }
  // The progress line ends, so that a message can follow.
  void endProgress() {
    if (progress_) progress_->finish();
  }
  // Whatever is built ends after a label's body: it goes, then the job stops.
  void stopIfSignalled() {
    if (!signalled()) return;
    feed(false);
    if (progress_) progress_->finish();
    throw StopSignalled{*context_.stopSignal};
  }

 private:
  // A preview is written in pieces of about this size.
  static constexpr std::size_t PreviewBatch = 64 * 1024;

  bool signalled() const { return context_.stopSignal && *context_.stopSignal; }

  // Hands everything built to the printer; with `cuttable`, a signal that
  // comes while the printer is slow cuts the buffer (see above).
  void feed(bool cuttable) {
    PrinterDevice* printer = out_.printer();
    if (!printer) {
      out_.send(buf_);
      handed(buf_.size());
    }
    std::size_t done = 0;
    while (printer && done < buf_.size()) {
      std::size_t n = 0;
      if (int r = printer->offer(std::string_view(buf_).substr(done), n)) throw PrinterFailed{r};
      done += n;
      handed(done);
      if (done == buf_.size() || n != 0) continue;
      if (int r = printer->wait()) {
        // A printer that takes nothing more once a stop signal has come
        // (a command that reads nothing) ends the job as the signal does.
        if (r == failures::DeviceTimeout && signalled()) {
          if (progress_) progress_->finish();
          throw StopSignalled{*context_.stopSignal};
        }
        throw PrinterFailed{r};
      }
      if (!cuttable || !signalled()) continue;
      cuttable = false;
      // The last label is the one whose body has just gone, its label end
      // not yet, or else the first whose body has not all gone.
      if (lastBodyEnd_ == base_ + done)
        buf_.resize(done);
      else if (!bodyEnds_.empty())
        buf_.resize(static_cast<std::size_t>(bodyEnds_.front() - base_));
      bodyEnds_.clear();
    }
    base_ += buf_.size();
    buf_.clear();
  }
  // The labels whose bodies are handed over are done.
  void handed(std::size_t upTo) {
    while (!bodyEnds_.empty() && bodyEnds_.front() <= base_ + upTo) {
      lastBodyEnd_ = bodyEnds_.front();
      bodyEnds_.pop_front();
      ++sent_;
      if (progress_) progress_->labelDone();
    }
  }

  const PrintProgram& program_;
  const PrinterCodes& codes_;
  Output& out_;
  RunContext& context_;
  const std::string end_;
  const std::size_t batch_;
  std::string buf_;
  std::uint64_t base_ = 0;                  // job offset of buf_[0]
  std::deque<std::uint64_t> bodyEnds_;      // job offsets just after bodies not yet handed over
  std::uint64_t lastBodyEnd_ = UINT64_MAX;  // of the last body handed over
  bool endPending_ = false;                 // the last body built waits for its label end
  long built_ = 0;
  long sent_ = 0;
  std::optional<Progress> progress_;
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
  std::unique_ptr<PrinterDevice> printer;
  const std::string name = printerName(o, handover.block);
  int cancelledAtClose = 0;  // the signal that cancelled the job while it was followed
  try {
    if (!o.preview) {
      auto devices = handover.devices;
      std::string device = handover.block.printerPort() + handover.block.portSuffix();
      if (o.target) {
        // A name no device line of the file can have.
        device = "qlry-print -p";
        devices.insert(devices.begin(), {device, *o.target});
      }
      // A signal while the job is followed to its end cancels it as Esc does.
      printer = c.makePrinter(std::move(devices), [&c, &cancelledAtClose] {
        if (c.stopSignal && *c.stopSignal) cancelledAtClose = *c.stopSignal;
        return cancelledAtClose != 0;
      });
      if (int n = printer->open(device)) throw PrinterFailed{n};
    }
    Output out(printer.get(), c.out);
    if (o.testLabel) {
      out.send(program.testLabel(firstMerged ? *firstMerged : label->design, codes));
      out.close();
      return cancelledAtClose ? 128 + cancelledAtClose : Printed;
    }
    // Progress only for a terminal, and only while a printer is fed.
    Job job(program, codes, out, c, records * o.copies, c.progress && !o.quiet && !o.preview);
    job.start();
    if (!data) {
      job.labels(label->design, o.copies);
    } else {
      try {
        forEachMergedRecord(
            *data, Pass::Print, *label, false,
            [&](LabelMerge& merge, const std::vector<std::string>& fields, long number) {
              job.labels(merge.bodyFor(fields, number, codes), o.copies);
            });
      } catch (const BadInput& e) {
        // The data file changed since the check (or could not be read
        // again): the labels built from what was checked go whole, with no
        // job end; with none, nothing goes.
        int closed = 0;
        if (job.labelsBuilt() > 0) {
          job.sendBuilt();
          if (printer)
            closed = printer->close();
          else
            out.close();
        } else if (printer) {
          printer->abandon();
        }
        job.endProgress();
        say(c, e.what());
        const long sent = job.labelsSent();
        say(c, "stopped after " + std::to_string(sent) + (sent == 1 ? " label" : " labels"));
        if (closed) {
          say(c, "printer " + name + ": " + failureText(closed));
          return PrinterFailure;
        }
        return BadInputStatus;
      }
    }
    job.end();
    return cancelledAtClose ? 128 + cancelledAtClose : Printed;
  } catch (const PrinterFailed& f) {
    if (printer && printer->isOpen()) printer->close();
    say(c, "printer " + name + ": " + failureText(f.number));
    return PrinterFailure;
  } catch (const PreviewFailed&) {
    say(c, "standard output: write error");
    return PrinterFailure;
  } catch (const StopSignalled& s) {
    // Stopped as Esc stops: a spooler cancels the job.
    if (printer && printer->isOpen()) {
      if (int n = printer->abandon()) {
        say(c, "printer " + name + ": " + failureText(n));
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
    say(c, e->message);
    c.err << tryHelpText();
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
