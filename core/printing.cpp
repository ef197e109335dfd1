// The print step: the print screen and the quantity, the print job with its
// copy number and key check, the test label, and the printer notices.
//
// How a job reaches the device. The labels of a job are built into one
// buffer, a batch at a time, and the device is fed from it without waiting
// (PrinterDevice::offer); a fast target takes a whole batch in one write, so
// a job of thousands of copies costs about what copying its bytes costs.
//
// The key check of each label is still one look at the keyboard after that
// label's body, and exact:
//   - A batch is built from the keys known when it is built. The keyboard is
//     read once per batch (Keyboard::readTyped, one system call at most);
//     each label's check then takes from what was read (takeReadKey, no
//     system call). A label whose check finds Esc, End or Home is the last
//     of its batch, so nothing of the next label is built before the check
//     is decided. A batch ends after a label's body (its label end opens
//     the next batch), so that label's check can still take a key that
//     comes while the batch is fed.
//   - While a batch waits for the device (it takes no more for now), the
//     wait watches the keyboard too. A key that comes then is acted on at
//     the first label whose check has not been passed by the device: the
//     first label whose label end has not been handed over. The buffer is
//     cut at that label's body, so the device gets exactly labels 1..N and,
//     on Esc, nothing of label N's end or of label N+1.
//   - Bytes once handed over are the device's; for slow targets the printer
//     face keeps what is queued ahead of the device small (a fraction of a
//     second of printing, batchSize), so Esc on a slow printer stops close
//     to the label it is printing.
// The copy number shown follows what the device has taken, also while what
// is queued ahead of it drains after the job end, and the screen reaches
// the terminal before every wait for the device (the face's wait does
// that), never per label when the device keeps up.
#include "core/printing.h"

#include <algorithm>
#include <deque>
#include <optional>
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
  bool close() { return check(printer_.close()); }
  bool abandon() { return check(printer_.abandon()); }
  bool check(int failureNumber) {
    if (failureNumber == failures::None) return true;
    handlePrinterFailure(s_, failureNumber);
    return false;
  }
  PrinterDevice& printer() { return printer_; }

 private:
  Session& s_;
  PrinterDevice& printer_;
};

// What a key check decides.
enum class Check { GoOn, Stop, Abandon, Pause };

Check checkOf(const std::optional<Key>& k) {
  if (!k) return Check::GoOn;
  if (k->is(keys::Esc)) return Check::Abandon;
  if (k->isScan(scancodes::End)) return Check::Stop;
  if (k->isScan(scancodes::Home)) return Check::Pause;
  return Check::GoOn;
}

// The bytes of a job on their way to the device: built ahead into a buffer,
// handed over as the device takes them, and cut at a label boundary when a
// key comes while the device is slow.
class JobFeed {
 public:
  JobFeed(Session& s, PrintJob& job) : s_(s), job_(job), printer_(job.printer()) {}

  void append(std::string_view bytes) { buf_.append(bytes); }
  // A label's body; its key check follows it.
  void appendBody(std::string_view body, long copy) {
    buf_.append(body);
    labels_.push_back({copy, base_ + buf_.size()});
  }
  // Bytes built and not yet handed over.
  std::size_t waiting() const { return buf_.size() - handed_; }

  // A key that came while the device was slow, and the label it is for.
  struct Cut {
    std::optional<Key> key;
    long copy = 0;
  };

  // Hands everything built to the device. With `cuttable`, a key typed
  // meanwhile cuts the buffer after the body of the first label whose label
  // end has not been handed over: the rest of that body still goes, what
  // follows it is dropped, and the key is returned with that label. False
  // on a failure (its notice shown).
  bool feed(bool cuttable, Cut& cut) {
    while (handed_ < buf_.size()) {
      std::size_t n = 0;
      if (!job_.check(printer_.offer(std::string_view(buf_).substr(handed_), n))) return false;
      handed_ += n;
      if (handed_ == buf_.size()) break;
      if (n != 0) continue;
      showDelivered();
      if (!job_.check(printer_.wait())) return false;
      if (!cuttable) continue;
      std::optional<Key> k = s_.keyboard.takeReadKey();
      if (!k) continue;
      const std::uint64_t handedAt = base_ + handed_;
      auto at = std::find_if(labels_.begin(), labels_.end(),
                             [&](const Label& l) { return l.bodyEnd >= handedAt; });
      if (at == labels_.end()) {
        // Every check of the batch is behind the device: the key is for the
        // next label built.
        carried_.push_back(*k);
        continue;
      }
      if (checkOf(k) == Check::GoOn) continue;  // discarded, as at any check
      buf_.resize(static_cast<std::size_t>(at->bodyEnd - base_));
      cut = Cut{k, at->copy};
      labels_.erase(at + 1, labels_.end());
      // The rest of that label's body still goes to the device.
      cuttable = false;
    }
    base_ += buf_.size();
    buf_.clear();
    handed_ = 0;
    // Labels the device has taken are no place to cut any more.
    const std::uint64_t delivered = printer_.delivered();
    while (!labels_.empty() && labels_.front().bodyEnd <= delivered) {
      shownCopy_ = labels_.front().copy;
      labels_.pop_front();
    }
    return true;
  }

