// The print engine: one job's labels turned into bytes and fed to the
// printer device as it takes them, cut at a label boundary when a key or a
// stop comes, with the labels the device took counted. The label programs
// and qlry-print both print through it; what differs between them comes in
// through three small interfaces: where stops come from (JobControl: the
// keys typed, or a stop signal), where progress goes (JobProgress: the copy
// number on the screen, or a progress line) and how labels become bytes
// (JobBytes: the raw printer's text with its control strings).
//
// How a job reaches the device. The labels are built into one buffer, a
// batch at a time, and the device is fed from it without waiting
// (PrinterDevice::offer); a fast target takes a whole batch in one write, so
// a job of thousands of labels costs about what copying its bytes costs.
//
// The check of each label is still one look after that label's body, and
// exact:
//   - A batch is built from what is known when it is built. The control
//     looks once per batch (JobControl::look, one system call at most for
//     the keyboard); each label's check then takes from what was seen. A
//     label whose check stops the job is the last of its batch, so nothing
//     of the next label is built before the check is decided. A batch ends
//     after a label's body (its label end opens the next batch), so that
//     label's check can still take a key that comes while the batch is fed;
//     a stop that stays (a signal) is looked at again before a label's end.
//   - While a batch waits for the device (it takes no more for now), the
//     control is asked what came meanwhile. A key that comes then is acted
//     on at the first label whose check has not been passed by the device:
//     the first label whose label end has not been handed over. The buffer
//     is cut at that label's body, so the device gets exactly labels 1..N
//     and, on a stop, nothing of label N's end or of label N+1. Labels cut
//     off by a pause are built again after it.
//   - Bytes once handed over are the device's; for slow targets the printer
//     face keeps what is queued ahead of the device small (a fraction of a
//     second of printing, batchSize), so a stop on a slow printer comes
//     close to the label it is printing.
// Progress that follows the device sees what it has taken, also while what
// is queued ahead of it drains after the job end; the screen reaches the
// terminal before every wait for the device (the face's wait does that),
// never per label when the device keeps up.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/label_design.h"
#include "platform/handover_block.h"
#include "platform/printer_device.h"

namespace quillory {

// The printer device name of the hand-over: printerPort + portSuffix.
std::string printerDeviceName(const HandoverBlock& block);

// What the check after a label's body decides.
enum class LabelCheck {
  GoOn,
  Stop,     // the job ends after this label, its label end and job end sent (End)
  Abandon,  // the job ends at this label's body, nothing more sent (Esc, a signal)
  Pause,    // the job pauses after this label's body, then goes on (Home)
};

// Where a job's stops come from.
class JobControl {
 public:
  virtual ~JobControl() = default;
  // Once before each batch is built.
  virtual void look() {}
  // The check after a label's body, from what look() saw; never waits.
  virtual LabelCheck check() = 0;
  // After a wait for the device: what came meanwhile, if anything.
  virtual std::optional<LabelCheck> cameWhileWaiting() = 0;
  // A stop that stays once it has come (a signal): looked at again before
  // each label end, and a device that takes nothing more after it (a stalled
  // wait) ends the job as the stop does.
  virtual bool stopped() const { return false; }
  // Pause: returns when the job is to go on.
  virtual void pause() {}
};

// Where a job's progress goes.
class JobProgress {
 public:
  virtual ~JobProgress() = default;
  // Label n's body is all handed to the device (called once for each label,
  // in order).
  virtual void handedOver(long /*label*/) {}
  // Label n is the last the device has taken, or the one the job stopped or
  // ended at.
  virtual void reached(long /*label*/) {}
  // True when the job end is followed until the device has taken all of it
  // (before the device is closed), so that reached() follows the device.
  virtual bool followsDevice() const { return false; }
};

// How a job's labels become bytes.
class JobBytes {
 public:
  virtual ~JobBytes() = default;
  virtual std::string jobStart() = 0;
  // The bytes of one label before its check.
  virtual std::string labelBody(const LabelDesign& design) = 0;
  // What follows a label's check when the job goes on.
  virtual std::string labelEnd() = 0;
  virtual std::string jobEnd() = 0;
  // What ends a job stopped at a label's body (Esc, a signal): nothing for
  // raw text, the document's end for pages.
  virtual std::string stopEnd() { return {}; }
  // The rest of a long end (jobEnd's or stopEnd's), given part by part once
  // what came before has gone to the device; empty when there is no more.
  virtual std::string moreEnd() { return {}; }
  // Whether bytes built ahead of the device may be dropped at a label
  // boundary. A document's bytes may not (what follows refers to them): a
  // key that comes while they are fed is the check of the last label built.
  virtual bool cutsAhead() const { return true; }
  // The size of the pages, for a job of pages; nothing for raw text.
  virtual std::optional<PageSize> pages() const { return std::nullopt; }
  // A failure number once the bytes cannot be made (0 while they can).
  virtual int failure() const { return 0; }
};

// How a job ended.
struct JobResult {
  enum class Kind {
    Printed,  // the job end was sent and the device closed
    Stopped,  // stopped at a label's body (Esc, a signal); the device abandoned
    Failed,   // a printer failure; the device is left as the failure left it
  };
  Kind kind = Kind::Printed;
  long lastLabel = 0;  // the last label whose body was built for the device
  int failure = 0;     // the failure number, when Failed

