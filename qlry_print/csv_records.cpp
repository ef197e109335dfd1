// CSV records through libcsv, in strict mode: a stray quote in an unquoted
// field, text after a closing quote or a quote left open at the end of the
// file is malformed. Blanks belong to their field (libcsv trims them unless
// told that there are none), and blank lines hold no record.
#include "qlry_print/csv_records.h"

#include <csv.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "qlry_print/bad_input.h"

namespace quillory::qprint {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
// What one read of the data file takes.
constexpr std::size_t ReadSize = 256 * 1024;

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

void CsvReader::fieldEnded(void* data, std::size_t size, void* self) {
  auto* r = static_cast<CsvReader*>(self);
  if (r->failure_) return;
  // The strings of the last record are refilled, so a run of records of
  // the same shape allocates nothing.
  const char* text = data ? static_cast<const char*>(data) : "";
  if (r->count_ < r->fields_.size())
    r->fields_[r->count_].assign(text, data ? size : 0);
  else
    r->fields_.emplace_back(text, data ? size : 0);
  ++r->count_;
}

void CsvReader::recordEnded(int, void* self) {
  auto* r = static_cast<CsvReader*>(self);
  if (r->failure_) return;
  ++r->number_;
  r->fields_.resize(r->count_);
  r->count_ = 0;
  // Exceptions must not cross libcsv: kept here, thrown once it returns.
  try {
    r->onRecord_(r->fields_, r->number_);
  } catch (...) {
    r->failure_ = std::current_exception();
  }
}

void CsvReader::check(std::size_t parsed, std::size_t wanted) {
  if (failure_) std::rethrow_exception(failure_);
  if (parsed == wanted && csv_error(parser_) == CSV_SUCCESS) return;
  const long record = number_ + 1;
  const std::string where = fileName_ + ": record " + std::to_string(record) + ", field " +
                            std::to_string(count_ + 1) + ": ";
  if (csv_error(parser_) == CSV_ENOMEM)
    throw BadInput(where + "longer than " + std::to_string(MaxFieldBytes) + " bytes");
  throw BadInput(where +
                 "malformed CSV (a quote inside a field that does not start with one, "
                 "text after a closing quote, or a quote left open)");
}

void CsvReader::feed(std::string_view bytes) {
  // The byte order mark may arrive split over several reads.
  while (!started_ && !bytes.empty()) {
    if (bytes.front() != Bom[bomSeen_]) {
      started_ = true;
      std::string_view partial = Bom.substr(0, bomSeen_);
      if (!partial.empty())
        check(csv_parse(parser_, partial.data(), partial.size(), fieldEnded, recordEnded, this),
              partial.size());
      break;
    }
    bytes.remove_prefix(1);
    if (++bomSeen_ == Bom.size()) started_ = true;
  }
  if (bytes.empty()) return;
  check(csv_parse(parser_, bytes.data(), bytes.size(), fieldEnded, recordEnded, this),
        bytes.size());
}

void CsvReader::finish() {
  if (!started_ && bomSeen_ > 0 && bomSeen_ < Bom.size()) {
    started_ = true;
    std::string_view partial = Bom.substr(0, bomSeen_);
    check(csv_parse(parser_, partial.data(), partial.size(), fieldEnded, recordEnded, this),
          partial.size());
  }
  int r = csv_fini(parser_, fieldEnded, recordEnded, this);
  check(r == 0 ? 0 : 1, 0);
}

namespace {

[[noreturn]] void failRead(const std::string& path, int err) {
  throw BadInput(path + ": " + std::strerror(err));
}

// read() that retries after a signal; gives -1 with errno on failure.
ssize_t readSome(int fd, char* buf, std::size_t size) {
  ssize_t n;
  do n = ::read(fd, buf, size);
  while (n < 0 && errno == EINTR);
  return n;
}

// A copy of everything `from` gives, in an unnamed file of TMPDIR.
int spoolToTemporary(const std::string& path, int from) {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/qlry-print-XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) failRead(name, errno);
  ::unlink(name.c_str());
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = readSome(from, buf, sizeof buf);
    if (n < 0) {
      int err = errno;
      ::close(fd);
      failRead(path, err);
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(fd, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        int err = errno;
        ::close(fd);
        failRead(name, err);
      }
      done += w;
    }
  }
  return fd;
}

}  // namespace

DataFile::DataFile(std::string path) : path_(std::move(path)) {
  int fd = path_ == "-" ? ::dup(STDIN_FILENO) : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failRead(path_, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    failRead(path_, err);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    failRead(path_, EISDIR);
  }
  if (S_ISREG(st.st_mode)) {
    fd_ = fd;
    return;
  }
  try {
    fd_ = spoolToTemporary(path_, fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DataFile::readInto(CsvReader& reader) {
  if (::lseek(fd_, 0, SEEK_SET) != 0) failRead(path_, errno);
  std::vector<char> buf(ReadSize);
  for (;;) {
    ssize_t n = readSome(fd_, buf.data(), buf.size());
    if (n < 0) failRead(path_, errno);
    if (n == 0) break;
    reader.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
  reader.finish();
}

}  // namespace quillory::qprint
