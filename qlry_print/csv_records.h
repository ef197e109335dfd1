// A CSV data file (RFC 4180) read as a stream of records: fields separated
// by a delimiter (a comma, a semicolon or a tab, given or found from the
// header line), a field that starts with a quote runs to its closing quote
// with "" for a quote and separators and line breaks inside, a quote inside
// a field that does not start with one is a plain character (5" WIDE),
// records end with CR LF, LF or a CR alone, and a UTF-8 byte order mark at
// the start is skipped. Fields are handed on as the file holds them; only
// the current record is held, so memory stays flat.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qlry_print/character_sets.h"
#include "qlry_print/input_file.h"

namespace quillory::qprint {

// A field longer than this is refused (no label line comes near it), so a
// data file without a single line end cannot take all memory.
inline constexpr std::size_t MaxFieldBytes = 1 << 20;
// So is a record longer than this, its separators counted (a line of
// nothing but commas), and a header of more fields than a spreadsheet has
// columns. Fields past the header's number are counted, never kept.
inline constexpr std::size_t MaxRecordBytes = 16 << 20;
inline constexpr std::size_t MaxHeaderFields = 16384;

// The delimiter a header line asks for: a comma if it holds one outside
// quotes, else a semicolon, else a tab, else a comma.
char delimiterOfHeader(std::string_view headerLine);

// Which bytes of a header line are inside a quoted field, a byte at a time:
// a quote opens a field only at its start, and "" inside it is a quote.
class HeaderScan {
 public:
  // True when `c` is inside quotes or one of them.
  bool quoted(char c);

 private:
  bool inQuotes_ = false;
  bool afterQuote_ = false;
  bool fieldStart_ = true;
};

class CsvReader {
 public:
  // `onRecord` gets each record's fields and its number: the line of the
  // file it starts on (blank lines count, so the header of a file that
  // starts with it is 1). It may throw; the exception leaves feed() or
  // finish(). A record with another number of fields than the header (the
  // first record), or one that is malformed, is refused before it gets
  // there.
  using RecordHandler = std::function<void(const std::vector<std::string>& fields, long number)>;
  // Gets each fault of the file ("FILE: record N, field F: ..."), and the
  // reader reads on from the next record; a fault of the header ends the
  // reading. Without one, the first fault is thrown as BadInput.
  using FaultHandler = std::function<void(const std::string& fault)>;

  // `fileName` names the file in messages; without `delimiter` it is found
  // from the header line.
  CsvReader(std::string fileName, RecordHandler onRecord, std::optional<char> delimiter = {},
            FaultHandler onFault = {});
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The file's bytes are of the character set `encoding` (an iconv name),
  // made UTF-8 before they are read. Throws BadInput for a name iconv does
  // not know.
  void recodeFrom(const std::string& encoding);

  // The next bytes of the file.
  void feed(std::string_view bytes);
  // The end of the file: the last record, even without a line end.
  void finish();

  // The records read, the header and refused ones included.
  long records() const { return records_; }
  // A fault has ended the reading: nothing more is looked at.
  bool ended() const { return state_ == State::Ended; }
  // The delimiter, once the header line has been read.
  char delimiter() const { return delimiter_; }

 private:
  enum class State { RecordStart, FieldStart, Unquoted, Quoted, AfterQuote, SkipRecord, Ended };

  // Bytes after the byte order mark: held until the header line is whole
  // when the delimiter is to be found from it.
  void take(std::string_view bytes);
  // UTF-8 bytes after any recoding: the byte order mark skipped.
  void start(std::string_view bytes);
  // The delimiter from the header line, which ends at `headerEnd` of
  // pending_; then what is held is read.
  void settleDelimiter(std::size_t headerEnd);
  void parse(std::string_view bytes);
  void startField();
  void append(const char* bytes, std::size_t size);
  void endField();
  void endRecord();
  void lineEnd(char c);
  // A fault of the record being read; a `fatal` one (a size limit passed:
  // no CSV file does that) ends the reading, as one of the header does.
  void fault(const std::string& what, bool fatal = false);
  std::string where() const;      // "FILE: record N"
  std::string fieldName() const;  // "field city", or "field 3"

