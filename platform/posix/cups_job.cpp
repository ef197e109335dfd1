// A raw job on a print spooler's queue through libcups, and how the
// spooler's job and printer states become failure numbers.
#include "platform/posix/cups_job.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include "platform/failure_numbers.h"

namespace quillory::cups {
namespace {

using std::chrono::milliseconds;

constexpr const char* JobTitle = "label job";
constexpr const char* DocumentName = "labels";
// How long one question to the server may take before it counts as not
// answered; the off-line limit is made of several of them.
constexpr double AnswerSeconds = 1.0;
// Between two tries to reach a server that does not answer.
constexpr std::int64_t RetryPauseMs = 200;

// A state reason is a keyword with an optional severity suffix; without a
// suffix it is an error (RFC 8011).
struct Reason {
  std::string_view base;
  std::string_view severity;  // "error", "warning", "report"
};

Reason splitReason(std::string_view keyword) {
  for (std::string_view s : {"-error", "-warning", "-report"}) {
    if (keyword.size() > s.size() && keyword.ends_with(s))
      return {keyword.substr(0, keyword.size() - s.size()), s.substr(1)};
  }
  return {keyword, ""};
}

bool isOutOfPaper(const Reason& r) {
  return r.severity != "warning" && (r.base == "media-empty" || r.base == "media-needed");
}

bool isUnreachable(const Reason& r) {
  return r.severity != "warning" &&
         (r.base == "offline" || r.base == "connecting-to-device" || r.base == "timed-out");
}

// A printer error that stops printing: any reason of error severity, and
// the usual ones that printers report without a suffix.
bool isPrinterError(const Reason& r) {
  if (r.severity == "error") return true;
  if (!r.severity.empty()) return false;
  return r.base == "media-jam" || r.base == "door-open" || r.base == "cover-open" ||
         r.base == "interlock-open" || r.base == "marker-supply-empty" || r.base == "toner-empty";
}

template <class Pred>
bool anyReason(const std::vector<std::string>& reasons, Pred pred) {
  return std::any_of(reasons.begin(), reasons.end(),
                     [&](const std::string& k) { return pred(splitReason(k)); });
}

bool hasKeyword(const std::vector<std::string>& list, std::string_view keyword) {
  return std::find(list.begin(), list.end(), keyword) != list.end();
}

std::vector<std::string> stringsOf(ipp_t* response, const char* name) {
  std::vector<std::string> out;
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
  for (int i = 0, n = a ? ippGetCount(a) : 0; i < n; ++i) {
    if (const char* s = ippGetString(a, i, nullptr)) out.emplace_back(s);
  }
  return out;
}

int integerOf(ipp_t* response, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ENUM);
  return a ? ippGetInteger(a, 0) : 0;
}

// A question to the server that does not answer in time fails rather than
// waiting for ever: the caller decides when that is a time-out.
int giveUpWaiting(http_t*, void*) {
  return 0;
}

// Never ask on the terminal for a password: a queue that wants one is a
// queue we have no permission for.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

ipp_t* askServer(http_t* http, ipp_t* request) {
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response && ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return nullptr;
  }
  return response;
}

}  // namespace

int failureOfStatus(int ippStatus) {
  switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
      return NoSuchQueue;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return NotAccepting;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
      return NoPermission;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
      return failures::DeviceTimeout;
    default:
      return CancelledElsewhere;
  }
}

int JobFollower::verdictOf(const std::vector<std::string>& reasons, std::int64_t nowMs,
                           bool& unreachable) {
  if (anyReason(reasons, isOutOfPaper)) return failures::OutOfPaper;
  if (anyReason(reasons, isUnreachable)) {
    unreachable = true;
    if (!unreachableSince_) unreachableSince_ = nowMs;
    return nowMs - *unreachableSince_ >= limitMs_ ? failures::DeviceTimeout : StillPrinting;
  }
  if (anyReason(reasons, isPrinterError)) return failures::DeviceFault;
  return StillPrinting;
}

