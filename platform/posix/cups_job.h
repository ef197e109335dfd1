// A raw job on a print spooler's queue, through libcups: created when the
// printer is opened, the job's bytes streamed into one raw document, and at
// the job end followed until the spooler reports it printed. The server is
// the one every CUPS client finds (CUPS_SERVER, client.conf, the local
// socket). What the spooler reports on the way is a failure number; after
// any failure the job is cancelled at the spooler, so nothing of it prints
// later and a second try does not print twice.
//
// Failure numbers:
//   27  the printer's state reasons say media-empty or media-needed
//   24  the printer is off-line or cannot reach its device (offline-report,
//       connecting-to-device, timed-out) for the off-line limit (5 seconds),
//       or the server does not answer that long; also a job at the printer
//       far longer than its size explains, with no word from the printer
//   25  the job is aborted or stopped, or the printer is stopped for any
//       other reason (media-jam, door-open, any other error it reports)
//   68  no such queue, no default destination for "cups:", or a queue that
//       does not accept jobs (as a device name without a device behind it)
//   70  no permission to print on the queue
//   57  the job was cancelled by someone else, or the spooler refused the
//       job in some other way
// A job waiting behind other jobs of a working printer, or held, is not a
// failure: it is followed until it prints.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/posix/monotonic_clock.h"

typedef struct _http_s http_t;

namespace quillory::cups {

inline constexpr int NoSuchQueue = 68;
inline constexpr int NotAccepting = 68;
inline constexpr int NoPermission = 70;
inline constexpr int CancelledElsewhere = 57;

inline constexpr std::chrono::milliseconds DefaultOfflineLimit{5000};

// One look at the spooler: the job's state and its printer's, as IPP gives
// them (job-state 3 pending .. 9 completed, printer-state 3 idle, 4
// processing, 5 stopped).
struct SpoolerReport {
  bool answered = false;  // the server answered
  int jobState = 0;
  std::vector<std::string> jobReasons;
  // The printer's reasons as of its last report during this job (the
  // spooler copies them into the job whenever the printer reports).
  std::vector<std::string> jobPrinterReasons;
  int printerState = 0;
  std::vector<std::string> printerReasons;
};

// Judges the reports on one job as they come; the time of each is given, so
// the limits are measured on whatever clock the caller keeps.
//
// The spooler keeps the state reasons a backend reported until a backend
// takes them back, so a printer may still say media-empty long after a
// cancelled job left it so. Reasons the printer showed before the job
// (`reasonsBefore`) therefore count only when the printer reports them again
// during the job, or while the queue is stopped, and after any new reason;
// a reason taken back and shown again is new. An idle printer's reasons are
// left over by definition.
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

 private:
  // The verdict of one set of reasons, StillPrinting when they say nothing.
  int verdictOf(const std::vector<std::string>& reasons, std::int64_t nowMs, bool& unreachable);

  std::int64_t limitMs_;
  std::vector<std::string> before_;  // shown before the job and ever since
  std::size_t jobBytes_ = 0;
  std::optional<std::int64_t> unreachableSince_;  // off-line or no answer since then
  std::optional<std::int64_t> atPrinterSince_;    // the job is being printed since then
};

// The failure number of an IPP status that refuses a job.
int failureOfStatus(int ippStatus);

// One job: open, write, finish, then poll until it is no longer
// StillPrinting; cancel() at any point ends it at the spooler.
class CupsJob {
 public:
  static constexpr int StillPrinting = JobFollower::StillPrinting;

  // `clock` measures the limits and makes the waits between tries and looks
  // (the host's steady clock and plain sleeps when null).
  explicit CupsJob(Clock* clock = nullptr,
                   std::chrono::milliseconds offlineLimit = DefaultOfflineLimit);
  ~CupsJob();  // a job not finished or not yet printed is cancelled
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // Creates the job on `queue` (empty: the default destination) and starts
  // its raw document.
  int open(std::string_view queue);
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

  // The queue the job went to (the default destination's name for "cups:").
  const std::string& queue() const { return queue_; }

 private:
  int connect();
  int fail(int number);
  SpoolerReport look();
  MonotonicClock ownClock_;
  Clock& clock_;
  std::chrono::milliseconds limit_;
  JobFollower follower_;
  http_t* http_ = nullptr;
  std::string queue_;
  int jobId_ = 0;
  bool inDocument_ = false;  // the document is open on http_
  bool live_ = false;        // the job is at the spooler and not ended yet
  std::size_t bytes_ = 0;    // written into the document
  std::string printerUri_;
};

}  // namespace quillory::cups
