// A raw job on a print spooler's queue through libcups, and how the
// spooler's job and printer states become failure numbers.
//
// How a job is followed. Before the job is created, a subscription on its
// printer asks the server to keep every change of the printer and of its
// jobs (pull notifications, fetched with Get-Notifications); then the
// printer's reasons are taken as they are (the snapshot the follower
// judges against). While the job is followed, each look fetches the changes
// told since the last one, in order, and then the job's and the printer's
// states as they are now. So a reason the printer takes back and reports
// again between two looks is seen, and the end of a job that a server
// without job history forgets at once is known all the same. A server
// that keeps no subscriptions is followed by the looks alone.
//
// How a call is bounded. Every request of a job goes on the job's one
// connection, made with a time-out, and is sent and answered here with
// libcups' HTTP and IPP functions; libcups' own job functions would look
// the queue up again on a connection of their own (with no limit a caller
// can set) and wait for the server's go-ahead with no word to the caller.
// Each wait on the connection is cut into tenths of a second, after each
// of which the job looks at the time and asks whether to stop.
#include "platform/posix/cups_job.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/failure_numbers.h"
#include "platform/posix/cups_on_demand.h"

namespace quillory::cups {
namespace {

using std::chrono::milliseconds;

constexpr const char* JobTitle = "label job";
constexpr const char* DocumentName = "labels";
// How often a call that waits for the server looks at the time and asks
// whether to stop.
constexpr double WatchSeconds = 0.1;
constexpr std::int64_t WatchMs = 100;
// How long a request waits for the server to say that it takes it, before
// its data goes all the same.
constexpr std::int64_t GoAheadMs = 1000;
// One question of a look at a job being followed waits this long for its
// answer; the off-line limit is made of several looks.
constexpr std::int64_t LookAnswerMs = 1000;
// A cancel is tried this long here; then a process of its own goes on
// trying, this long at most.
constexpr std::int64_t QuickCancelMs = 200;
constexpr std::int64_t AloneCancelMs = 5 * 60 * 1000;
// One try to connect, and the pause between two.
constexpr int ConnectTryMs = 200;
constexpr std::int64_t RetryPauseMs = 100;
// The subscription's lease, renewed while the job is followed.
constexpr int LeaseSeconds = 600;
constexpr std::int64_t RenewAfterMs = 300'000;

// What the last failed spooler job said of its failure beyond its number.
struct Words {
  int number = 0;
  std::string text;
};

Words& lastWords() {
  static Words words;
  return words;
}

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

std::vector<std::string> stringsOf(ipp_attribute_t* a) {
  std::vector<std::string> out;
  for (int i = 0, n = a ? ippGetCount(a) : 0; i < n; ++i) {
    if (const char* s = ippGetString(a, i, nullptr)) out.emplace_back(s);
  }
  return out;
}

std::vector<std::string> stringsOf(ipp_t* response, const char* name) {
  return stringsOf(ippFindAttribute(response, name, IPP_TAG_ZERO));
}

int integerOf(ipp_t* response, const char* name, ipp_tag_t tag = IPP_TAG_ENUM) {
  ipp_attribute_t* a = ippFindAttribute(response, name, tag);
  return a ? ippGetInteger(a, 0) : 0;
}

// Never ask on the terminal for a password: a queue that wants one is a
// queue we have no permission for.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

bool refused(ipp_status_t status) {
  return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// The name of a destination as a queue: without an instance ("QUEUE/copies").
std::string queueOf(std::string_view destination) {
  return std::string(destination.substr(0, destination.find('/')));
}

// The default destination an lpoptions file names ("Default QUEUE ..."),
// empty when it names none.
std::string defaultIn(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, name;
    words >> key >> name;
    if (name.empty() || key.size() != 7) continue;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key == "default") return queueOf(name);
  }
  return {};
}

// The default destination this user set, as every CUPS client reads it:
// LPDEST, PRINTER (but "lp"), the user's lpoptions, the system's. Empty:
// the server's default counts.
std::string userDefaultDestination() {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    if (value && *value && std::string_view(value) != "lp") return queueOf(value);
  }
  if (const char* home = std::getenv("HOME")) {
    if (std::string name = defaultIn(std::string(home) + "/.cups/lpoptions"); !name.empty())
      return name;
  }
  const char* root = std::getenv("CUPS_SERVERROOT");
  return defaultIn(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
}

}  // namespace