int JobFollower::judge(const SpoolerReport& report, std::int64_t nowMs) {
  if (!report.answered) {
    if (!unreachableSince_) unreachableSince_ = nowMs;
    return nowMs - *unreachableSince_ >= limitMs_ ? failures::DeviceTimeout : StillPrinting;
  }
  switch (report.jobState) {
    case IPP_JSTATE_COMPLETED:
      return 0;
    case IPP_JSTATE_CANCELED:
      // Our own cancel ends the job before anyone looks again.
      return CancelledElsewhere;
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_STOPPED:
      return failures::DeviceFault;
    case IPP_JSTATE_HELD:
      if (hasKeyword(report.jobReasons, "cups-held-for-authentication")) return NoPermission;
      break;
    default:
      break;
  }

  const auto& now = report.printerReasons;
  // A reason that went away and came back is new.
  std::erase_if(before_, [&](const std::string& k) { return !hasKeyword(now, k); });
  const bool atPrinter = report.jobState == IPP_JSTATE_PROCESSING;
  if (!atPrinter) {
    atPrinterSince_.reset();
  } else if (!atPrinterSince_) {
    atPrinterSince_ = nowMs;
  }
  const bool stopped = report.printerState == IPP_PSTATE_STOPPED;
  std::vector<std::string> fresh, confirmed;
  if (report.printerState != IPP_PSTATE_IDLE) {
    for (const auto& k : now) {
      if (!hasKeyword(before_, k)) {
        fresh.push_back(k);
      } else if (stopped || (atPrinter && hasKeyword(report.jobPrinterReasons, k))) {
        confirmed.push_back(k);
      }
    }
  }
  bool unreachable = false;
  int verdict = verdictOf(fresh, nowMs, unreachable);
  if (verdict == StillPrinting && !unreachable) verdict = verdictOf(confirmed, nowMs, unreachable);
  if (!unreachable) unreachableSince_.reset();
  if (verdict != StillPrinting || unreachable) return verdict;
  if (stopped) return failures::DeviceFault;
  const std::int64_t printingMs =
      limitMs_ + static_cast<std::int64_t>(jobBytes_) * 1000 / SlowestBytesPerSecond;
  if (atPrinterSince_ && nowMs - *atPrinterSince_ >= printingMs) return failures::DeviceTimeout;
  return StillPrinting;
}

CupsJob::CupsJob(Clock* clock, milliseconds offlineLimit)
    : clock_(clock ? *clock : ownClock_), limit_(offlineLimit), follower_(offlineLimit) {}

CupsJob::~CupsJob() {
  if (live_) cancel();
  if (http_) httpClose(http_);
}

// Reaches the server, trying again while it does not answer, for at most
// the off-line limit.
int CupsJob::connect() {
  const std::int64_t start = clock_.nowMs();
  for (;;) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(limit_.count()), nullptr);
    if (http_) return 0;
    if (clock_.nowMs() - start >= limit_.count()) return failures::DeviceTimeout;
    clock_.pause(RetryPauseMs);
  }
}

