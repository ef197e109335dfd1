// The print step: the print screen and the quantity, the print job with its
// copy number and key check, the test label, and the printer notices.
#include "core/printing.h"

#include <string>

#include "core/field_editor.h"
#include "core/print_layout.h"
#include "core/screen_commands.h"
#include "platform/failure_numbers.h"

namespace quillory {
namespace {

constexpr Field QuantityField{20, 53, 4};
constexpr int CopyNumberRow = 22;
constexpr int CopyNumberCol = 53;
constexpr int NoticeMs = 3000;

void showPrintScreen(Session& s) {
  s.console.command(screens::PrintScreen);
  s.console.setColours(15, 2);
  s.console.writeAt(17, 8, s.block.printerPort(), LineEnd::Yes);
  s.console.writeAt(17, 65, s.block.printerCaption(), LineEnd::Yes);
  s.console.setColours(15, 0);
}

std::string deviceName(const Session& s) {
  return s.block.printerPort() + s.block.portSuffix();
}

void showCopyNumber(Session& s, long copy) {
  s.console.setColours(15, 0);
  std::string text = " ";
  text += std::to_string(copy);
  text += ' ';
  s.console.writeAt(CopyNumberRow, CopyNumberCol, text, LineEnd::Yes);
}

// The pause: the pause box over the saved screen until any key.
void pausePrinting(Session& s) {
  s.console.command(screens::SaveScreen);
  s.console.command(screens::PauseBox);
  s.keyboard.waitKey();
  s.console.command(screens::RestoreScreen);
}

// The device opened, one failure at a time: every failure from opening to
// closing goes to the printer notice.
class PrintJob {
 public:
  explicit PrintJob(Session& s) : s_(s), printer_(s.printer) {}

  bool open() { return check(printer_.open(deviceName(s_))); }
  bool send(std::string_view bytes) { return bytes.empty() || check(printer_.write(bytes)); }
  bool flush() { return check(printer_.flush()); }
  bool close() { return check(printer_.close()); }
  bool abandon() { return check(printer_.abandon()); }

 private:
  bool check(int failureNumber) {
    if (failureNumber == failures::None) return true;
    handlePrinterFailure(s_, failureNumber);
    return false;
  }

  Session& s_;
  PrinterDevice& printer_;
};

}  // namespace

Next printStep(Session& s) {
  for (;;) {
    showPrintScreen(s);
    std::string quantity;
    FieldResult r = editPromptField(s, QuantityField);
    if (r.end == FieldEnd::MenuKey) return Next::to(Step::MenuBar);
    if (r.end == FieldEnd::Entered) quantity = r.text;
    if (quantity == "0") {
      printTestLabel(s);
      continue;
    }
    if (quantity.empty()) continue;
    s.console.command(screens::PrintingPanel);
    // After a failure the print screen asks afresh how many copies are wanted.
    if (printCopies(s, copyCountOf(quantity)) == JobOutcome::Failed) continue;
    return Next::to(Step::MenuBar);
  }
}

JobOutcome printCopies(Session& s, long copyCount) {
  const ProgramProfile& program = s.profile;
  const PrinterCodes codes = PrinterCodes::of(s.block);
  // The design does not change during a job: each label's bytes are made once.
  const std::string body = labelBody(program, s.design, codes);
  const std::string end = labelEnd(program, codes);

  PrintJob job(s);
  if (!job.open()) return JobOutcome::Failed;
  if (!job.send(jobStart(program, codes))) return JobOutcome::Failed;
  for (long copy = 1; copy <= copyCount; ++copy) {
    // Every label has reached the device before its key check, so Esc
    // stops the printer exactly after it.
    if (!job.send(body) || !job.flush()) return JobOutcome::Failed;
    showCopyNumber(s, copy);
    KeyCheck k = pollPrintKeys(s);
    if (k == KeyCheck::Abandon) return job.abandon() ? JobOutcome::Abandoned : JobOutcome::Failed;
    if (!job.send(end)) return JobOutcome::Failed;
    if (k == KeyCheck::StopAfterThisCopy) break;
  }
  if (!job.send(jobEnd(program, codes))) return JobOutcome::Failed;
  return job.close() ? JobOutcome::Done : JobOutcome::Failed;
}

JobOutcome printTestLabel(Session& s) {
  PrintJob job(s);
  if (!job.open()) return JobOutcome::Failed;
  if (!job.send(testLabel(s.profile, s.design, PrinterCodes::of(s.block))))
    return JobOutcome::Failed;
  return job.close() ? JobOutcome::Done : JobOutcome::Failed;
}

KeyCheck pollPrintKeys(Session& s) {
  std::optional<Key> k = s.keyboard.takeKey();
  if (!k) return KeyCheck::GoOn;
  if (k->is(keys::Esc)) return KeyCheck::Abandon;
  if (k->isScan(scancodes::End)) return KeyCheck::StopAfterThisCopy;
  if (k->isScan(scancodes::Home)) pausePrinting(s);
  return KeyCheck::GoOn;
}

void handlePrinterFailure(Session& s, int failureNumber) {
  s.console.command(screens::SaveScreen);
  bool fault = failureNumber == failures::DeviceFault || failureNumber == failures::OutOfPaper;
  s.console.command(fault ? screens::FaultNotice : screens::TimeoutNotice);
  s.pauseMs(NoticeMs);
  if (s.printer.isOpen()) s.printer.close();
  s.console.command(screens::RestoreScreen);
}

}  // namespace quillory
