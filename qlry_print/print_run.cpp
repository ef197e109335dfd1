// A run of qlry-print. Its order keeps the promise that bad input prints
// nothing: the hand-over file, the label file and (with -m) every record of
// the data file are checked first; only then is the printer opened. A raw
// job's labels are built while the data file is checked, into the job spool,
// and copied from there to the printer; a job of pages, a preview, and a job
// whose spool has no room read the data file again to print. The job
// goes through the print engine as the print step's does: job start, each
// label's body and end, job end, and a stop between body and end for a
// signal, as Esc stops it.
#include "qlry_print/print_run.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <optional>
#include <tuple>

#include "core/label_page.h"
#include "core/page_job.h"
#include "core/print_engine.h"
#include "core/print_layout.h"
#include "core/run_picture.h"
#include "platform/dos_file_name.h"
#include "platform/failure_numbers.h"
#include "platform/handover_file.h"
#include "platform/posix/loaded_pages.h"
#include "platform/version_text.h"
#include "qlry_print/bad_input.h"
#include "qlry_print/csv_records.h"
#include "qlry_print/input_file.h"
#include "qlry_print/job_spool.h"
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

// What a merge run does with each record of the data file (or, without
// one, with the copies of the label), from the options.
class MergeRun {
 public:
  MergeRun(const Options& o, const FoundLabel& label) : o_(o), label_(label) {}

  // A record given to `each` with its number and copies, once the header is
  // read; records outside --records are passed over.
  using EachRecord =
      std::function<void(LabelMerge&, const std::vector<std::string>&, long number, long copies)>;
  // One pass over the data file (the check, or the print pass that reads the
  // same bytes again). Faults of the file go to `onFault` (the check); the
  // print pass throws them. Gives the records after the header.
  enum class Pass { Check, Print };
  long forEachRecord(DataFile& data, Pass pass, bool testLabel,
                     const CsvReader::FaultHandler& onFault, const EachRecord& each) {
    std::optional<LabelMerge> merge;
    bool faulted = false;
    CsvReader::FaultHandler noted;
    if (pass == Pass::Check)
      noted = [&](const std::string& fault) {
        faulted = true;
        onFault(fault);
      };
    CsvReader reader(
        data.path(),
        [&](const std::vector<std::string>& fields, long number) {
          if (!merge) {
            header_ = fields;
            merge.emplace(label_, testLabel, fields, data.path(), rules());
            copiesField_ = copiesFieldOf(fields, data.path());
            return;
          }
          if (o_.records && !o_.records->holds(number)) return;
          long copies = 0;
          try {
            copies = copiesOf(fields, number, data.path());
          } catch (const BadInput& e) {
            if (!noted) throw;
            noted(e.what());
            return;
          }
          each(*merge, fields, number, copies);
        },
        o_.delimiter, noted);
    if (o_.encoding) reader.recodeFrom(*o_.encoding);
    if (pass == Pass::Check)
      data.check(reader);
    else
      data.reread(reader);
    // A file cut short by a fault has no fault of its own for that.
    if (faulted) return reader.records() - 1;
    if (reader.records() == 0) throw BadInput(data.path() + ": empty (no header record)");
    if (reader.records() == 1) throw BadInput(data.path() + ": no record after the header");
    return reader.records() - 1;
  }

  MergeRules rules() const {
    return {o_.transliterate, o_.squeeze, o_.serial.has_value() || o_.dataFile.has_value()};
  }
  const std::vector<std::string>& header() const { return header_; }
  // The number of the label `index` of the run (0 for the first).
  std::string serial(long index) const {
    return o_.serial.value_or(Serial{}).text(static_cast<std::uint64_t>(index));
  }

