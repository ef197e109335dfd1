// The spool of a merge job: each record's label bodies, as the printer
// takes them, built while the data file is checked and kept in a file of
// the run's own (unnamed, in TMPDIR) until every record has passed. The
// print then copies them to the printer, record by record, and the data
// file is not read again: what prints is what was checked. Only a buffer
// of the spool is held, so memory stays flat; a job whose labels all fit in
// it never makes the file.
//
// The spool keeps to the rule of every spool of the run: it stops before
// its file system has less than a tenth of it free, up to 1 GiB. A spool
// that cannot be made or that reaches that is full; the run then reads the
// data file twice, as without one.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::qprint {

// Where the run's spools go: TMPDIR, else /tmp.
std::string spoolDirectory();
// A new file in `dir`, unnamed once it is open; throws InputFailed.
int openSpool(const std::string& dir);
// Whether the file system of `fd` can take `more` bytes and keep the free
// room the spools leave to everything else.
bool spoolHasRoom(int fd, std::uint64_t more);

// The spool cannot take more (no room by the rule, or no file at all).
struct SpoolFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class JobSpool {
 public:
  explicit JobSpool(std::string dir);
  ~JobSpool();
  JobSpool(const JobSpool&) = delete;
  JobSpool& operator=(const JobSpool&) = delete;

  // Writing, while the check runs. A record of `copies` labels, followed
  // by `bodies` bodies (none, one for every copy, or one per copy). Both
  // throw SpoolFull.
  void record(long number, long copies, long bodies);
  void body(std::string_view bytes);
  // The last record is written; throws SpoolFull. Reading starts at the
  // first record.
  void finishWriting();

  // Reading, while the job prints. False after the last record.
  struct Record {
    long number = 0;
    long copies = 0;
    long bodies = 0;
  };
  bool next(Record& r);
  // The next body of the record; valid until the next call.
  std::string_view nextBody();

  // The bytes written so far, headers included.
  std::uint64_t size() const { return written_ + buf_.size(); }

 private:
  std::uint64_t takeNumber();
  void flush();
  // At least `size` bytes ready at pos_; false at the end of the spool.
  bool ready(std::size_t size);
  [[noreturn]] void readFailed(int err) const;

  std::string dir_;
  int fd_ = -1;
  std::string buf_;
  std::uint64_t written_ = 0;  // to the file
  std::uint64_t readAt_ = 0;   // the file's offset of the end of buf_ while reading
  std::size_t pos_ = 0;        // of buf_, while reading
  long lastNumber_ = 0;        // of the last record written or read
};

}  // namespace quillory::qprint