std::string failureWords(int number) {
  const Words& w = lastWords();
  return w.number == number ? w.text : std::string();
}

int failureOfStatus(int ippStatus) {
  switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return failures::DeviceUnavailable;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
      return failures::PermissionDenied;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
      return failures::DeviceTimeout;
    default:
      return failures::DeviceIoError;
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

int JobFollower::judgePrinter(const SpoolerReport& report, std::int64_t nowMs) {
  const auto& now = report.printerReasons;
  // A reason that went away and came back is new.
  std::erase_if(before_, [&](const std::string& k) { return !hasKeyword(now, k); });
  const bool stopped = report.printerState == IPP_PSTATE_STOPPED;
  std::vector<std::string> fresh, confirmed;
  if (report.printerState != IPP_PSTATE_IDLE) {
    for (const auto& k : now) {
      if (!hasKeyword(before_, k)) {
        fresh.push_back(k);
      } else if (stopped) {
        confirmed.push_back(k);
      }
    }
  }
  bool unreachable = false;
  int verdict = verdictOf(fresh, nowMs, unreachable);
  if (verdict == StillPrinting && !unreachable) verdict = verdictOf(confirmed, nowMs, unreachable);
  offline_ = unreachable;
  if (verdict != StillPrinting || unreachable) return verdict;
  return stopped ? failures::DeviceFault : StillPrinting;
}

int JobFollower::judge(const SpoolerReport& report, std::int64_t nowMs) {
  silent_ = !report.answered;
  if (!report.answered) {
    if (!unreachableSince_) unreachableSince_ = nowMs;
    return nowMs - *unreachableSince_ >= limitMs_ ? failures::DeviceTimeout : StillPrinting;
  }
  // Any failure of the job was told before it went.
  if (report.jobGone) return 0;
  switch (report.jobState) {
    case IPP_JSTATE_COMPLETED:
      return 0;
    case IPP_JSTATE_CANCELED:
      // Our own cancel ends the job before anyone looks again.
      return failures::DeviceIoError;
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_STOPPED:
      return failures::DeviceFault;
    case IPP_JSTATE_HELD:
      // Held while its document comes in; held for a password (none is
      // asked); else held by a backend error or an operator, and a held job
      // waits for someone to release it.
      if (hasKeyword(report.jobReasons, "job-incoming")) break;
      if (hasKeyword(report.jobReasons, "cups-held-for-authentication"))
        return failures::PermissionDenied;
      return failures::DeviceFault;
    default:
      break;
  }
  if (report.jobState != 0) {
    if (report.jobState != IPP_JSTATE_PROCESSING) {
      atPrinterSince_.reset();
    } else if (!atPrinterSince_) {
      atPrinterSince_ = nowMs;
    }
  }
  if (report.printerState != 0) {
    if (int verdict = judgePrinter(report, nowMs); verdict != StillPrinting) return verdict;
  }
  // The server answers: off-line or no answer ends unless the printer is
  // still off-line, which has its own limit.
  if (!offline_) unreachableSince_.reset();
  if (unreachableSince_) return StillPrinting;
  const std::int64_t printingMs =
      limitMs_ + static_cast<std::int64_t>(jobBytes_) * 1000 / SlowestBytesPerSecond;
  if (atPrinterSince_ && nowMs - *atPrinterSince_ >= printingMs) return failures::DeviceTimeout;
  return StillPrinting;
}

// An answer of the server; `answered` false when none came in time.
struct CupsJob::Answer {
  ipp_t* ipp = nullptr;
  bool answered = false;
  ipp_status_t status = IPP_STATUS_OK;
  int httpStatus = HTTP_STATUS_OK;  // of a refusal in HTTP

  Answer() = default;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  Answer(Answer&& o) noexcept
      : ipp(std::exchange(o.ipp, nullptr)),
        answered(o.answered),
        status(o.status),
        httpStatus(o.httpStatus) {}
  Answer& operator=(Answer&& o) noexcept {
    std::swap(ipp, o.ipp);
    answered = o.answered;
    status = o.status;
    httpStatus = o.httpStatus;
    return *this;
  }
  ~Answer() {
    if (ipp) ippDelete(ipp);
  }
  bool ok() const { return answered && ipp && !refused(status); }
};

CupsJob::CupsJob(Clock* clock, milliseconds offlineLimit, std::function<bool()> stopWanted)
    : clock_(clock ? *clock : monotonic_),
      limit_(offlineLimit),
      stopWanted_(std::move(stopWanted)),
      follower_(offlineLimit) {}

CupsJob::~CupsJob() {
  if (live_) cancel();
  endSubscription(QuickCancelMs);
  drop();
}

int CupsJob::keepWaiting(http_t* http, void* self) {
  return static_cast<CupsJob*>(self)->stillWaiting(http) ? 1 : 0;
}

// Asked by libcups each time a call has waited a tenth of a second more.
bool CupsJob::stillWaiting(http_t* http) {
  const std::int64_t now = monotonic_.nowMs();
  if (alone_) return now < deadlineMs_;
  const bool stop = watched_ && stopWanted_ && stopWanted_();
  if (!stop && now < deadlineMs_) return true;
  if (stop) {
    stopped_ = true;
  } else {
    timedOut_ = true;
  }
  // The server may still create the job it was asked for: a process of its
  // own waits for its number and cancels it, while this one goes on now.
  if (call_ == Call::CreateJob && leaveToOwnProcess(httpGetFd(http))) {
    deadlineMs_ = now + AloneCancelMs;
    return true;
  }
  return false;
}

void CupsJob::beginCall(std::int64_t limitMs, bool watched, Call call) {
  deadlineMs_ = monotonic_.nowMs() + limitMs;
  watched_ = watched;
  call_ = call;
  timedOut_ = false;
}

// Connects if there is no connection, trying again while the server does
// not take it, for at most `limitMs` or until a stop.
bool CupsJob::reach(std::int64_t limitMs, bool watched) {
  if (http_) return true;
  Clock& clock = alone_ ? monotonic_ : clock_;
  const std::int64_t start = clock.nowMs();
  timedOut_ = false;
  for (;;) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         ConnectTryMs, nullptr);
    if (http_) {
      httpSetTimeout(http_, WatchSeconds, keepWaiting, this);
      return true;
    }
    if (clock.nowMs() - start >= limitMs) {
      timedOut_ = true;
      return false;
    }
    if (watched && !alone_ && stopWanted_ && stopWanted_()) {
      stopped_ = true;
      return false;
    }
    clock.pause(RetryPauseMs);
  }
}