 private:
  // The field of -n {FIELD}, -1 without one.
  int copiesFieldOf(const std::vector<std::string>& header, const std::string& path) const {
    if (!o_.copiesField) return -1;
    const std::string wanted = dosname::upperCase(*o_.copiesField);
    for (std::size_t i = 0; i < header.size(); ++i)
      if (dosname::upperCase(header[i]) == wanted) return static_cast<int>(i);
    std::string fields;
    for (const std::string& h : header) fields += (fields.empty() ? "" : ", ") + h;
    throw BadInput("-n {" + *o_.copiesField + "}: " + *o_.copiesField + " is no field of " + path +
                   " (its fields: " + fields + ")");
  }
  long copiesOf(const std::vector<std::string>& fields, long number,
                const std::string& path) const {
    if (copiesField_ < 0) return o_.copies;
    const std::string& value = fields[static_cast<std::size_t>(copiesField_)];
    if (auto n = qprint::copiesOf(value, true)) return *n;
    throw BadInput(path + ": record " + std::to_string(number) + ", field " +
                   header_[static_cast<std::size_t>(copiesField_)] +
                   ": copies must be a number from 0 to 9999, not \"" + value + "\"");
  }

  const Options& o_;
  const FoundLabel& label_;
  std::vector<std::string> header_;
  int copiesField_ = -1;
};

// The faults of the check, all of them counted, the first ones kept.
class Faults {
 public:
  static constexpr std::size_t Shown = 20;
  void add(const std::string& fault) {
    if (fault.find("not UTF-8") != std::string::npos) notUtf8_ = true;
    if (fault.ends_with("\" is not in code page 437")) lacksCharacter_ = true;
    if (kept_.size() < Shown)
      kept_.push_back(fault);
    else
      ++more_;
  }
  bool any() const { return !kept_.empty(); }
  bool notUtf8() const { return notUtf8_; }
  // A character code page 437 has no glyph for, which may have a nearest form.
  bool lacksCharacter() const { return lacksCharacter_; }
  const std::vector<std::string>& kept() const { return kept_; }
  long more() const { return more_; }

 private:
  std::vector<std::string> kept_;
  long more_ = 0;
  bool notUtf8_ = false;
  bool lacksCharacter_ = false;
};

