// CSV records read by a small state machine over the bytes. Blanks belong
// to their field, and blank lines hold no record but count as lines, so
// each record knows the line it starts on. A fault refuses the record it is
// in and reading goes on at the next one, so one run shows every fault.
#include "qlry_print/csv_records.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "qlry_print/bad_input.h"
#include "qlry_print/job_spool.h"

namespace quillory::qprint {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";
// What one read of the data file takes, and the block that the second pass
// compares with the first.
constexpr std::size_t BlockSize = 256 * 1024;

// Where the first of the bytes `a`, `b` and `c` is in `bytes` from `from`,
// or its size. Sixteen bytes are looked at at a time where the processor
// can: most fields are short, but most records have several.
std::size_t findAny(std::string_view bytes, std::size_t from, char a, char b, char c) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
  for (; from + 16 <= n; from += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                     _mm_cmpeq_epi8(v, vc));
    if (const int mask = _mm_movemask_epi8(hit))
      return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (from < n && p[from] != a && p[from] != b && p[from] != c) ++from;
  return from;
}

}  // namespace

bool HeaderScan::quoted(char c) {
  if (inQuotes_) {
    if (c == '"') {
      inQuotes_ = false;
      afterQuote_ = true;
    }
    return true;
  }
  if (c == '"' && (afterQuote_ || fieldStart_)) {
    // A quote that opens a field, or the second of a "" inside one.
    inQuotes_ = true;
    afterQuote_ = fieldStart_ = false;
    return true;
  }
  afterQuote_ = false;
  fieldStart_ = c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n';
  return false;
}

char delimiterOfHeader(std::string_view line) {
  HeaderScan scan;
  bool semicolon = false, tab = false;
  for (char c : line) {
    if (scan.quoted(c)) continue;
    if (c == ',') return ',';
    semicolon = semicolon || c == ';';
    tab = tab || c == '\t';
  }
  return semicolon ? ';' : tab ? '\t' : ',';
}

CsvReader::CsvReader(std::string fileName, RecordHandler onRecord, std::optional<char> delimiter,
                     FaultHandler onFault)
    : fileName_(std::move(fileName)),
      onRecord_(std::move(onRecord)),
      onFault_(std::move(onFault)),
      given_(delimiter),
      delimiter_(delimiter.value_or(',')),
      delimiterKnown_(delimiter.has_value()) {}

std::string CsvReader::where() const {
  return fileName_ + ": record " +
         std::to_string(state_ == State::RecordStart ? line_ : recordLine_);
}

std::string CsvReader::fieldName() const {
  if (records_ > 0 && count_ < headerFields_ && count_ < fields_.size() && records_ >= 1 &&
      !headerNames_.empty())
    return "field " + headerNames_[count_];
  return "field " + std::to_string(count_ + 1);
}

void CsvReader::fault(const std::string& what, bool fatal) {
  if (recordBad_) {
    if (fatal) state_ = State::Ended;
    return;
  }
  recordBad_ = true;
  // The header names the fields of every record: without it nothing more
  // can be read.
  if (fatal || records_ == 0) state_ = State::Ended;
  if (!onFault_) throw BadInput(what);
  onFault_(what);
}

void CsvReader::startField() {
  fieldBytes_ = 0;
  field_ = nullptr;
  if (records_ == 0) {
    if (count_ == MaxHeaderFields) {
      fault(where() + ": a header of more than " + std::to_string(MaxHeaderFields) + " fields");
      return;
    }
    if (count_ == fields_.size()) fields_.emplace_back();
    field_ = &fields_[count_];
  } else if (count_ < headerFields_) {
    field_ = &fields_[count_];
  }
  if (field_) field_->clear();
}

void CsvReader::append(const char* bytes, std::size_t size) {
  fieldBytes_ += size;
  if (fieldBytes_ > MaxFieldBytes) {
    fault(
        where() + ", " + fieldName() + ": longer than " + std::to_string(MaxFieldBytes) + " bytes",
        true);
    field_ = nullptr;
  }
  if (field_ && !recordBad_) field_->append(bytes, size);
}