  bool printed() const { return kind == Kind::Printed; }
  bool stopped() const { return kind == Kind::Stopped; }
  bool failed() const { return kind == Kind::Failed; }
};

class PrintEngine {
 public:
  PrintEngine(PrinterDevice& printer, JobBytes& bytes, JobControl& control, JobProgress& progress);
  PrintEngine(const PrintEngine&) = delete;
  PrintEngine& operator=(const PrintEngine&) = delete;

  // Opens the device and starts the job; false on a failure (see result()).
  bool open(std::string_view deviceName);
  // One label of the job: a design, or a body already made of this job's
  // bytes. False once the job takes no more labels (stopped, or failed).
  bool label(const LabelDesign& design);
  bool labelBody(std::string_view body);
  // Ends the job: what is built, the last label end, the job end; the device
  // closed. The result of a job that ended earlier is that one.
  JobResult finish();
  // Ends the job without its job end: what is built and the last label's
  // end go to the device, which stays open for the caller to close. False
  // on a failure (see result()).
  bool sendBuilt();
  // A job of one piece with no checks (the test label), instead of labels:
  // all of `bytes`, then the device closed.
  JobResult sendWhole(std::string_view bytes);

  // Labels whose bodies are all handed to the device.
  long labelsHandedOver() const { return handedLabels_; }
  long labelsBuilt() const { return number_; }
  // The result so far, once the job has ended.
  const std::optional<JobResult>& result() const { return result_; }

 private:
  struct Label {
    long number;
    std::uint64_t bodyStart;  // offsets in the job
    std::uint64_t bodyEnd;    // just after the label's body
  };
  // A key that came while the device was slow, and the label it is for.
  struct Cut {
    std::optional<LabelCheck> check;
    long number = 0;
  };

  bool accepting() const { return !result_ && !ending_; }
  std::size_t waiting() const { return buf_.size() - handed_; }
  // The job's end (or a stopped job's) after what is built.
  void addEnd(std::string&& end);
  // Feeds what is built, the end included, and the rest of the end part by
  // part; false when the job ended on the way.
  bool feedEnd();
  std::size_t batchSize() const;
  // One label's body into the job, with its check.
  void place(std::string_view body);
  // The batch opened and the last label's end built, unless a stop that
  // stays has come (the job is then abandoned, false).
  bool openLabel();
  // A label's body and its check.
  void appendBody(std::string_view body);
  // The batch built goes to the device; `check` decided at label `at`.
  void endBatch(LabelCheck check, long at);
  // Hands everything built to the device (see the comment at the top).
  bool feed(bool cuttable, Cut& cut);
  // Waits until the device has taken all that was handed over.
  bool drain();
  bool failedWith(int failureNumber);
  // The stop at a label's body: what is built goes, then the device is
  // abandoned.
  void abandonAt(long label);
  // The device abandoned at once; false, for feed().
  bool stopAt(long label);
  LabelCheck nextCheck();
  void showDelivered();
  void countHanded();

  PrinterDevice& printer_;
  JobBytes& bytes_;
  JobControl& control_;
  JobProgress& progress_;
  std::string labelEnd_;
  std::string scratch_;

  std::string buf_;
  std::size_t handed_ = 0;                // of buf_, accepted by the device
  std::uint64_t base_ = 0;                // job offset of buf_[0]
  std::deque<Label> labels_;              // labels not yet known to be taken by the device
  std::deque<std::uint64_t> handedEnds_;  // body ends not yet handed over
  std::deque<LabelCheck> carried_;        // checks for the next labels built
  std::deque<std::string> again_;         // bodies cut off by a pause, to build again
  std::optional<LabelCheck> late_;        // a key for the last label built (pages)
  std::size_t lastBody_ = 0;              // the size of the last label's body
  long handedLabels_ = 0;
  long number_ = 0;  // of the last label built
  long shown_ = 0;   // the last label the device has taken
  bool batchOpen_ = false;
  bool endPending_ = false;  // the last label's check is passed, its label end not built
  bool ending_ = false;      // stopped after a label (End): no more labels
  std::optional<JobResult> result_;
};

}  // namespace quillory