void CupsJob::drop() {
  if (http_) httpClose(http_);
  http_ = nullptr;
}

// The last call got no answer: it ran out of time, a stop cut it short, or
// the connection failed.
bool CupsJob::unanswered() const {
  return timedOut_ || stopped_ || !http_ || httpGetStatus(http_) == HTTP_STATUS_ERROR;
}

// Sends `request` as every CUPS client does: asking the server whether it
// takes the request before the data that follows it (Expect: 100-continue),
// so that a server that wants to know who asks says so before the data. The
// wait for that word is watched as every other wait, and a server that says
// nothing in a second gets the data all the same. HTTP_STATUS_CONTINUE: the
// request is sent and its data may follow (`length` 0: the data comes in
// chunks); HTTP_STATUS_OK: the head of the server's answer has come
// already; HTTP_STATUS_ERROR: no answer in time, a stop or a broken
// connection; else the server's refusal.
int CupsJob::send(ipp_t* request, std::size_t length) {
  httpClearFields(http_);
  httpSetExpect(http_, HTTP_STATUS_CONTINUE);
  httpSetField(http_, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
  if (const char* auth = httpGetAuthString(http_))
    httpSetField(http_, HTTP_FIELD_AUTHORIZATION, auth);
  httpSetLength(http_, length);
  if (httpPost(http_, "/")) return HTTP_STATUS_ERROR;
  ippSetState(request, IPP_STATE_IDLE);
  for (ipp_state_t state; (state = ippWrite(http_, request)) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) return HTTP_STATUS_ERROR;
  }
  return goAhead();
}

