// A CSV data file (RFC 4180) read as a stream of records through libcsv:
// fields separated by commas, quoted fields with "" for a quote and commas
// and line breaks inside, records ended by CR LF or LF, a UTF-8 byte order
// mark at the start skipped. Fields are handed on as the file holds them
// (UTF-8); only the current record is held, so memory stays flat.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace quillory::qprint {

// A field longer than this is refused (no label line comes near it), so a
// data file without a single line end cannot take all memory.
inline constexpr std::size_t MaxFieldBytes = 1 << 20;

class CsvReader {
 public:
  // `onRecord` gets each record's fields and its number (the header is
  // record 1). It may throw; the exception leaves feed() or finish().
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

  long records() const { return number_; }

 private:
  static void fieldEnded(void* data, std::size_t size, void* self);
  static void recordEnded(int terminator, void* self);
  void check(std::size_t parsed, std::size_t wanted);

  std::string fileName_;
  RecordHandler onRecord_;
  csv_parser* parser_;
  std::vector<std::string> fields_;
  std::size_t count_ = 0;  // fields of the current record so far
  long number_ = 0;
  std::size_t bomSeen_ = 0;  // bytes of the byte order mark matched so far
  bool started_ = false;     // past the place of a byte order mark
  std::exception_ptr failure_;
};

// The data file, opened once and read from its start for each pass. A data
// file that cannot be read twice (a pipe, a FIFO) is first copied to an
// unnamed temporary file.
class DataFile {
 public:
  // Throws BadInput when it cannot be opened.
  explicit DataFile(std::string path);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& path() const { return path_; }
  // Reads the whole file through `reader`, finish() included.
  void readInto(CsvReader& reader);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace quillory::qprint