  // After the job end has been handed over: waits until the device has
  // taken all of it, the copy number following what it takes (the face's
  // waits are short while bytes are queued ahead of it). False on a
  // failure (its notice shown).
  bool drain() {
    while (printer_.delivered() < base_) {
      showDelivered();
      if (!job_.check(printer_.wait())) return false;
    }
    return true;
  }

  // The key for the next label's check: one carried over from a wait, or
  // the next already read in.
  std::optional<Key> nextKey() {
    if (carried_.empty()) return s_.keyboard.takeReadKey();
    Key k = carried_.front();
    carried_.pop_front();
    return k;
  }

  // The copy number of the last label whose body the device has taken.
  void showDelivered() {
    const std::uint64_t delivered = printer_.delivered();
    for (const Label& l : labels_) {
      if (l.bodyEnd > delivered) break;
      shownCopy_ = l.copy;
    }
    // A label stays a place to cut until its label end has been handed over.
    while (!labels_.empty() && labels_.front().bodyEnd <= delivered &&
           labels_.front().bodyEnd < base_ + handed_)
      labels_.pop_front();
    show(shownCopy_);
  }
  // `copy` (at a key check, and at the end of the job).
  void show(long copy) {
    if (copy < 1 || copy == onScreen_) return;
    showCopyNumber(s_, copy);
    onScreen_ = copy;
  }

 private:
  struct Label {
    long copy;
    std::uint64_t bodyEnd;  // offset in the job just after the label's body
  };

  Session& s_;
  PrintJob& job_;
  PrinterDevice& printer_;
  std::string buf_;
  std::size_t handed_ = 0;    // of buf_, accepted by the device
  std::uint64_t base_ = 0;    // job offset of buf_[0]
  std::deque<Label> labels_;  // labels not yet known to be taken by the device
  std::deque<Key> carried_;   // keys for the next labels built
  long shownCopy_ = 0;
  long onScreen_ = 0;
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
  JobFeed feed(s, job);
  feed.append(jobStart(program, codes));
  long copy = 1;
  long lastSent = 0;
  // The last label's check is passed and its label end not yet built: a
  // batch ends after a label's body, so a key that comes while it is fed
  // can still be that label's.
  bool endPending = false;
  bool stopped = false;
  while (copy <= copyCount && !stopped) {
    // A batch, each label's check decided from the keys read in so far.
    s.keyboard.readTyped();
    const std::size_t batch = job.printer().batchSize();
    Check k = Check::GoOn;
    long at = 0;
    for (bool first = true;
         copy <= copyCount && (first || feed.waiting() + end.size() + body.size() <= batch);
         first = false) {
      if (endPending) feed.append(end);
      feed.appendBody(body, copy);
      lastSent = copy;
      endPending = false;
      k = checkOf(feed.nextKey());
      if (k != Check::GoOn) {
        at = copy;
        break;
      }
      endPending = true;
      ++copy;
    }
    JobFeed::Cut cut;
    if (!feed.feed(k == Check::GoOn, cut)) return JobOutcome::Failed;
    if (cut.key) {
      k = checkOf(cut.key);
      at = lastSent = cut.copy;
    }
    if (k == Check::GoOn) continue;
    feed.show(at);
    if (k == Check::Abandon) return job.abandon() ? JobOutcome::Abandoned : JobOutcome::Failed;
    if (k == Check::Pause) pausePrinting(s);
    stopped = k == Check::Stop;
    endPending = true;
    copy = at + 1;
  }
  if (endPending) feed.append(end);
  feed.append(jobEnd(program, codes));
  JobFeed::Cut none;
  if (!feed.feed(false, none) || !feed.drain()) return JobOutcome::Failed;
  feed.show(lastSent);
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
  switch (checkOf(s.keyboard.takeKey())) {
    case Check::Abandon:
      return KeyCheck::Abandon;
    case Check::Stop:
      return KeyCheck::StopAfterThisCopy;
    case Check::Pause:
      pausePrinting(s);
      return KeyCheck::GoOn;
    case Check::GoOn:
      break;
  }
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