// After the server asked who the user is: tells it the way it asks for
// (on this machine, by the socket's own credentials; a password is never
// asked for) on the connection made again, as every CUPS client does; false
// when that cannot be told, or the connection is not made again in time.
bool CupsJob::authenticate() {
  if (cupsDoAuthentication(http_, "POST", "/") != 0) return false;
  const std::int64_t left = deadlineMs_ - monotonic_.nowMs();
  if (left > 0 && httpReconnect2(http_, static_cast<int>(left), nullptr) == 0) return true;
  timedOut_ = true;
  return false;
}

// The server's word on a request just sent, waited for up to a second:
// HTTP_STATUS_CONTINUE when it takes it (or says nothing meanwhile).
int CupsJob::goAhead() {
  for (std::int64_t waited = 0; waited < GoAheadMs; waited += WatchMs) {
    if (httpWait(http_, static_cast<int>(WatchMs))) {
      const http_status_t status = httpUpdate(http_);
      if (status >= HTTP_STATUS_MULTIPLE_CHOICES) httpFlush(http_);
      return status;
    }
    if (!stillWaiting(http_)) return HTTP_STATUS_ERROR;
  }
  return HTTP_STATUS_CONTINUE;
}

// The server's answer to the request sent; `httpStatus` HTTP_STATUS_OK when
// its head has come already.
CupsJob::Answer CupsJob::receive(int httpStatus) {
  Answer a;
  auto status = static_cast<http_status_t>(httpStatus);
  while (status == HTTP_STATUS_CONTINUE) status = httpUpdate(http_);
  if (status == HTTP_STATUS_ERROR) return a;
  if (status != HTTP_STATUS_OK) return refusal(status);
  a.ipp = ippNew();
  for (ipp_state_t state; (state = ippRead(http_, a.ipp)) != IPP_STATE_DATA;) {
    if (state == IPP_STATE_ERROR) {
      ippDelete(std::exchange(a.ipp, nullptr));
      return a;
    }
  }
  if (httpGetState(http_) != HTTP_STATE_WAITING) httpFlush(http_);
  a.answered = true;
  a.status = ippGetStatusCode(a.ipp);
  return a;
}

// A refusal of the server in HTTP (its body already read) as the IPP
// status it stands for.
CupsJob::Answer CupsJob::refusal(int httpStatus) {
  if (httpGetState(http_) != HTTP_STATE_WAITING) httpFlush(http_);
  Answer a;
  a.answered = true;
  a.httpStatus = httpStatus;
  switch (static_cast<http_status_t>(httpStatus)) {
    case HTTP_STATUS_NOT_FOUND:
      a.status = IPP_STATUS_ERROR_NOT_FOUND;
      break;
    case HTTP_STATUS_UNAUTHORIZED:
    case HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED:
      a.status = IPP_STATUS_ERROR_NOT_AUTHENTICATED;
      break;
    case HTTP_STATUS_FORBIDDEN:
      a.status = IPP_STATUS_ERROR_FORBIDDEN;
      break;
    case HTTP_STATUS_UPGRADE_REQUIRED:
      a.status = IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED;
      break;
    case HTTP_STATUS_BAD_REQUEST:
      a.status = IPP_STATUS_ERROR_BAD_REQUEST;
      break;
    default:
      a.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
      break;
  }
  return a;
}

CupsJob::Answer CupsJob::ask(ipp_t* request, std::int64_t limitMs, bool watched, Call call) {
  Answer a;
  if (reach(limitMs, watched)) {
    beginCall(limitMs, watched, call);
    for (bool authenticated = false;; authenticated = true) {
      const int sent = send(request, ippLength(request));
      if (sent == HTTP_STATUS_CONTINUE || sent == HTTP_STATUS_OK) {
        a = receive(sent);
      } else if (sent != HTTP_STATUS_ERROR) {
        a = refusal(sent);
      }
      if (authenticated || a.httpStatus != HTTP_STATUS_UNAUTHORIZED) break;
      if (!authenticate()) {
        if (timedOut_) a = Answer{};
        break;
      }
    }
    call_ = Call::Plain;
  }
  ippDelete(request);
  // A connection that gave up mid-answer cannot be asked again.
  if (!a.answered) drop();
  return a;
}