// Whether the job goes to a page printer: the `pages` line of the
// printer's name (which holds also where -p changes its target), or
// --pages, which wins over the hand-over file.
bool pagesPrinter(const Options& o, const HandoverFile& handover) {
  return o.printerKind.value_or(handover.printerKind(printerDeviceName(handover.block))) ==
         PrinterKind::Pages;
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

// A printer failure in words: the printer's own where it knows more than
// the number, "disk full (27)".
std::string failureOf(const PrinterDevice* printer, int number) {
  const std::string words = printer ? printer->failureWords(number) : std::string();
  return words.empty() ? failureText(number) : words + " (" + std::to_string(number) + ")";
}

std::string printerName(const Options& o, const HandoverBlock& b) {
  if (o.target) return *o.target;
  std::string name = printerDeviceName(b);
  while (!name.empty() && name.back() == ':') name.pop_back();
  return name.empty() ? "(none in slot 6)" : name;
}

// The faults of the check on standard error: the first ones, how many more,
// and what may mend them.
void sayFaults(RunContext& c, const Options& o, const Faults& faults, const MergeRun& merge,
               const std::string& dataPath) {
  for (const std::string& f : faults.kept()) say(c, f);
  if (faults.more() > 0)
    say(c, "... and " + std::to_string(faults.more()) + " more " +
               (faults.more() == 1 ? "fault" : "faults") + " of the same run");
  const std::vector<std::string>& header = merge.header();
  if (header.size() == 1) {
    for (auto [sep, name, option] : {std::tuple{';', "\";\"", "--delimiter=';'"},
                                     std::tuple{'\t', "a tab", "--delimiter=tab"}})
      if (header.front().find(sep) != std::string::npos) {
        say(c, dataPath + ": its header is one field that holds " + name +
                   ": if that separates the fields, give " + option);
        break;
      }
  }
  if (faults.notUtf8() && !o.encoding)
    say(c, dataPath +
               ": bytes that are not UTF-8: give the file's character set with --encoding "
               "(a spreadsheet's export is often --encoding=WINDOWS-1252)");
  if (faults.lacksCharacter() && !o.transliterate)
    say(c, dataPath +
               ": characters code page 437 lacks: --transliterate prints each that has a "
               "nearest form as that form (\u0141 L, \u20AC EUR)");
}

// Where a stopped run takes up again: the records whose labels have not all
// gone, as the labels went.
class ResumePoint {
 public:
  // A record of `copies` labels has been built.
  void built(long record, long copies) {
    if (copies == 0) return;
    labels_ += copies;
    pending_.push_back({labels_, record, copies});
  }
  // Where a run takes up again once `sent` labels have gone: the first
  // record not printed whole (0 when every record built has) and the labels
  // before it.
  struct Point {
    long record = 0;
    long labelsBefore = 0;
  };
  Point firstNotWhole(long sent) {
    while (!pending_.empty() && pending_.front().upTo <= sent) pending_.pop_front();
    if (pending_.empty()) return {0, labels_};
    return {pending_.front().record, pending_.front().upTo - pending_.front().copies};
  }

 private:
  struct Built {
    long upTo;  // the labels up to and with the record
    long record;
    long copies;
  };
  long labels_ = 0;
  std::deque<Built> pending_;
};

// --preview=FILE: the labels of the run as pages, to a picture of the
// first of them on their stock (PNG, SVG) or a PDF of them all.
class PictureOut {
 public:
  PictureOut(const Options& o, const ProgramProfile& profile) : o_(o), profile_(profile) {
    if (o.pictureKind != PictureKind::Pdf) return;
    file_.open(*o.picture, std::ios::binary | std::ios::trunc);
    if (!file_) {
      failed_ = "cannot be written";
      return;
    }
    pdf_ = LoadedPageMaker().pdf([this](std::string_view bytes) {
      file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
  }
  // False once no more labels are wanted.
  bool wantsMore() const { return failed_.empty() && (pdf_ || pages_.size() < PictureLabels); }
  void add(const LabelDesign& d, long copies) {
    for (long i = 0; i < copies && wantsMore(); ++i) {
      const Page page = o_.testLabel ? testLabelPage(profile_, d) : labelPage(profile_, d);
      if (pdf_)
        pdf_->add(page);
      else
        pages_.push_back(page);
    }
  }
  // Empty when the picture was written, else why not.
  std::string finish() {
    if (!failed_.empty()) return failed_;
    if (pdf_) {
      pdf_->finish();
      if (!pdf_->error().empty()) return pdf_->error();
      file_.close();
      return file_ ? std::string() : "cannot be written";
    }
    return writeLoadedPicture(
        runPicture(pages_),
        o_.pictureKind == PictureKind::Svg ? PictureFormat::Svg : PictureFormat::Png, *o_.picture,
        PictureDotsPerInch);
  }

 private:
  const Options& o_;
  const ProgramProfile& profile_;
  std::ofstream file_;
  std::unique_ptr<PageWriter> pdf_;
  std::vector<Page> pages_;
  std::string failed_;
};

}  // namespace

int runPrint(const Options& o, RunContext& c) {
  HandoverFile handover;
  std::optional<FoundLabel> label;
  std::optional<DataFile> data;
  std::optional<MergeRun> mergeRun;
  long labels = o.copies;                  // of the whole run
  long lastRecord = 0;                     // the last record the run prints
  std::optional<LabelDesign> firstMerged;  // the test label's record
  long transliterated = 0;
  bool numbered = false;  // a merged label whose lines hold {#}
  // The preview leaves the control strings out.
  PrinterCodes codes;
  // The labels of a raw job from a data file, built while it is checked.
  std::optional<JobSpool> spool;
  // What goes to the spool: none once it is full. The run then reads the
  // data file again to print; for one that cannot be read twice the check
  // ends there (SpoolFull), as bad input.
  auto keep = [&spool, &data](const auto& write) {
    if (!spool) return;
    try {
      write(*spool);
    } catch (const SpoolFull&) {
      spool.reset();
      if (!data->seekable()) throw;
    }
  };
  auto signalled = [&c] { return c.stopSignal && *c.stopSignal; };
  try {
    const std::string handoverPath = o.handover ? *o.handover : c.defaultHandover();
    handover = readHandover(handoverPath, c.stopSignal);
    label = findLabel(o.label, handover);
    mergeRun.emplace(o, *label);
    codes = o.preview ? PrinterCodes{} : PrinterCodes::of(handover.block);
    if (o.dataFile) {
      data.emplace(*o.dataFile, c.stopSignal);
      if (!o.testLabel && !o.picture && !o.preview && !pagesPrinter(o, handover)) {
        spool.emplace(spoolDirectory());
        if (!data->seekable()) data->readOnce();
      }
      Faults faults;
      labels = 0;
      try {
        mergeRun->forEachRecord(
            *data, MergeRun::Pass::Check, o.testLabel,
            [&](const std::string& fault) { faults.add(fault); },
            [&](LabelMerge& merge, const std::vector<std::string>& fields, long number,
                long copies) {
              numbered = merge.usesSerial();
              const long before = merge.transliterated();
              long changed = -1;  // by the check, when building counted more
              try {
                if (o.testLabel && !firstMerged) {
                  // The test label is the first record's, numbered first.
                  if (merge.usesSerial()) merge.setSerial(mergeRun->serial(0));
                  firstMerged = merge.designFor(fields, number);
                } else if (spool && copies > 0 && !faults.any()) {
                  // The record's labels are built, checked as they are.
                  if (merge.usesSerial()) {
                    merge.setSerial(mergeRun->serial(labels + copies - 1));
                    merge.check(fields, number);
                    changed = merge.transliterated() - before;
                    keep([&](JobSpool& s) {
                      s.record(number, copies, copies);
                      for (long copy = 0; copy < copies; ++copy) {
                        merge.setSerial(mergeRun->serial(labels + copy));
                        s.body(merge.bodyFor(fields, number, codes));
                      }
                    });
                  } else {
                    const std::string& body = merge.bodyFor(fields, number, codes);
                    keep([&](JobSpool& s) {
                      s.record(number, copies, 1);
                      s.body(body);
                    });
                  }
                } else {
                  // Each line is checked with the widest number its labels take.
                  if (merge.usesSerial())
                    merge.setSerial(mergeRun->serial(labels + std::max(copies, 1L) - 1));
                  merge.check(fields, number);
                  if (copies == 0) keep([&](JobSpool& s) { s.record(number, 0, 0); });
                }
                labels += copies;
                if (copies > 0) lastRecord = number;
                transliterated += changed >= 0 ? changed : merge.transliterated() - before;
              } catch (const BadInput& e) {
                faults.add(e.what());
              }
              // A long data file is checked at a signal's word too.
              if (signalled()) throw StopSignalled{*c.stopSignal};
            });
      } catch (const BadInput& e) {
        faults.add(e.what());
      } catch (const SpoolFull&) {
        faults.add(data->spoolFull().what());
      }
      if (faults.any()) {
        if (signalled()) return 128 + *c.stopSignal;
        sayFaults(c, o, faults, *mergeRun, data->path());
        return BadInputStatus;
      }
    } else if (o.serial) {
      // Numbered copies of the label: its widest number is checked.
      LabelMerge merge(*label, o.testLabel, {}, "", mergeRun->rules());
      if (merge.usesSerial()) {
        merge.setSerial(mergeRun->serial(o.testLabel ? 0 : o.copies - 1));
        merge.check({}, o.testLabel ? 1 : o.copies);
        merge.setSerial(mergeRun->serial(0));
        firstMerged = merge.designFor({}, 1);
      }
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
  try {
    keep([](JobSpool& s) { s.finishWriting(); });
  } catch (const SpoolFull&) {
    say(c, data->spoolFull().what());
    return BadInputStatus;
  }
  // With the spool, what prints is what was checked, whatever the file
  // holds later; a file written while it was checked was seen in no one
  // state. Without it, a file changed between the passes prints nothing.
  if (data && spool && !data->steadyWhileChecked()) {
    say(c, data->path() + ": changed while it was checked");
    return BadInputStatus;
  }
  if (data && !spool && !data->unchanged()) {
    say(c, DataChanged(data->path()).what());
    return BadInputStatus;
  }
  if (transliterated > 0)
    say(c, std::to_string(transliterated) + (transliterated == 1 ? " character" : " characters") +
               " changed to the nearest form code page 437 has (--transliterate)");
  if (data && labels == 0 && !o.testLabel) {
    say(c, data->path() + ": no label to print (" +
               (o.records ? "no record is among those chosen" : "every record's copies are 0") +
               ")");
    return Printed;
  }

  const PrintProgram& program = *label->program;
  if (o.picture) {
    try {
      PictureOut picture(o, program.profile());
      if (o.testLabel) {
        picture.add(firstMerged ? *firstMerged : label->design, 1);
      } else if (!data && !firstMerged) {
        picture.add(label->design, o.copies);
      } else if (!data) {
        LabelMerge merge(*label, false, {}, "", mergeRun->rules());
        for (long i = 0; i < o.copies && picture.wantsMore(); ++i) {
          merge.setSerial(mergeRun->serial(i));
          picture.add(merge.designFor({}, i + 1), 1);
        }
      } else {
        long built = 0;
        mergeRun->forEachRecord(*data, MergeRun::Pass::Print, false, {},
                                [&](LabelMerge& merge, const std::vector<std::string>& fields,
                                    long number, long copies) {
                                  for (long copy = 0; copy < copies && picture.wantsMore();
                                       ++copy) {
                                    if (merge.usesSerial())
                                      merge.setSerial(mergeRun->serial(built + copy));
                                    picture.add(merge.designFor(fields, number), 1);
                                    if (signalled()) throw StopSignalled{*c.stopSignal};
                                  }
                                  built += copies;
                                });
      }
      if (std::string why = picture.finish(); !why.empty()) {
        say(c, *o.picture + ": " + why);
        return PrinterFailure;
      }
      return Printed;
    } catch (const StopSignalled& s) {
      return 128 + s.signal;
    } catch (const BadInput& e) {
      say(c, e.what());
      return BadInputStatus;
    }
  }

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
  const bool pages = device && pagesPrinter(o, handover);
  ProgramBytes raw(program, codes);
  LoadedPageMaker pageMaker;
  std::optional<PageBytes> pageBytes;
  if (pages)
    pageBytes.emplace(program.profile(), pageMaker, pageSizeOf(program.profile(), label->design));
  JobBytes& bytes = pageBytes ? static_cast<JobBytes&>(*pageBytes) : raw;
  SignalControl control(c.stopSignal);
  ProgressLine progress;
  PrintEngine job(printer, bytes, control, progress);
  // The text preview shows the stock's gap between labels as a line of "-"
  // before every label but the first.
  std::string gap;
  if (o.preview) {
    const auto fields = program.printedFields(label->design, false);
    gap = std::string(static_cast<std::size_t>(fields.empty() ? 10 : fields.front().width), '-') +
          "\r\n";
  }
  std::string gapped;
  auto labelBody = [&](std::string_view body) {
    if (gap.empty() || job.labelsBuilt() == 0) return job.labelBody(body);
    gapped.assign(gap).append(body);
    return job.labelBody(gapped);
  };

  ResumePoint resume;
  long nextRecord = 0;  // the record after the last one built
  // Once the job had begun: how many labels went, and where a run takes up
  // again; said when something is left to print, and (`always`) after a
  // data file changed while it was printed.
  auto sayStopped = [&](bool always = false) {
    const long sent = job.labelsHandedOver();
    std::string line = "stopped after " + std::to_string(sent) + (sent == 1 ? " label" : " labels");
    bool left = false;
    if (data) {
      const ResumePoint::Point point = resume.firstNotWhole(sent);
      long from = point.record;
      if (from == 0) from = nextRecord;
      if (from > 0 && from <= lastRecord) {
        left = true;
        const std::string rest = o.records ? o.records->textFrom(from) : "";
        line += "; resume with " + (rest.empty() || rest == std::to_string(from) + "-"
                                        ? "--from-record=" + std::to_string(from)
                                        : "--records=" + rest);
        // Numbered labels go on from the number of that record's first.
        if (numbered) line += " --serial=" + mergeRun->serial(point.labelsBefore);
      }
    } else if (sent < o.copies) {
      left = true;
      line += "; resume with -n " + std::to_string(o.copies - sent);
      if (o.serial) line += " --serial=" + mergeRun->serial(sent);
    }
    // Nothing gone is no run begun.
    if ((left && sent > 0) || always) say(c, line);
  };

  // How the run ends once the job has: the exit status, and the printer's
  // line for a failure.
  bool opened = false;
  auto ended = [&](const JobResult& r) {
    if (r.failed()) {
      progress.cutShort();
      if (printer.isOpen()) printer.close();
      if (pageBytes && !pageBytes->error().empty())
        say(c, pageBytes->error());
      else if (!device)
        say(c, "standard output: write error");
      else
        say(c, "printer " + name + ": " + failureOf(device.get(), r.failure));
      if (opened && !o.testLabel) sayStopped();
      return static_cast<int>(PrinterFailure);
    }
    progress.finish();
    if (r.stopped()) {
      c.out.flush();
      if (!o.testLabel) sayStopped();
      return 128 + control.signal();
    }
    return cancelledAtClose ? 128 + cancelledAtClose : static_cast<int>(Printed);
  };

  if (!job.open(deviceName)) return ended(*job.result());
  opened = true;
  const LabelDesign& testDesign = firstMerged ? *firstMerged : label->design;
  if (o.testLabel && pageBytes) {
    const std::string document = pageBytes->testLabel(testDesign);
    if (int f = pageBytes->failure()) return ended({JobResult::Kind::Failed, 0, f});
    return ended(job.sendWhole(document));
  }
  if (o.testLabel) return ended(job.sendWhole(program.testLabel(testDesign, codes)));
  // Progress only for a terminal, and only while a printer is fed.
  if (c.progress && !o.quiet && !o.preview) progress.start(c, labels);
  if (!data && !firstMerged) {
    const std::string body = pageBytes ? std::string() : program.labelBody(label->design, codes);
    for (long copy = 1; copy <= o.copies; ++copy)
      if (!(pageBytes ? job.label(label->design) : labelBody(body))) break;
    return ended(job.finish());
  }
  if (!data) {
    LabelMerge merge(*label, false, {}, "", mergeRun->rules());
    for (long i = 0; i < o.copies; ++i) {
      merge.setSerial(mergeRun->serial(i));
      if (!(pageBytes ? job.label(merge.designFor({}, i + 1))
                      : labelBody(merge.bodyFor({}, i + 1, codes))))
        break;
    }
    return ended(job.finish());
  }
  try {
    // Once the job takes no more labels (stopped, or failed), the records
    // left are passed over.
    long built = 0;
    bool more = true;
    // One record's labels, `labelOf` giving each copy's.
    auto record = [&](long number, long copies, const auto& labelOf) {
      if (!more) return;
      nextRecord = number;
      if (copies == 0) return;
      // Records whose labels have all gone are let go, so memory stays flat.
      resume.firstNotWhole(job.labelsHandedOver());
      resume.built(number, copies);
      for (long copy = 0; copy < copies && more; ++copy) more = labelOf(copy);
      built += copies;
      if (more) nextRecord = number + 1;
    };
    if (spool) {
      // The labels as the check built them: copied, nothing read again.
      JobSpool::Record r;
      while (more && spool->next(r)) {
        std::string_view body;
        record(r.number, r.copies, [&](long copy) {
          if (copy < r.bodies) body = spool->nextBody();
          return labelBody(body);
        });
      }
    } else {
      mergeRun->forEachRecord(
          *data, MergeRun::Pass::Print, false, {},
          [&](LabelMerge& merge, const std::vector<std::string>& fields, long number, long copies) {
            record(number, copies, [&](long copy) {
              if (merge.usesSerial()) merge.setSerial(mergeRun->serial(built + copy));
              return pageBytes ? job.label(merge.designFor(fields, number))
                               : labelBody(merge.bodyFor(fields, number, codes));
            });
          });
    }
  } catch (const StopSignalled&) {
    // Reading again stopped at the signal: the job stops as at a label.
    if (!job.result()) job.finish();
  } catch (const BadInput& e) {
    if (job.result()) return ended(*job.result());
    // The data file changed since the check (or it or the spool could not
    // be read again):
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
    sayStopped(true);
    if (closed) {
      say(c, (device ? "printer " + name : std::string("standard output")) + ": " +
                 failureOf(device.get(), closed));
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
    c.err << tryHelpText();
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
