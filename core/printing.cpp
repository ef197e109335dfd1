// The print step: the print screen and the quantity, the print job with its
// copy number and key check, the test label, and the printer notices. The
// job goes through the print engine (core/print_engine.h), its checks from
// the keyboard and its progress the copy number on the screen.
#include "core/printing.h"

#include <cctype>
#include <optional>
#include <string>

#include "core/field_editor.h"
#include "core/page_job.h"
#include "core/print_engine.h"
#include "core/print_layout.h"
#include "core/screen_commands.h"
#include "platform/failure_numbers.h"

namespace quillory {
namespace {

constexpr Field QuantityField{20, 53, 4};
constexpr int CopyNumberRow = 22;
constexpr int CopyNumberCol = 53;
constexpr int NoticeMs = 3000;
// Where a notice tells what the printer said beyond its number: over the
// notice's first two lines of text (rows 3 and 4 of the notice, shown at row
// 10, column 15), which say the same in general words.
constexpr int NoticeWordsRow = 12;
constexpr int NoticeWordsCol = 18;
constexpr std::size_t NoticeWordsWidth = 46;
constexpr int NoticeWordsRows = 2;

// The printer's own words for a failure, with its number, in the notice's
// capitals, broken between words into the notice's rows.
void writeFailureWords(Console& c, const std::string& words, int failureNumber) {
  std::string text = words + " (" + std::to_string(failureNumber) + ")";
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  c.setColours(pens::WhiteOnRed);
  std::size_t from = 0;
  for (int row = 0; row < NoticeWordsRows; ++row) {
    std::size_t end = text.size();
    if (end - from > NoticeWordsWidth) {
      const std::size_t space = text.rfind(' ', from + NoticeWordsWidth);
      end = space != std::string::npos && space > from ? space : from + NoticeWordsWidth;
    }
    std::string line = text.substr(from, end - from);
    line.resize(NoticeWordsWidth, ' ');
    c.writeAt(NoticeWordsRow + row, NoticeWordsCol, line);
    from = end < text.size() && text[end] == ' ' ? end + 1 : end;
  }
}

void showPrintScreen(Session& s) {
  s.console.command(screens::PrintScreen);
  s.console.setColours(pens::WhiteOnGreen);
  s.console.writeAt(17, 8, s.block.printerPort(), LineEnd::Yes);
  s.console.writeAt(17, 65, s.block.printerCaption(), LineEnd::Yes);
  s.console.setColours(pens::WhiteOnBlack);
}

void showCopyNumber(Session& s, long copy) {
  s.console.setColours(pens::WhiteOnBlack);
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

// The checks of a job from the keyboard: Esc abandons it, End stops it
// after the label, Home pauses it until any key; other keys are passed over.
LabelCheck checkOf(const std::optional<Key>& k) {
  if (!k) return LabelCheck::GoOn;
  if (k->is(keys::Esc)) return LabelCheck::Abandon;
  if (k->isScan(scancodes::End)) return LabelCheck::Stop;
  if (k->isScan(scancodes::Home)) return LabelCheck::Pause;
  return LabelCheck::GoOn;
}

class KeyboardControl : public JobControl {
 public:
  explicit KeyboardControl(Session& s) : s_(s) {}
  void look() override { s_.keyboard.readTyped(); }
  LabelCheck check() override { return checkOf(s_.keyboard.takeReadKey()); }
  std::optional<LabelCheck> cameWhileWaiting() override {
    std::optional<Key> k = s_.keyboard.takeReadKey();
    if (!k) return std::nullopt;
    return checkOf(k);
  }
  void pause() override { pausePrinting(s_); }

 private:
  Session& s_;
};

// The copy number on the screen, following what the device has taken.
class CopyNumber : public JobProgress {
 public:
  explicit CopyNumber(Session& s) : s_(s) {}
  void reached(long copy) override {
    if (copy < 1 || copy == onScreen_) return;
    showCopyNumber(s_, copy);
    onScreen_ = copy;
  }
  bool followsDevice() const override { return true; }

 private:
  Session& s_;
  long onScreen_ = 0;
};

// What needs neither keys nor progress: the test label.
class NoChecks : public JobControl {
 public:
  LabelCheck check() override { return LabelCheck::GoOn; }
  std::optional<LabelCheck> cameWhileWaiting() override { return std::nullopt; }
};

// The design's bytes as the raw printer takes them.
class RawBytes : public JobBytes {
 public:
  explicit RawBytes(const Session& s) : program_(s.profile), codes_(PrinterCodes::of(s.block)) {}
  std::string jobStart() override { return quillory::jobStart(program_, codes_); }
  std::string labelBody(const LabelDesign& d) override {
    return quillory::labelBody(program_, d, codes_);
  }
  std::string labelEnd() override { return quillory::labelEnd(program_, codes_); }
  std::string jobEnd() override { return quillory::jobEnd(program_, codes_); }
  std::string testLabel(const LabelDesign& d) const {
    return quillory::testLabel(program_, d, codes_);
  }

 private:
  const ProgramProfile& program_;
  PrinterCodes codes_;
};

JobOutcome outcomeOf(Session& s, const JobResult& r) {
  switch (r.kind) {
    case JobResult::Kind::Printed:
      return JobOutcome::Done;
    case JobResult::Kind::Stopped:
      return JobOutcome::Abandoned;
    case JobResult::Kind::Failed:
      break;
  }
  handlePrinterFailure(s, r.failure);
  return JobOutcome::Failed;
}

}  // namespace

Next printStep(Session& s) {
  for (;;) {
    showPrintScreen(s);
    std::string quantity;
    FieldResult r = editPromptField(s.console, s.keyboard, QuantityField);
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
  const std::string device = printerDeviceName(s.block);
  KeyboardControl keys(s);
  CopyNumber copyNumber(s);
  if (s.printer.takesPages(device)) {
    // Each copy a page of the job's document.
    PageBytes pages(s.profile, s.pages, pageSizeOf(s.profile, s.design));
    PrintEngine job(s.printer, pages, keys, copyNumber);
    if (!job.open(device)) return outcomeOf(s, *job.result());
    for (long copy = 1; copy <= copyCount; ++copy)
      if (!job.label(s.design)) break;
    return outcomeOf(s, job.finish());
  }
  RawBytes bytes(s);
  PrintEngine job(s.printer, bytes, keys, copyNumber);
  if (!job.open(device)) return outcomeOf(s, *job.result());
  // The design does not change during a job: its body is made once.
  const std::string body = bytes.labelBody(s.design);
  for (long copy = 1; copy <= copyCount; ++copy)
    if (!job.labelBody(body)) break;
  return outcomeOf(s, job.finish());
}

JobOutcome printTestLabel(Session& s) {
  const std::string device = printerDeviceName(s.block);
  NoChecks none;
  JobProgress silent;
  if (s.printer.takesPages(device)) {
    PageBytes pages(s.profile, s.pages, pageSizeOf(s.profile, s.design));
    PrintEngine job(s.printer, pages, none, silent);
    if (!job.open(device)) return outcomeOf(s, *job.result());
    const std::string document = pages.testLabel(s.design);
    if (int f = pages.failure()) return outcomeOf(s, {JobResult::Kind::Failed, 0, f});
    return outcomeOf(s, job.sendWhole(document));
  }
  RawBytes bytes(s);
  PrintEngine job(s.printer, bytes, none, silent);
  if (!job.open(device)) return outcomeOf(s, *job.result());
  return outcomeOf(s, job.sendWhole(bytes.testLabel(s.design)));
}

void handlePrinterFailure(Session& s, int failureNumber) {
  s.console.command(screens::SaveScreen);
  bool fault = failureNumber == failures::DeviceFault || failureNumber == failures::OutOfPaper;
  s.console.command(fault ? screens::FaultNotice : screens::TimeoutNotice);
  if (std::string words = s.printer.failureWords(failureNumber); !words.empty())
    writeFailureWords(s.console, words, failureNumber);
  s.pauseMs(NoticeMs);
  if (s.printer.isOpen()) s.printer.close();
  s.console.command(screens::RestoreScreen);
}

}  // namespace quillory