ipp_t* CupsJob::requestFor(int operation) const {
  ipp_t* request = ippNewRequest(static_cast<ipp_op_t>(operation));
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printerUri_.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

int CupsJob::open(std::string_view queue) {
  if (int r = lookUp(queue)) return r;
  if (stopped_) return 0;
  return create();
}

int CupsJob::lookUp(std::string_view queue) {
  lastWords() = {};
  if (!libraryPresent()) return fail(failures::DeviceUnavailable, NoLibraryWords);
  cupsSetPasswordCB2(noPassword, nullptr);
  if (!reach(limit_.count(), true)) return endUnanswered();
  // The queue is looked up first: a job for a name the server does not
  // know fails without a status of its own.
  std::string name = queue.empty() ? userDefaultDestination() : std::string(queue);
  if (name.empty()) {
    if (int r = serverDefaultDestination(name); r || stopped_) return r;
  }
  if (int r = findQueue(name); r || stopped_) return r;
  subscribe();
  if (stopped_ || timedOut_) return endUnanswered();
  std::vector<std::string> reasonsBefore;
  if (!printerSnapshot(reasonsBefore)) return endUnanswered();
  follower_ = JobFollower(limit_, std::move(reasonsBefore));
  return 0;
}

int CupsJob::create() {
  if (stopped_) return 0;
  if (!reach(limit_.count(), true)) return endUnanswered();
  ipp_t* request = requestFor(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, JobTitle);
  const bool pages = pageWidth_ > 0 && pageHeight_ > 0;
  if (pages) {
    // The label's size as the job's media, in hundredths of a millimetre,
    // so that the queue's own driver prints each page at that size.
    ipp_t* size = ippNew();
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension",
                  static_cast<int>(std::lround(pageWidth_ * 2540)));
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension",
                  static_cast<int>(std::lround(pageHeight_ * 2540)));
    ipp_t* media = ippNew();
    ippAddCollection(media, IPP_TAG_ZERO, "media-size", size);
    ippAddCollection(request, IPP_TAG_JOB, "media-col", media);
    ippDelete(size);
    ippDelete(media);
  }
  Answer created = ask(request, limit_.count(), true, Call::CreateJob);
  const int id = created.ok() ? integerOf(created.ipp, "job-id", IPP_TAG_INTEGER) : 0;
  if (alone_) {
    // The process left to cancel the job the server has now created.
    jobId_ = id;
    finishAlone();
  }
  if (id <= 0) {
    if (!created.answered) return endUnanswered();
    return fail(failureOfStatus(created.status));
  }
  jobId_ = id;
  live_ = true;
  // The document: one, raw (or a PDF), its bytes in chunks as they come.
  request = requestFor(IPP_OP_SEND_DOCUMENT);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, DocumentName);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               pages ? "application/pdf" : CUPS_FORMAT_RAW);
  ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
  beginCall(limit_.count(), true);
  const int sent = send(request, CUPS_LENGTH_VARIABLE);
  ippDelete(request);
  if (sent == HTTP_STATUS_ERROR) return endUnanswered();
  if (sent == HTTP_STATUS_OK) {
    // The server answered before the document came: it does not take it.
    Answer a = receive(sent);
    if (!a.answered) return endUnanswered();
    return fail(failureOfStatus(a.ok() ? IPP_STATUS_ERROR_INTERNAL : a.status));
  }
  if (sent != HTTP_STATUS_CONTINUE) return fail(failureOfStatus(refusal(sent).status));
  inDocument_ = true;
  return 0;
}

// The server's default destination, asked on this job's connection.
int CupsJob::serverDefaultDestination(std::string& name) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  Answer a = ask(request, limit_.count());
  if (int r = lookUpFailure(a); r || stopped_) return r;
  if (ipp_attribute_t* n = ippFindAttribute(a.ipp, "printer-name", IPP_TAG_NAME)) {
    if (const char* s = ippGetString(n, 0, nullptr)) name = s;
  }
  return name.empty() ? failures::DeviceUnavailable : 0;
}

