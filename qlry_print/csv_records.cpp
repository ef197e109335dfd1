// CSV records through libcsv, in strict mode: a stray quote in an unquoted
// field, text after a closing quote or a quote left open at the end of the
// file is malformed. Blanks belong to their field (libcsv trims them unless
// told that there are none), and blank lines hold no record but count as
// lines: libcsv is given a line at a time, so that each record knows the
// line it starts on.
#include "qlry_print/csv_records.h"

#include <csv.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "qlry_print/bad_input.h"

namespace quillory::qprint {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
// What one read of the data file takes, and the block that the second pass
// compares with the first.
constexpr std::size_t BlockSize = 256 * 1024;

int noSpaces(unsigned char) {
  return 0;
}

// libcsv grows its field buffer through this; past the limit it reports
// CSV_ENOMEM, which names the field as too long.
void* limitedRealloc(void* p, std::size_t size) {
  if (size > MaxFieldBytes + 1024) return nullptr;
  return std::realloc(p, size);
}

}  // namespace

CsvReader::CsvReader(std::string fileName, RecordHandler onRecord)
    : fileName_(std::move(fileName)), onRecord_(std::move(onRecord)), parser_(new csv_parser) {
  csv_init(parser_, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_space_func(parser_, noSpaces);
  csv_set_realloc_func(parser_, limitedRealloc);
}

CsvReader::~CsvReader() {
  csv_free(parser_);
  delete parser_;
}

std::string CsvReader::where() const {
  return fileName_ + ": record " + std::to_string(betweenRecords_ ? line_ : recordLine_);
}

void CsvReader::fail(const std::string& what) {
  if (!failure_) failure_ = std::make_exception_ptr(BadInput(what));
}

void CsvReader::fieldEnded(void* data, std::size_t size, void* self) {
  auto* r = static_cast<CsvReader*>(self);
  if (r->failure_) return;
  r->recordBytes_ += size + 1;
  if (r->recordBytes_ > MaxRecordBytes) {
    r->fail(r->where() + ": longer than " + std::to_string(MaxRecordBytes) + " bytes");
    return;
  }
  const bool header = r->records_ == 0;
  if (header && r->count_ == MaxHeaderFields) {
    r->fail(r->where() + ": a header of more than " + std::to_string(MaxHeaderFields) + " fields");
    return;
  }
  // A field past the header's number makes the record bad: counted only.
  if (header || r->count_ < r->headerFields_) {
    // The strings of the last record are refilled, so a run of records of
    // the same shape allocates nothing.
    const char* text = data ? static_cast<const char*>(data) : "";
    if (r->count_ < r->fields_.size())
      r->fields_[r->count_].assign(text, data ? size : 0);
    else
      r->fields_.emplace_back(text, data ? size : 0);
  }
  ++r->count_;
}

void CsvReader::recordEnded(int, void* self) {
  auto* r = static_cast<CsvReader*>(self);
  const std::size_t count = std::exchange(r->count_, 0);
  r->recordBytes_ = 0;
  r->betweenRecords_ = true;
  if (r->failure_) return;
  if (++r->records_ == 1) {
    r->headerFields_ = count;
  } else if (count != r->headerFields_) {
    r->fail(r->fileName_ + ": record " + std::to_string(r->recordLine_) + " has " +
            std::to_string(count) + (count == 1 ? " field" : " fields") + ", the header " +
            std::to_string(r->headerFields_));
    return;
  }
  r->fields_.resize(count);
  // Exceptions must not cross libcsv: kept here, thrown once it returns.
  try {
    r->onRecord_(r->fields_, r->recordLine_);
  } catch (...) {
    r->failure_ = std::current_exception();
  }
}

void CsvReader::check(std::size_t parsed, std::size_t wanted) {
  if (failure_) std::rethrow_exception(failure_);
  if (parsed == wanted && csv_error(parser_) == CSV_SUCCESS) return;
  const std::string at = where() + ", field " + std::to_string(count_ + 1) + ": ";
  if (csv_error(parser_) == CSV_ENOMEM)
    throw BadInput(at + "longer than " + std::to_string(MaxFieldBytes) + " bytes");
  throw BadInput(at +
                 "malformed CSV (a quote inside a field that does not start with one, "
                 "text after a closing quote, or a quote left open)");
}

void CsvReader::parse(std::string_view line) {
  // A piece that is only a line end, between records, is a blank line.
  if (betweenRecords_ && line.front() != '\r' && line.front() != '\n') {
    betweenRecords_ = false;
    recordLine_ = line_;
  }
  check(csv_parse(parser_, line.data(), line.size(), fieldEnded, recordEnded, this), line.size());
}

void CsvReader::parseLines(std::string_view bytes) {
  // Lines end with LF, CR LF, or a CR alone (as old spreadsheets wrote
  // them); a CR at the end of the bytes waits for the next byte to tell.
  while (!bytes.empty()) {
    if (std::exchange(crPending_, false) && bytes.front() != '\n') ++line_;
    const auto* lf = static_cast<const char*>(std::memchr(bytes.data(), '\n', bytes.size()));
    const std::size_t lfAt = lf ? static_cast<std::size_t>(lf - bytes.data()) : bytes.size();
    const auto* cr = static_cast<const char*>(std::memchr(bytes.data(), '\r', lfAt));
    std::size_t end;  // just past the piece
    bool ended = true;
    if (cr && cr + 1 != lf) {
      end = static_cast<std::size_t>(cr - bytes.data()) + 1;
      if (end == bytes.size()) {
        crPending_ = true;
        ended = false;
      }
    } else if (lf) {
      end = lfAt + 1;
    } else {
      end = bytes.size();
      ended = false;
    }
    parse(bytes.substr(0, end));
    if (ended) ++line_;
    bytes.remove_prefix(end);
  }
}

void CsvReader::feed(std::string_view bytes) {
  // The byte order mark may arrive split over several reads.
  while (!started_ && !bytes.empty()) {
    if (bytes.front() != Bom[bomSeen_]) {
      started_ = true;
      parseLines(Bom.substr(0, bomSeen_));
      break;
    }
    bytes.remove_prefix(1);
    if (++bomSeen_ == Bom.size()) started_ = true;
  }
  parseLines(bytes);
}

void CsvReader::finish() {
  if (!started_) {
    started_ = true;
    parseLines(Bom.substr(0, bomSeen_));
  }
  int r = csv_fini(parser_, fieldEnded, recordEnded, this);
  check(r == 0 ? 0 : 1, 0);
}

namespace {

std::size_t hashOf(std::string_view block) {
  return std::hash<std::string_view>{}(block);
}

// The spool's own file, in TMPDIR, unnamed once it is open.
int openSpool(const std::string& dir) {
  std::string name = dir + "/qlry-print-XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw InputFailed(name, std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

std::string spoolDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

DataFile::DataFile(std::string path, StopFlag stop)
    : source_(std::move(path), stop, InputFile::Dash::IsStandardInput) {
  if (source_.seekable()) return;
  spoolDir_ = spoolDirectory();
  spool_.emplace(openSpool(spoolDir_), spoolDir_, stop);
}

BadInput DataFile::spoolFull() const {
  return BadInput(path() + ": more data than " + spoolDir_ +
                  " can keep for printing without filling it; read the data from a file");
}

void DataFile::keep(std::string_view bytes) {
  // The spool may not fill its file system: it keeps a tenth of it free, up
  // to 1 GiB, for everything else.
  sinceRoomCheck_ += bytes.size();
  if (sinceRoomCheck_ >= BlockSize) {
    sinceRoomCheck_ = 0;
    struct statvfs fs {};
    if (::fstatvfs(spool_->descriptor(), &fs) == 0) {
      const std::uint64_t total = std::uint64_t{fs.f_blocks} * fs.f_frsize;
      const std::uint64_t free = std::uint64_t{fs.f_bavail} * fs.f_frsize;
      if (free < std::min<std::uint64_t>(total / 10, std::uint64_t{1} << 30) + BlockSize)
        throw spoolFull();
    }
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(spool_->descriptor(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG)) throw spoolFull();
    if (n < 0) throw InputFailed(spoolDir_, std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void DataFile::check(CsvReader& reader) {
  std::vector<char> block(BlockSize);
  if (!spool_) {
    const InputFile::Stamp before = source_.stamp();
    for (;;) {
      const std::size_t n = source_.readAt(size_, block.data(), BlockSize);
      if (n == 0) break;
      const std::string_view bytes(block.data(), n);
      blockHashes_.push_back(hashOf(bytes));
      size_ += n;
      reader.feed(bytes);
      if (n < BlockSize) break;
    }
    // Written while it was read (its time moved, or it holds more than was
    // read): the check saw no one state of the file.
    stamp_ = source_.stamp();
    changedWhileChecked_ = stamp_ != before || stamp_.size != source_.start() + size_;
  } else {
    // Each read is checked as it comes, so a fault ends the copy at once.
    std::size_t filled = 0;
    for (;;) {
      const std::size_t n = source_.read(block.data() + filled, BlockSize - filled);
      if (n == 0) break;
      const std::string_view bytes(block.data() + filled, n);
      keep(bytes);
      size_ += n;
      reader.feed(bytes);
      filled += n;
      if (filled == BlockSize) {
        blockHashes_.push_back(hashOf(std::string_view(block.data(), filled)));
        filled = 0;
      }
    }
    if (filled > 0) blockHashes_.push_back(hashOf(std::string_view(block.data(), filled)));
  }
  reader.finish();
}

bool DataFile::unchanged() const {
  return spool_ || (!changedWhileChecked_ && source_.stamp() == stamp_);
}

void DataFile::changed() const {
  throw DataChanged(path());
}

void DataFile::reread(CsvReader& reader) {
  InputFile& from = spool_ ? *spool_ : source_;
  std::vector<char> block(BlockSize);
  std::uint64_t at = 0;
  for (std::size_t i = 0;; ++i) {
    const std::size_t n = from.readAt(at, block.data(), BlockSize);
    const std::string_view bytes(block.data(), n);
    if (n == 0) {
      if (i != blockHashes_.size()) changed();
      break;
    }
    if (i >= blockHashes_.size() || hashOf(bytes) != blockHashes_[i]) changed();
    at += n;
    reader.feed(bytes);
    if (n < BlockSize) {
      if (i + 1 != blockHashes_.size()) changed();
      break;
    }
  }
  if (at != size_) changed();
  reader.finish();
}

}  // namespace quillory::qprint
