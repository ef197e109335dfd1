// The print engine: batches, the check at every label, the cut at a label
// boundary, and the count of what the device took.
#include "core/print_engine.h"

#include <algorithm>

#include "platform/failure_numbers.h"

namespace quillory {

std::string printerDeviceName(const HandoverBlock& block) {
  return block.printerPort() + block.portSuffix();
}

PrintEngine::PrintEngine(PrinterDevice& printer, JobBytes& bytes, JobControl& control,
                         JobProgress& progress)
    : printer_(printer), bytes_(bytes), control_(control), progress_(progress) {}

bool PrintEngine::open(std::string_view deviceName) {
  const std::optional<PageSize> pages = bytes_.pages();
  if (!failedWith(pages ? printer_.openForPages(deviceName, *pages) : printer_.open(deviceName)))
    return false;
  labelEnd_ = bytes_.labelEnd();
  buf_ += bytes_.jobStart();
  return true;
}

bool PrintEngine::label(const LabelDesign& design) {
  if (!accepting()) return false;
  if (bytes_.cutsAhead()) {
    std::string body = bytes_.labelBody(design);
    if (!failedWith(bytes_.failure())) return false;
    return labelBody(body);
  }
  // Bytes once made must all go (a document's): whatever may end the job
  // before this label comes before its bytes are made. A batch is judged
  // full by the label before.
  if (batchOpen_ && waiting() + labelEnd_.size() + lastBody_ > batchSize())
    endBatch(LabelCheck::GoOn, number_);
  if (!accepting() || !openLabel()) return false;
  const std::string body = bytes_.labelBody(design);
  if (!failedWith(bytes_.failure())) return false;
  appendBody(body);
  return accepting();
}

bool PrintEngine::labelBody(std::string_view body) {
  if (!accepting()) return false;
  if (again_.empty())
    place(body);
  else
    again_.emplace_back(body);
  while (accepting() && !again_.empty()) {
    std::string next = std::move(again_.front());
    again_.pop_front();
    place(next);
  }
  return accepting();
}

std::size_t PrintEngine::batchSize() const {
  return std::max<std::size_t>(printer_.batchSize(), 1);
}

void PrintEngine::place(std::string_view body) {
  if (batchOpen_ && waiting() + labelEnd_.size() + body.size() > batchSize()) {
    // The batch is full: it goes first. Labels a pause cut off come before
    // this one.
    const std::size_t before = again_.size();
    endBatch(LabelCheck::GoOn, number_);
    if (!accepting()) return;
    if (again_.size() != before) {
      again_.emplace(again_.begin() + static_cast<std::ptrdiff_t>(again_.size() - before), body);
      return;
    }
  }
  if (openLabel()) appendBody(body);
}

bool PrintEngine::openLabel() {
  if (!batchOpen_) {
    control_.look();
    batchOpen_ = true;
  }
  if (endPending_) {
    if (control_.stopped()) {
      abandonAt(number_);
      return false;
    }
    buf_ += labelEnd_;
    endPending_ = false;
  }
  return true;
}

void PrintEngine::appendBody(std::string_view body) {
  lastBody_ = body.size();
  const std::uint64_t start = base_ + buf_.size();
  buf_ += body;
  ++number_;
  labels_.push_back({number_, start, base_ + buf_.size()});
  handedEnds_.push_back(base_ + buf_.size());
  endPending_ = false;
  const LabelCheck check = nextCheck();
  if (check != LabelCheck::GoOn) return endBatch(check, number_);
  endPending_ = true;
}

void PrintEngine::endBatch(LabelCheck check, long at) {
  batchOpen_ = false;
  Cut cut;
  if (!feed(check == LabelCheck::GoOn, cut)) return;
  if (cut.check) {
    check = *cut.check;
    at = number_ = cut.number;
  }
  if (late_ && check == LabelCheck::GoOn) {
    check = *late_;
    at = number_;
  }
  late_.reset();
  if (check == LabelCheck::GoOn) return;
  progress_.reached(at);
  if (check == LabelCheck::Abandon) return abandonAt(at);
  if (check == LabelCheck::Pause) control_.pause();
  if (check == LabelCheck::Stop) {
    ending_ = true;
    again_.clear();
  }
  endPending_ = true;
}

bool PrintEngine::feed(bool cuttable, Cut& cut) {
  while (handed_ < buf_.size()) {
    std::size_t n = 0;
    if (!failedWith(printer_.offer(std::string_view(buf_).substr(handed_), n))) return false;
    handed_ += n;
    countHanded();
    if (handed_ == buf_.size()) break;
    if (n != 0) continue;
    showDelivered();
    if (int r = printer_.wait()) {
      // A device that takes nothing more once a stop has come (a command
      // that reads nothing) ends the job as the stop does.
      if (r == failures::DeviceTimeout && control_.stopped()) return stopAt(number_);
      return failedWith(r);
    }
    if (!cuttable) continue;
    std::optional<LabelCheck> k = control_.cameWhileWaiting();
    if (!k) continue;
    if (!bytes_.cutsAhead()) {
      if (*k != LabelCheck::GoOn) late_ = *k;
      cuttable = false;
      continue;
    }
    const std::uint64_t handedAt = base_ + handed_;
    auto at = std::find_if(labels_.begin(), labels_.end(),
                           [&](const Label& l) { return l.bodyEnd >= handedAt; });
    if (at == labels_.end()) {
      // Every check of the batch is behind the device: it is for the next
      // label built.
      carried_.push_back(*k);
      continue;
    }
    if (*k == LabelCheck::GoOn) continue;  // passed over, as at any check
    const std::size_t cutAt = static_cast<std::size_t>(at->bodyEnd - base_);
    if (*k == LabelCheck::Pause) {
      // The labels after it are built again after the pause, in order.
      std::size_t i = 0;
      for (auto l = at + 1; l != labels_.end(); ++l, ++i)
        again_.emplace(again_.begin() + static_cast<std::ptrdiff_t>(i),
                       buf_.substr(static_cast<std::size_t>(l->bodyStart - base_),
                                   static_cast<std::size_t>(l->bodyEnd - l->bodyStart)));
    }
    buf_.resize(cutAt);
    cut = Cut{k, at->number};
    labels_.erase(at + 1, labels_.end());
    while (!handedEnds_.empty() && handedEnds_.back() > base_ + cutAt) handedEnds_.pop_back();
    // The rest of that label's body still goes to the device.
    cuttable = false;
  }
  base_ += buf_.size();
  buf_.clear();
  handed_ = 0;
  // Labels the device has taken are no place to cut any more.
  const std::uint64_t delivered = printer_.delivered();
  while (!labels_.empty() && labels_.front().bodyEnd <= delivered) {
    shown_ = labels_.front().number;
    labels_.pop_front();
  }
  return true;
}

bool PrintEngine::drain() {
  while (printer_.delivered() < base_) {
    showDelivered();
    if (int r = printer_.wait()) {
      if (r == failures::DeviceTimeout && control_.stopped()) return stopAt(number_);
      return failedWith(r);
    }
  }
  return true;
}

void PrintEngine::showDelivered() {
  const std::uint64_t delivered = printer_.delivered();
  for (const Label& l : labels_) {
    if (l.bodyEnd > delivered) break;
    shown_ = l.number;
  }
  // A label stays a place to cut until its label end has been handed over.
  while (!labels_.empty() && labels_.front().bodyEnd <= delivered &&
         labels_.front().bodyEnd < base_ + handed_)
    labels_.pop_front();
  progress_.reached(shown_);
}

void PrintEngine::countHanded() {
  while (!handedEnds_.empty() && handedEnds_.front() <= base_ + handed_) {
    handedEnds_.pop_front();
    progress_.handedOver(++handedLabels_);
  }
}

LabelCheck PrintEngine::nextCheck() {
  if (carried_.empty()) return control_.check();
  const LabelCheck k = carried_.front();
  carried_.pop_front();
  return k;
}

bool PrintEngine::failedWith(int failureNumber) {
  if (failureNumber == failures::None) return true;
  result_ = JobResult{JobResult::Kind::Failed, number_, failureNumber};
  return false;
}

void PrintEngine::addEnd(std::string&& end) {
  // A document's end can be megabytes (the cross-reference table of every
  // page): taken over rather than copied when nothing else waits.
  if (buf_.empty())
    buf_ = std::move(end);
  else
    buf_ += end;
}

bool PrintEngine::feedEnd() {
  Cut none;
  while (feed(false, none)) {
    std::string more = bytes_.moreEnd();
    // A document whose end was lost on the way is no document.
    if (more.empty()) return failedWith(bytes_.failure());
    addEnd(std::move(more));
  }
  return false;
}

void PrintEngine::abandonAt(long label) {
  // What is built ends at that label's body; it goes first.
  addEnd(bytes_.stopEnd());
  if (feedEnd()) stopAt(label);
}

bool PrintEngine::stopAt(long label) {
  if (failedWith(printer_.abandon())) result_ = JobResult{JobResult::Kind::Stopped, label, 0};
  return false;
}

JobResult PrintEngine::finish() {
  while (accepting() && (batchOpen_ || !again_.empty())) {
    if (!again_.empty()) {
      std::string next = std::move(again_.front());
      again_.pop_front();
      place(next);
    } else {
      endBatch(LabelCheck::GoOn, number_);
    }
  }
  if (result_) return *result_;
  if (endPending_) {
    if (control_.stopped()) {
      abandonAt(number_);
      return *result_;
    }
    buf_ += labelEnd_;
  }
  addEnd(bytes_.jobEnd());
  if (!failedWith(bytes_.failure())) return *result_;
  if (!feedEnd()) return *result_;
  if (progress_.followsDevice() && !drain()) return *result_;
  progress_.reached(number_);
  if (!failedWith(printer_.close())) return *result_;
  result_ = JobResult{JobResult::Kind::Printed, number_, 0};
  return *result_;
}

bool PrintEngine::sendBuilt() {
  if (result_) return false;
  again_.clear();
  if (endPending_) buf_ += labelEnd_;
  addEnd(bytes_.stopEnd());
  endPending_ = false;
  ending_ = true;
  return feedEnd();
}

JobResult PrintEngine::sendWhole(std::string_view bytes) {
  buf_.clear();
  if (!result_ && failedWith(printer_.write(bytes)) && failedWith(printer_.close()))
    result_ = JobResult{JobResult::Kind::Printed, 0, 0};
  return *result_;
}

}  // namespace quillory