// Finds the queue `name` at the server, and takes its name as the server
// spells it.
int CupsJob::findQueue(const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  printerUri_ = uri;
  ipp_t* request = requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  Answer a = ask(request, limit_.count());
  if (int r = lookUpFailure(a); r || stopped_) return r;
  queue_ = name;
  if (ipp_attribute_t* n = ippFindAttribute(a.ipp, "printer-name", IPP_TAG_NAME)) {
    if (const char* s = ippGetString(n, 0, nullptr)) queue_ = s;
  }
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue_.c_str());
  printerUri_ = uri;
  return 0;
}

// What the answer to a look-up says: 0 when it found the queue; no answer
// (or a server that says it cannot answer now) a time-out; no permission
// its number, any other refusal no such queue.
int CupsJob::lookUpFailure(const Answer& a) {
  if (!a.answered) return endUnanswered();
  if (a.ok()) return 0;
  const int number = failureOfStatus(a.status);
  if (number == failures::DeviceTimeout) return endUnanswered();
  return fail(number == failures::PermissionDenied ? number : failures::DeviceUnavailable);
}

// Asks the server to keep the changes of the printer and its jobs for this
// job's looks. A server that keeps none is followed without.
void CupsJob::subscribe() {
  ipp_t* request = requestFor(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
  static const char* const events[] = {"job-state-changed", "job-completed",
                                       "printer-state-changed"};
  ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr,
               "ippget");
  ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", std::size(events),
                nullptr, events);
  ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                LeaseSeconds);
  Answer a = ask(request, limit_.count());
  if (!a.ok()) return;
  subscriptionId_ = integerOf(a.ipp, "notify-subscription-id", IPP_TAG_INTEGER);
  nextEvent_ = 1;
  subscribedAtMs_ = clock_.nowMs();
}

void CupsJob::renewSubscription() {
  if (!subscriptionId_ || clock_.nowMs() - subscribedAtMs_ < RenewAfterMs) return;
  ipp_t* request = requestFor(IPP_OP_RENEW_SUBSCRIPTION);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                subscriptionId_);
  ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                LeaseSeconds);
  if (ask(request, LookAnswerMs).ok()) subscribedAtMs_ = clock_.nowMs();
}

// Ends the subscription, trying for `limitMs`; left to its lease otherwise.
void CupsJob::endSubscription(std::int64_t limitMs) {
  if (!subscriptionId_) return;
  ipp_t* request = requestFor(IPP_OP_CANCEL_SUBSCRIPTION);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id",
                subscriptionId_);
  subscriptionId_ = 0;
  ask(request, limitMs, false);
}

// The printer's reasons as they are now.
bool CupsJob::printerSnapshot(std::vector<std::string>& reasons) {
  ipp_t* request = requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES);
  static const char* const attributes[] = {"printer-state", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(attributes), nullptr, attributes);
  Answer a = ask(request, limit_.count());
  if (!a.answered) return false;
  if (a.ipp) reasons = stringsOf(a.ipp, "printer-state-reasons");
  return true;
}