void CsvReader::endField() {
  recordBytes_ += fieldBytes_ + 1;
  if (recordBytes_ > MaxRecordBytes)
    fault(where() + ": longer than " + std::to_string(MaxRecordBytes) + " bytes", true);
  ++count_;
}

void CsvReader::endRecord() {
  const std::size_t count = std::exchange(count_, 0);
  const bool bad = std::exchange(recordBad_, false);
  recordBytes_ = 0;
  field_ = nullptr;
  if (state_ == State::Ended) return;
  state_ = State::RecordStart;
  if (++records_ == 1) {
    headerFields_ = count;
    fields_.resize(count);
    headerNames_ = fields_;
  } else if (bad) {
    return;
  } else if (count != headerFields_) {
    fault(fileName_ + ": record " + std::to_string(recordLine_) + " has " + std::to_string(count) +
          (count == 1 ? " field" : " fields") + ", the header " + std::to_string(headerFields_));
    recordBad_ = false;
    return;
  }
  if (!bad) onRecord_(fields_, recordLine_);
}

void CsvReader::lineEnd(char c) {
  ++line_;
  afterCr_ = c == '\r';
}

void CsvReader::parse(std::string_view bytes) {
  const char delim = delimiter_;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    if (state_ == State::Ended) return;
    const char c = bytes[i];
    // The LF of a CR LF belongs to the line end the CR made.
    if (std::exchange(afterCr_, false) && c == '\n') {
      if (state_ == State::Quoted) append(&c, 1);
      ++i;
      continue;
    }
    switch (state_) {
      case State::RecordStart:
        if (c == '\r' || c == '\n') {  // a blank line
          lineEnd(c);
          ++i;
          continue;
        }
        recordLine_ = line_;
        state_ = State::FieldStart;
        startField();
        continue;
      case State::FieldStart:
        if (c == '"') {
          state_ = State::Quoted;
          ++i;
        } else {
          state_ = State::Unquoted;
        }
        continue;
      case State::Unquoted: {
        const std::size_t j = findAny(bytes, i, delim, '\r', '\n');
        if (j > i) append(bytes.data() + i, j - i);
        i = j;
        if (i == n) continue;
        const char end = bytes[i++];
        endField();
        if (end == delim) {
          state_ = State::FieldStart;
          startField();
        } else {
          endRecord();
          lineEnd(end);
        }
        continue;
      }
      case State::Quoted: {
        const std::size_t j = findAny(bytes, i, '"', '\r', '\n');
        if (j > i) append(bytes.data() + i, j - i);
        i = j;
        if (i == n) continue;
        const char stop = bytes[i++];
        if (stop == '"') {
          state_ = State::AfterQuote;
        } else {
          append(&stop, 1);
          lineEnd(stop);
        }
        continue;
      }
      case State::AfterQuote:
        ++i;
        if (c == '"') {
          append(&c, 1);
          state_ = State::Quoted;
        } else if (c == delim) {
          endField();
          state_ = State::FieldStart;
          startField();
        } else if (c == '\r' || c == '\n') {
          endField();
          endRecord();
          lineEnd(c);
        } else {
          fault(where() + ", " + fieldName() +
                ": malformed CSV: text after the closing quote of a quoted field (a field that "
                "starts with a quote ends with one; write \"\" for a quote inside it)");
          if (state_ != State::Ended) state_ = State::SkipRecord;
        }
        continue;
      case State::SkipRecord: {
        i = findAny(bytes, i, '\r', '\r', '\n');
        if (i == n) continue;
        const char end = bytes[i++];
        endRecord();
        lineEnd(end);
        continue;
      }
      case State::Ended:
        return;
    }
  }
}

void CsvReader::take(std::string_view bytes) {
  if (delimiterKnown_) {
    parse(bytes);
    return;
  }
  // The header line is the first line with something on it, up to its line
  // end outside quotes (a quote that opens a field, as the reader takes it).
  pending_.append(bytes);
  std::size_t i = pendingScanned_;
  for (; i < pending_.size(); ++i) {
    const char c = pending_[i];
    if (headerScan_.quoted(c) || (c != '\r' && c != '\n')) continue;
    if (i > headerStart_) break;
    headerStart_ = i + 1;  // a blank line before the header
  }
  pendingScanned_ = i;
  if (i == pending_.size() && pending_.size() - headerStart_ <= MaxRecordBytes) return;
  settleDelimiter(i);
}

