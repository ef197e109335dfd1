// A CSV data file (RFC 4180) read as a stream of records through libcsv:
// fields separated by commas, quoted fields with "" for a quote and commas
// and line breaks inside, records ended by CR LF or LF, a UTF-8 byte order
// mark at the start skipped. Fields are handed on as the file holds them
// (UTF-8); only the current record is held, so memory stays flat.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qlry_print/input_file.h"

struct csv_parser;

namespace quillory::qprint {

// A field longer than this is refused (no label line comes near it), so a
// data file without a single line end cannot take all memory.
inline constexpr std::size_t MaxFieldBytes = 1 << 20;
// So is a record longer than this, its separators counted (a line of
// nothing but commas), and a header of more fields than a spreadsheet has
// columns. Fields past the header's number are counted, never kept.
inline constexpr std::size_t MaxRecordBytes = 16 << 20;
inline constexpr std::size_t MaxHeaderFields = 16384;

class CsvReader {
 public:
  // `onRecord` gets each record's fields and its number: the line of the
  // file it starts on (blank lines count, so the header of a file that
  // starts with it is 1). It may throw; the exception leaves feed() or
  // finish(). A record with another number of fields than the header (the
  // first record) is refused before it gets there.
  using RecordHandler = std::function<void(const std::vector<std::string>& fields, long number)>;

  // `fileName` names the file in messages.
  CsvReader(std::string fileName, RecordHandler onRecord);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next bytes of the file. Throws BadInput on malformed CSV.
  void feed(std::string_view bytes);
  // The end of the file: the last record, even without a line end.
  void finish();

  // The records read, the header included.
  long records() const { return records_; }

 private:
  static void fieldEnded(void* data, std::size_t size, void* self);
  static void recordEnded(int terminator, void* self);
  // Bytes after the byte order mark, to libcsv a line at a time.
  void parseLines(std::string_view bytes);
  void parse(std::string_view line);
  void check(std::size_t parsed, std::size_t wanted);
  // Keeps the first fault met inside libcsv's callbacks.
  void fail(const std::string& what);
  std::string where() const;  // "FILE: record N"

  std::string fileName_;
  RecordHandler onRecord_;
  csv_parser* parser_;
  std::vector<std::string> fields_;
  std::size_t count_ = 0;        // fields of the current record so far
  std::size_t recordBytes_ = 0;  // of the current record, its separators counted
  std::size_t headerFields_ = 0;
  long records_ = 0;
  long line_ = 1;               // the line being read
  long recordLine_ = 0;         // the line the current record starts on
  bool betweenRecords_ = true;  // no byte of the next record read yet
  bool crPending_ = false;      // the last byte read was a CR
  std::size_t bomSeen_ = 0;     // bytes of the byte order mark matched so far
  bool started_ = false;        // past the place of a byte order mark
  std::exception_ptr failure_;
};

// The data file, read twice: once to check every record, once to print. What
// the second pass gives is what the first one checked: each block of the
// file is compared with the block the check read before any of it is used,
// and a file that changed stops the run. A data file that cannot be read
// twice (a pipe, a FIFO, a terminal) is kept in the run's own spool while it
// is checked, so the limits of the check bound the copy too.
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
  // The same bytes again through `reader`. Throws DataChanged as soon as a
  // block differs from what check() read.
  void reread(CsvReader& reader);

 private:
  // `bytes` of a data file that cannot be read twice, to the spool.
  void keep(std::string_view bytes);
  [[noreturn]] void changed() const;
  // The spool's file system (or the file-size limit) holds no more.
  BadInput spoolFull() const;

  InputFile source_;
  std::optional<InputFile> spool_;  // what check() read, when the source is not seekable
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