// The changes told since the last look, oldest first; false when the
// server did not answer.
bool CupsJob::takeEvents(std::vector<SpoolerReport>& events) {
  ipp_t* request = requestFor(IPP_OP_GET_NOTIFICATIONS);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids",
                subscriptionId_);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", nextEvent_);
  ippAddBoolean(request, IPP_TAG_OPERATION, "notify-wait", 0);
  Answer a = ask(request, LookAnswerMs);
  if (!a.answered) return false;
  if (!a.ok()) {
    // The subscription is gone (its lease ran out, the server restarted):
    // the looks go on without.
    if (a.status == IPP_STATUS_ERROR_NOT_FOUND) subscriptionId_ = 0;
    return true;
  }
  // Each change is one group of event attributes.
  struct Event {
    SpoolerReport report;
    std::string kind;
    int job = 0;
    int sequence = 0;
    bool any = false;
  } e;
  auto flush = [&] {
    if (!e.any) return;
    nextEvent_ = std::max(nextEvent_, e.sequence + 1);
    // The state a job is created in is that of a job whose document is yet
    // to come, whatever it says.
    if (e.job != jobId_ || e.kind == "job-created") {
      e.report.jobState = 0;
      e.report.jobReasons.clear();
    }
    e.report.answered = true;
    events.push_back(std::move(e.report));
    e = Event{};
  };
  ipp_tag_t group = IPP_TAG_ZERO;
  for (ipp_attribute_t* attr = ippFirstAttribute(a.ipp); attr; attr = ippNextAttribute(a.ipp)) {
    const char* name = ippGetName(attr);
    if (!name || ippGetGroupTag(attr) != group) flush();
    group = ippGetGroupTag(attr);
    if (!name || group != IPP_TAG_EVENT_NOTIFICATION) continue;
    e.any = true;
    const std::string_view n = name;
    if (n == "notify-sequence-number") {
      e.sequence = ippGetInteger(attr, 0);
    } else if (n == "notify-subscribed-event") {
      if (const char* s = ippGetString(attr, 0, nullptr)) e.kind = s;
    } else if (n == "notify-job-id") {
      e.job = ippGetInteger(attr, 0);
    } else if (n == "job-state") {
      e.report.jobState = ippGetInteger(attr, 0);
    } else if (n == "job-state-reasons") {
      e.report.jobReasons = stringsOf(attr);
    } else if (n == "printer-state") {
      e.report.printerState = ippGetInteger(attr, 0);
    } else if (n == "printer-state-reasons") {
      e.report.printerReasons = stringsOf(attr);
    }
  }
  flush();
  return true;
}

// The job's state and its printer's, as they are now.
SpoolerReport CupsJob::lookAtJob() {
  SpoolerReport report;
  char jobUri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, jobUri, sizeof jobUri, "ipp", nullptr, "localhost",
                   ippPort(), "/jobs/%d", jobId_);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  static const char* const jobAttributes[] = {"job-state", "job-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(jobAttributes), nullptr, jobAttributes);
  Answer job = ask(request, LookAnswerMs);
  if (!job.answered) return report;
  if (job.status == IPP_STATUS_ERROR_NOT_FOUND || job.status == IPP_STATUS_ERROR_GONE) {
    report.answered = true;
    report.jobGone = true;
    return report;
  }
  if (!job.ok()) return report;
  report.jobState = integerOf(job.ipp, "job-state");
  report.jobReasons = stringsOf(job.ipp, "job-state-reasons");

  request = requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES);
  static const char* const printerAttributes[] = {"printer-state", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(printerAttributes), nullptr, printerAttributes);
  Answer printer = ask(request, LookAnswerMs);
  if (!printer.ok()) return report;
  report.printerState = integerOf(printer.ipp, "printer-state");
  report.printerReasons = stringsOf(printer.ipp, "printer-state-reasons");
  report.answered = true;
  return report;
}

int CupsJob::look() {
  const std::int64_t now = clock_.nowMs();
  if (subscriptionId_) {
    std::vector<SpoolerReport> events;
    if (!takeEvents(events)) return follower_.judge(SpoolerReport{}, now);
    for (const auto& e : events) {
      if (int verdict = follower_.judge(e, now); verdict != StillPrinting) return verdict;
    }
  }
  return follower_.judge(lookAtJob(), now);
}

int CupsJob::write(std::string_view bytes) {
  if (stopped_) return 0;
  if (!inDocument_) return failures::DeviceIoError;
  if (bytes.empty()) return 0;
  beginCall(limit_.count(), true);
  bytesSent_ = true;
  if (cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    if (unanswered()) return endUnanswered();
    inDocument_ = false;
    return fail(failureOfStatus(cupsLastError()));
  }
  bytes_ += bytes.size();
  return 0;
}

int CupsJob::finish() {
  if (stopped_) return 0;
  if (!inDocument_) return failures::DeviceIoError;
  beginCall(limit_.count(), true);
  bytesSent_ = true;
  // The last, empty chunk ends the document.
  Answer a;
  if (httpWrite2(http_, "", 0) >= 0) a = receive(HTTP_STATUS_CONTINUE);
  if (!a.answered) return endUnanswered();
  inDocument_ = false;
  if (!a.ok()) return fail(failureOfStatus(a.status));
  follower_.setJobSize(bytes_);
  return 0;
}