int CupsJob::open(std::string_view queue) {
  cupsSetPasswordCB2(noPassword, nullptr);
  if (int r = connect()) return r;
  httpSetTimeout(http_, static_cast<double>(limit_.count()) / 1000.0, giveUpWaiting, nullptr);
  // The queue is looked up first: a job for a name the server does not
  // know fails without a status of its own.
  const std::string name(queue);
  cups_dest_t* dest = cupsGetNamedDest(http_, name.empty() ? nullptr : name.c_str(), nullptr);
  if (!dest) {
    return cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? failures::DeviceTimeout
                                                                   : NoSuchQueue;
  }
  queue_ = dest->name;
  std::vector<std::string> reasonsBefore;
  if (const char* list = cupsGetOption("printer-state-reasons", dest->num_options, dest->options)) {
    std::string_view rest = list;
    while (!rest.empty()) {
      std::size_t comma = rest.find(',');
      reasonsBefore.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  follower_ = JobFollower(limit_, std::move(reasonsBefore));
  cupsFreeDests(1, dest);
  jobId_ = cupsCreateJob(http_, queue_.c_str(), JobTitle, 0, nullptr);
  if (jobId_ <= 0) return failureOfStatus(cupsLastError());
  live_ = true;
  if (cupsStartDocument(http_, queue_.c_str(), jobId_, DocumentName, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE)
    return fail(failureOfStatus(cupsLastError()));
  inDocument_ = true;
  return 0;
}

int CupsJob::write(std::string_view bytes) {
  if (!inDocument_) return failures::DeviceIoError;
  if (bytes.empty()) return 0;
  // A server that takes nothing for the off-line limit fails the write.
  if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
    return fail(failures::DeviceTimeout);
  bytes_ += bytes.size();
  return 0;
}

int CupsJob::finish() {
  if (!inDocument_) return failures::DeviceIoError;
  inDocument_ = false;
  ipp_status_t status = cupsFinishDocument(http_, queue_.c_str());
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return fail(failureOfStatus(status));
  follower_.setJobSize(bytes_);
  httpSetTimeout(http_, AnswerSeconds, giveUpWaiting, nullptr);
  return 0;
}

SpoolerReport CupsJob::look() {
  SpoolerReport report;
  char jobUri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, jobUri, sizeof jobUri, "ipp", nullptr, "localhost",
                   ippPort(), "/jobs/%d", jobId_);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const jobAttributes[] = {"job-state", "job-state-reasons",
                                              "job-printer-state-reasons", "job-printer-uri"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(jobAttributes), nullptr, jobAttributes);
  ipp_t* job = askServer(http_, request);
  if (!job) return report;
  report.jobState = integerOf(job, "job-state");
  report.jobReasons = stringsOf(job, "job-state-reasons");
  report.jobPrinterReasons = stringsOf(job, "job-printer-state-reasons");
  if (printerUri_.empty()) {
    auto uri = stringsOf(job, "job-printer-uri");
    if (!uri.empty()) printerUri_ = uri.front();
  }
  ippDelete(job);
  if (printerUri_.empty()) return report;

  request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printerUri_.c_str());
  static const char* const printerAttributes[] = {"printer-state", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(printerAttributes), nullptr, printerAttributes);
  ipp_t* printer = askServer(http_, request);
  if (!printer) return report;
  report.printerState = integerOf(printer, "printer-state");
  report.printerReasons = stringsOf(printer, "printer-state-reasons");
  ippDelete(printer);
  report.answered = true;
  return report;
}

int CupsJob::poll(int waitMs) {
  if (!live_ || inDocument_) return failures::DeviceIoError;
  int verdict = follower_.judge(look(), clock_.nowMs());
  if (verdict == StillPrinting) {
    if (waitMs > 0) clock_.pause(waitMs);
    return StillPrinting;
  }
  if (verdict == 0) {
    live_ = false;
    return 0;
  }
  // Someone else's cancel leaves nothing to cancel; anything else is ended here.
  if (verdict == CancelledElsewhere) live_ = false;
  return fail(verdict);
}

int CupsJob::fail(int number) {
  if (live_) cancel();
  return number;
}

void CupsJob::cancel() {
  if (!live_) return;
  live_ = false;
  // A connection in the middle of the document cannot ask anything else;
  // a second one cancels while the first is dropped.
  http_t* asker = http_;
  if (inDocument_ || !http_) {
    asker = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         static_cast<int>(limit_.count()), nullptr);
  }
  if (asker) {
    httpSetTimeout(asker, static_cast<double>(limit_.count()) / 1000.0, giveUpWaiting, nullptr);
    cupsCancelJob2(asker, queue_.c_str(), jobId_, 0);
  }
  if (asker != http_) {
    if (asker) httpClose(asker);
    if (http_) httpClose(http_);
    http_ = nullptr;
  }
  inDocument_ = false;
}

}  // namespace quillory::cups