void CsvReader::settleDelimiter(std::size_t headerEnd) {
  delimiterKnown_ = true;
  delimiter_ =
      delimiterOfHeader(std::string_view(pending_).substr(headerStart_, headerEnd - headerStart_));
  std::string held = std::move(pending_);
  pending_.clear();
  parse(held);
}

void CsvReader::recodeFrom(const std::string& encoding) {
  recoder_ = std::make_unique<Recoder>(encoding);
}

void CsvReader::feed(std::string_view bytes) {
  if (!recoder_) {
    start(bytes);
    return;
  }
  recoder_->recode(bytes, recoded_);
  start(recoded_);
}

void CsvReader::start(std::string_view bytes) {
  // The byte order mark may arrive split over several reads.
  while (!started_ && !bytes.empty()) {
    if (bytes.front() != Bom[bomSeen_]) {
      started_ = true;
      take(Bom.substr(0, bomSeen_));
      break;
    }
    bytes.remove_prefix(1);
    if (++bomSeen_ == Bom.size()) started_ = true;
  }
  if (!bytes.empty()) take(bytes);
}

void CsvReader::finish() {
  if (recoder_) {
    recoder_->finish(recoded_);
    start(recoded_);
  }
  if (!started_) {
    started_ = true;
    take(Bom.substr(0, bomSeen_));
  }
  if (!delimiterKnown_) settleDelimiter(pending_.size());
  switch (state_) {
    case State::RecordStart:
    case State::Ended:
      return;
    case State::Quoted:
      fault(where() + ", " + fieldName() +
            ": malformed CSV: a quote left open at the end of the file");
      endRecord();
      return;
    case State::SkipRecord:
      endRecord();
      return;
    default:
      endField();
      endRecord();
  }
}

namespace {

std::size_t hashOf(std::string_view block) {
  return std::hash<std::string_view>{}(block);
}

}  // namespace

DataFile::DataFile(std::string path, StopFlag stop)
    : source_(std::move(path), stop, InputFile::Dash::IsStandardInput), stop_(stop) {
  if (!source_.seekable()) spoolDir_ = spoolDirectory();
}

BadInput DataFile::spoolFull() const {
  return BadInput(path() + ": more data than " + spoolDir_ +
                  " can keep for printing without filling it; read the data from a file");
}

void DataFile::keep(std::string_view bytes) {
  if (!keeps_) return;
  // Made with the first bytes: a run that keeps its own spool never makes it.
  if (!spool_) spool_.emplace(openSpool(spoolDir_), spoolDir_, stop_);
  // The spool may not fill its file system: it keeps a tenth of it free, up
  // to 1 GiB, for everything else.
  sinceRoomCheck_ += bytes.size();
  if (sinceRoomCheck_ >= BlockSize) {
    sinceRoomCheck_ = 0;
    if (!spoolHasRoom(spool_->descriptor(), BlockSize)) throw spoolFull();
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
  if (seekable()) {
    const InputFile::Stamp before = source_.stamp();
    for (;;) {
      const std::size_t n = source_.readAt(size_, block.data(), BlockSize);
      if (n == 0) break;
      const std::string_view bytes(block.data(), n);
      blockHashes_.push_back(hashOf(bytes));
      size_ += n;
      reader.feed(bytes);
      if (n < BlockSize || reader.ended()) break;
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
      if (reader.ended()) break;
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
  return steadyWhileChecked() && (!seekable() || source_.stamp() == stamp_);
}

void DataFile::changed() const {
  throw DataChanged(path());
}

void DataFile::reread(CsvReader& reader) {
  if (!seekable() && !keeps_) throw InputFailed(path(), "read once, and not kept");
  if (!seekable() && !spool_) {
    // Nothing came to keep.
    if (size_ != 0) changed();
    reader.finish();
    return;
  }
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