int CupsJob::poll(int waitMs) {
  if (stopped_) return 0;
  if (!live_ || inDocument_) return failures::DeviceIoError;
  const int verdict = look();
  if (stopped_) {
    cancel();
    return 0;
  }
  if (verdict == StillPrinting) {
    renewSubscription();
    if (waitMs > 0) clock_.pause(waitMs);
    return StillPrinting;
  }
  if (verdict == 0) {
    live_ = false;
    endSubscription(QuickCancelMs);
    return 0;
  }
  if (verdict == failures::DeviceIoError) {
    // Someone else's cancel leaves nothing to cancel.
    live_ = false;
    return fail(verdict, CancelledElsewhereWords);
  }
  const bool silent = verdict == failures::DeviceTimeout && follower_.serverSilent();
  return fail(verdict, silent ? StoppedAnsweringWords : std::string_view());
}

// A call the server did not answer in time, or that a stop cut short, ends
// the job: quietly on a stop, else as a time-out, which says that the job
// may still print once some of it is on its way.
int CupsJob::endUnanswered() {
  drop();
  // The server is not asked about the subscription now: it lapses with its
  // lease, or the process left to cancel the job ends it.
  if (!live_) subscriptionId_ = 0;
  if (stopped_) {
    cancel();
    return 0;
  }
  return fail(failures::DeviceTimeout, bytesSent_ ? StoppedAnsweringWords : std::string_view());
}

int CupsJob::fail(int number, std::string_view words) {
  lastWords() = {number, std::string(words)};
  if (live_) {
    cancel();
  } else {
    endSubscription(QuickCancelMs);
  }
  return number;
}

void CupsJob::cancel() {
  if (!live_) return;
  live_ = false;
  // A connection in the middle of the document cannot ask anything else;
  // a new one cancels.
  if (inDocument_) drop();
  inDocument_ = false;
  if (cancelWithin(QuickCancelMs)) {
    endSubscription(QuickCancelMs);
    return;
  }
  // The server does not answer now: a process of its own goes on trying,
  // so that nothing of the job prints once the server answers again; it
  // ends the subscription too.
  drop();
  if (leaveToOwnProcess(-1)) finishAlone();
  subscriptionId_ = 0;
}

// Cancels the job at the server, trying for `limitMs`; true once the server
// has answered (a job that has ended meanwhile answers too).
bool CupsJob::cancelWithin(std::int64_t limitMs) {
  const std::int64_t until = monotonic_.nowMs() + limitMs;
  for (;;) {
    const std::int64_t left = std::max<std::int64_t>(until - monotonic_.nowMs(), 1);
    ipp_t* request = requestFor(IPP_OP_CANCEL_JOB);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId_);
    if (ask(request, left, false).answered) return true;
    if (!alone_ || monotonic_.nowMs() >= until) return false;
    monotonic_.pause(RetryPauseMs * 10);
  }
}

// Goes on in a process of its own, detached from the terminal and from
// everything this one has open except `keepFd` (the connection whose answer
// it waits for); true there. This process has waited only for the
// short-lived go-between, so no process is left for it to reap.
bool CupsJob::leaveToOwnProcess(int keepFd) {
  const pid_t between = ::fork();
  if (between < 0) return false;
  if (between > 0) {
    int status = 0;
    while (::waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  if (::fork() != 0) ::_exit(0);
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (null >= 0 && null != fd) ::dup2(null, fd);
  }
  if (keepFd > 3) ::close_range(3, static_cast<unsigned>(keepFd) - 1, 0);
  ::close_range(static_cast<unsigned>(std::max(keepFd, 2)) + 1, ~0U, 0);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(s, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &sa, nullptr);
  sigset_t all;
  sigemptyset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  alone_ = true;
  stopWanted_ = nullptr;
  return true;
}

// In the process left alone: cancels the job, if the server created one,
// and the subscription, then ends without anything of the program's own
// ending (its terminal belongs to the program).
void CupsJob::finishAlone() {
  if (jobId_ > 0) {
    live_ = true;
    inDocument_ = false;
    cancelWithin(AloneCancelMs);
  }
  endSubscription(QuickCancelMs * 10);
  ::_exit(0);
}

}  // namespace quillory::cups
