// A raw job on a print spooler's queue, through libcups: created when the
// printer is opened, the job's bytes streamed into one raw document, and at
// the job end followed until the spooler reports it printed. The server is
// the one every CUPS client finds (CUPS_SERVER, client.conf, the local
// socket). What the spooler reports on the way is a failure number; after
// any failure the job is cancelled at the spooler, so nothing of it prints
// later and a second try does not print twice.
//
// Failure numbers:
//   27  the printer newly reports media-empty or media-needed
//   24  the printer is off-line or cannot reach its device (offline-report,
//       connecting-to-device, timed-out) for the off-line limit (5 seconds),
//       or the server does not answer that long; also a job at the printer
//       far longer than its size explains, with no word from the printer
//   25  the job is aborted, stopped or held (a backend error, an operator's
//       hold), or the printer is stopped for any other reason (media-jam,
//       door-open, any other error it reports)
//   68  no such queue, no default destination for "cups:", a queue that
//       does not accept jobs (as a device name without a device behind it),
//       or no spooler library on this system
//   70  no permission to print on the queue
//   57  the job was cancelled by someone else, or the spooler refused the
//       job in some other way
// Some failures say more than their number (failureWords): a job cancelled
// by someone else, a server that stopped answering once the job's bytes
// were on their way (the job may still print), no spooler library.
//
// Every call to the server is bounded: it waits at most the off-line limit
// for an answer, and while it waits the job asks `stopWanted` about every
// tenth of a second; true (Esc, a signal) ends the job at once and quietly:
// it is cancelled at the spooler, and a job the server creates only after
// that is cancelled as soon as the server names it. A cancel the server
// does not answer at once is left to a process of its own, which keeps
// trying for a few minutes while the program goes on.
//
// A job waiting behind other jobs of a working printer is not a failure: it
// is followed until it prints.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/failure_numbers.h"
#include "platform/posix/monotonic_clock.h"

typedef struct _http_s http_t;
typedef struct _ipp_s ipp_t;

namespace quillory::cups {

inline constexpr std::chrono::milliseconds DefaultOfflineLimit{5000};

inline constexpr std::string_view CancelledElsewhereWords = "cancelled by someone else";
inline constexpr std::string_view StoppedAnsweringWords =
    "the spooler stopped answering; the job may still print";
inline constexpr std::string_view NoLibraryWords = "the spooler library is not installed";

// What the last spooler job of this process that failed with `number` said
// of it beyond its number ("cancelled by someone else"); empty when its
// number says it all, or when the last spooler failure had another number.
std::string failureWords(int number);

// One look at the spooler, or one change it told: the job's state and its
// printer's, as IPP gives them (job-state 3 pending .. 9 completed,
// printer-state 3 idle, 4 processing, 5 stopped); a state of 0 when the
// report does not tell it.
struct SpoolerReport {
  bool answered = false;  // the server answered
  bool jobGone = false;   // the server answered that it no longer knows the job
  int jobState = 0;
  std::vector<std::string> jobReasons;
  int printerState = 0;
  std::vector<std::string> printerReasons;
};

// Judges the reports on one job as they come; the time of each is given, so
// the limits are measured on whatever clock the caller keeps.
//
// The spooler keeps the state reasons a backend reported until a backend
// takes them back, and copies them into every job, so a printer may still
// say media-empty long after a cancelled job left it so. The reasons the
// printer showed when the job was created (`reasonsBefore`) therefore count
// only once the printer reports them again during the job: taken back and
// shown again, or shown while the queue is stopped. An idle printer's
// reasons are left over by definition.
//
// A job the server no longer knows has ended; with no failure told before
// (the reports come in order), it has printed: a server that keeps no job
// history forgets a job as soon as it is done.
//
// The spooler cannot tell a printer that takes nothing and says nothing from
// one that prints: a job at the printer for longer than its bytes take at
// the slowest printer's speed, plus the off-line limit, has stalled (24).
class JobFollower {
 public:
  static constexpr int StillPrinting = -1;
  static constexpr std::int64_t SlowestBytesPerSecond = 50;

  explicit JobFollower(std::chrono::milliseconds offlineLimit = DefaultOfflineLimit,
                       std::vector<std::string> reasonsBefore = {})
      : limitMs_(offlineLimit.count()), before_(std::move(reasonsBefore)) {}

  // The size of the whole job, known once its document is closed.
  void setJobSize(std::size_t bytes) { jobBytes_ = bytes; }

  // StillPrinting, 0 once the job has printed, or its failure number.
  int judge(const SpoolerReport& report, std::int64_t nowMs);

  // The last report was no answer.
  bool serverSilent() const { return silent_; }

 private:
  // The verdict of one set of reasons, StillPrinting when they say nothing.
  int verdictOf(const std::vector<std::string>& reasons, std::int64_t nowMs, bool& unreachable);
  int judgePrinter(const SpoolerReport& report, std::int64_t nowMs);