  std::string fileName_;
  RecordHandler onRecord_;
  FaultHandler onFault_;
  std::optional<char> given_;
  std::unique_ptr<Recoder> recoder_;
  std::string recoded_;
  char delimiter_ = ',';
  std::string pending_;  // the start of the file while the delimiter is unknown
  std::size_t pendingScanned_ = 0;
  std::size_t headerStart_ = 0;  // in pending_, past blank lines
  HeaderScan headerScan_;
  bool delimiterKnown_ = false;
  State state_ = State::RecordStart;
  std::vector<std::string> fields_;
  std::vector<std::string> headerNames_;  // as the header gives them, for messages
  std::string* field_ = nullptr;  // where the current field is kept; none past the header's number
  std::size_t fieldBytes_ = 0;
  std::size_t count_ = 0;        // fields of the current record so far
  std::size_t recordBytes_ = 0;  // of the current record, its separators counted
  std::size_t headerFields_ = 0;
  bool recordBad_ = false;
  long records_ = 0;
  long line_ = 1;            // the line being read
  long recordLine_ = 0;      // the line the current record starts on
  bool afterCr_ = false;     // the last byte ended a line with a CR
  std::size_t bomSeen_ = 0;  // bytes of the byte order mark matched so far
  bool started_ = false;     // past the place of a byte order mark
};

// The data file, read once to check every record, and (when the run keeps
// no job spool, see job_spool.h) once more to print. What
// the second pass gives is what the first one checked: each block of the
// file is compared with the block the check read before any of it is used,
// and a file that changed stops the run. A data file that cannot be read
// twice (a pipe, a FIFO, a terminal) is kept in the run's own spool while it
// is checked (made with its first bytes), so the limits of the check bound
// the copy too.
class DataFile {
 public:
  // `path` "-" is standard input. Throws InputFailed when it cannot be
  // opened, StopSignalled on a stop signal.
  DataFile(std::string path, StopFlag stop);

  const std::string& path() const { return source_.path(); }
  // The check: every byte through `reader`, finish() included. Throws what
  // the reader throws, InputFailed and StopSignalled.
  void check(CsvReader& reader);
  // False when the file's size or time is no longer what check() saw, or
  // moved while check() read it.
  bool unchanged() const;
  // False when the file's size or time moved while check() read it: the
  // check saw no one state of the file.
  bool steadyWhileChecked() const { return !seekable() || !changedWhileChecked_; }
  // A regular file, which can be read again; else a pipe, a FIFO or a
  // terminal.
  bool seekable() const { return source_.seekable(); }
  // The run keeps what it prints in a spool of its own: a data file that
  // cannot be read twice is not kept too, and reread() is not used.
  void readOnce() {
    keeps_ = false;
    spool_.reset();
  }
  // Why the run cannot keep what it needs of a data file that cannot be
  // read twice: its spool's file system holds no more.
  BadInput spoolFull() const;
  // The same bytes again through `reader`. Throws DataChanged as soon as a
  // block differs from what check() read.
  void reread(CsvReader& reader);

 private:
  // `bytes` of a data file that cannot be read twice, to the spool.
  void keep(std::string_view bytes);
  [[noreturn]] void changed() const;

  InputFile source_;
  StopFlag stop_;
  std::optional<InputFile> spool_;  // what check() read, when the source is not seekable
  bool keeps_ = true;               // a source that is not seekable is kept in spool_
  std::string spoolDir_;
  std::uint64_t sinceRoomCheck_ = 0;
  std::vector<std::size_t> blockHashes_;  // of each block check() read
  std::uint64_t size_ = 0;                // the bytes check() read
  InputFile::Stamp stamp_;                // after check()
  bool changedWhileChecked_ = false;
};

// The data file is no longer what was checked.
class DataChanged : public BadInput {
 public:
  explicit DataChanged(const std::string& path) : BadInput(path + ": changed while printing") {}
};

}  // namespace quillory::qprint