  std::int64_t limitMs_;
  std::vector<std::string> before_;  // shown before the job and ever since
  std::size_t jobBytes_ = 0;
  // Off-line or no answer from the server since then, without a break.
  std::optional<std::int64_t> unreachableSince_;
  bool offline_ = false;                        // the printer was off-line at its last report
  bool silent_ = false;                         // the last report was no answer
  std::optional<std::int64_t> atPrinterSince_;  // the job is being printed since then
};

// The failure number of an IPP status that refuses a job.
int failureOfStatus(int ippStatus);

// One job: open (look up the queue, create the job), write, finish, then
// poll until it is no longer StillPrinting; cancel() at any point ends it at
// the spooler.
class CupsJob {
 public:
  static constexpr int StillPrinting = JobFollower::StillPrinting;

  // `clock` measures the limits and makes the waits between tries and looks
  // (the host's monotonic clock and plain sleeps when null). `stopWanted` is
  // asked while a call waits for the server (see above).
  explicit CupsJob(Clock* clock = nullptr,
                   std::chrono::milliseconds offlineLimit = DefaultOfflineLimit,
                   std::function<bool()> stopWanted = {});
  ~CupsJob();  // a job not finished or not yet printed is cancelled
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // Before open(): the job is a PDF document of pages `widthInches` by
  // `heightInches` (that size its media), not raw text.
  void setPages(double widthInches, double heightInches) {
    pageWidth_ = widthInches;
    pageHeight_ = heightInches;
  }
  // lookUp() then create().
  int open(std::string_view queue);
  // Finds `queue` (empty: the default destination), has the server keep
  // the changes of its printer, and takes the printer's reasons as they are
  // before the job.
  int lookUp(std::string_view queue);
  // Creates the job and starts its raw document.
  int create();
  int write(std::string_view bytes);
  // Closes the document: the spooler holds the whole job and may print it.
  int finish();
  // Looks at the job once; while it is still printing, waits `waitMs` on
  // the clock (none for 0, when the caller waits itself) before answering
  // StillPrinting, so a caller can check its keys between looks. 0 once the
  // job has printed, else its failure number.
  int poll(int waitMs);
  // Cancels the job at the spooler (nothing more of it prints) and ends it.
  void cancel();

  // The job was ended by `stopWanted`: every later step answers 0 at once.
  bool stopped() const { return stopped_; }
  // The queue the job went to (the default destination's name for "cups:").
  const std::string& queue() const { return queue_; }

 private:
  // The calls whose answer still matters when it does not come in time.
  enum class Call { Plain, CreateJob };
  struct Answer;

  static int keepWaiting(http_t* http, void* self);
  bool stillWaiting(http_t* http);
  void beginCall(std::int64_t limitMs, bool watched, Call call = Call::Plain);
  bool reach(std::int64_t limitMs, bool watched);
  void drop();
  bool unanswered() const;
  // HTTP statuses as plain numbers: the header names no libcups type.
  int send(ipp_t* request, std::size_t length);
  int goAhead();
  bool authenticate();
  Answer receive(int httpStatus);
  Answer refusal(int httpStatus);
  Answer ask(ipp_t* request, std::int64_t limitMs, bool watched = true, Call call = Call::Plain);
  ipp_t* requestFor(int operation) const;
  int serverDefaultDestination(std::string& name);
  int findQueue(const std::string& name);
  int lookUpFailure(const Answer& a);
  int endUnanswered();
  int fail(int number, std::string_view words = {});
  void subscribe();
  void renewSubscription();
  void endSubscription(std::int64_t limitMs);
  bool printerSnapshot(std::vector<std::string>& reasons);
  bool takeEvents(std::vector<SpoolerReport>& events);
  SpoolerReport lookAtJob();
  int look();
  bool cancelWithin(std::int64_t limitMs);
  bool leaveToOwnProcess(int keepFd);
  [[noreturn]] void finishAlone();

  MonotonicClock monotonic_;
  Clock& clock_;
  std::chrono::milliseconds limit_;
  std::function<bool()> stopWanted_;
  JobFollower follower_;
  http_t* http_ = nullptr;
  std::string queue_;
  std::string printerUri_;
  int jobId_ = 0;
  int subscriptionId_ = 0;
  int nextEvent_ = 1;                // the sequence number of the next change told
  std::int64_t subscribedAtMs_ = 0;  // on clock_, when last made or renewed
  bool inDocument_ = false;          // the document is open on http_
  double pageWidth_ = 0;             // inches, of a job of pages
  double pageHeight_ = 0;
  bool live_ = false;       // the job is at the spooler and not ended yet
  bool bytesSent_ = false;  // some of the job is on its way to the server
  bool stopped_ = false;
  std::size_t bytes_ = 0;  // written into the document
  // The call under way: when it gives up (monotonic clock), whether it asks
  // stopWanted, what it is, and whether it ran out of time.
  std::int64_t deadlineMs_ = 0;
  bool watched_ = false;
  Call call_ = Call::Plain;
  bool timedOut_ = false;
  bool alone_ = false;  // this is the process left to finish the job's cancel
};

}  // namespace quillory::cups
