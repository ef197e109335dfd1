// Parsing the hand-over file.
#include "platform/handover_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillory {
namespace {

// Changes a to z alone; bytes above ASCII keep their value, so in device names they match only
// themselves.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// At most one ":" is dropped from each side: "lpt1:" equals "LPT1", but "LPT1::" does not.
bool sameDeviceName(std::string_view a, std::string_view b) {
  if (!a.empty() && a.back() == ':') a.remove_suffix(1);
  if (!b.empty() && b.back() == ':') b.remove_suffix(1);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Gives nothing when a backslash starts neither form, a lone one at the end included.
std::optional<std::string> unescape(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    // The doubled backslash is taken as a pair, so in \\x41 the x41 after it stays plain text.
    if (i + 1 < raw.size() && raw[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < raw.size() + 0 && raw[i + 1] == 'x' && hexDigit(raw[i + 2]) >= 0 &&
               hexDigit(raw[i + 3]) >= 0) {
      // \x41 gives 4 * 16 + 1 = 65, "A". The step of 3 and the loop's own step pass all four
      // characters.
      out += static_cast<char>(hexDigit(raw[i + 2]) * 16 + hexDigit(raw[i + 3]));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> deviceTargetOf(const PrinterDevices& devices, std::string_view name) {
  for (auto& [device, target] : devices)
    if (sameDeviceName(device, name)) return target;
  return std::nullopt;
}

// The first matching line decides, even when a later one for the same name differs.
PrinterKind printerKindOf(const PrinterKinds& kinds, std::string_view name) {
  for (auto& [device, kind] : kinds)
    if (sameDeviceName(device, name)) return kind;
  return PrinterKind::Raw;
}

PrinterKind HandoverFile::printerKind(std::string_view name) const {
  return printerKindOf(printerKinds, name);
}

std::optional<std::string> HandoverFile::deviceTarget(std::string_view name) const {
  return deviceTargetOf(devices, name);
}

// The parser stores drive letters as capitals, so the letter asked for is folded the same way.
std::optional<std::string> HandoverFile::mountOf(char drive) const {
  auto it = mounts.find(upper(drive));
  if (it == mounts.end()) return std::nullopt;
  return it->second;
}

// Stops at the first bad line by throwing, so a caller gets no half-filled result. Repeated
// entries differ: a later slot, mount or menu line replaces the earlier one, while device and
// pages lines are appended and the lookups take the first match.
HandoverFile parseHandoverFile(std::string_view text, const std::string& fileName) {
  HandoverFile file;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // CR LF ends a line as LF does: files written on other systems read the same.
    if (end < text.size() && line.ends_with('\r')) line.remove_suffix(1);
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so that an error names the line's true
    // place in the file.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    // Does not return. The code after each call relies on that, as where the value is taken out of
    // `v` below.
    auto fail = [&](const std::string& what) { throw HandoverError(fileName, lineNo, what); };
    auto value = [&](std::string_view raw) {
      auto v = unescape(raw);
      if (!v) fail("bad escape (use \\\\ or \\xHH)");
      return *v;
    };
    // The first "=" splits the line, so a value may hold more of them.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      fail("not an entry (N=VALUE, mount X=DIR, device NAME=TARGET, pages NAME=pdf or menu=PATH)");
    std::string_view key = line.substr(0, eq);
    std::string_view rest = line.substr(eq + 1);
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos) {
      // The length is tested before the conversion, which keeps a long run of digits from
      // overflowing stoi. "07" is slot 7; "007" is refused.
      if (key.size() > 2 || std::stoi(std::string(key)) >= HandoverBlock::SlotCount)
        fail("slot number out of range (0 to 15)");
      file.block.slots[static_cast<std::size_t>(std::stoi(std::string(key)))] = value(rest);
    } else if (key.substr(0, 6) == "mount ") {
      std::string_view drive = key.substr(6);
      if (drive.size() != 1 || upper(drive[0]) < 'A' || upper(drive[0]) > 'Z')
        fail("mount needs one drive letter A to Z");
      std::string dir = value(rest);
      // Tested after unescaping, so the rule holds for the directory that is stored, however its
      // "/" was written.
      if (dir.empty() || dir.front() != '/') fail("mount directory must be absolute");
      file.mounts[upper(drive[0])] = dir;
    } else if (key.substr(0, 7) == "device ") {
      std::string_view name = key.substr(7);
      if (name.empty()) fail("device needs a name");
      file.devices.emplace_back(std::string(name), value(rest));
    } else if (key.substr(0, 6) == "pages ") {
      std::string_view name = key.substr(6);
      if (name.empty()) fail("pages needs a printer device name");
      if (rest != "pdf" && rest != "raw") fail("pages takes pdf or raw");
      file.printerKinds.emplace_back(std::string(name),
                                     rest == "pdf" ? PrinterKind::Pages : PrinterKind::Raw);
    } else if (key == "menu") {
      if (rest.empty()) fail("menu needs a program");
      // Stored as written: escapes are not resolved here, unlike in slots, mounts and devices.
      file.menu = std::string(rest);
    } else {
      fail("unknown entry '" + std::string(key) + "'");
    }
  }
  return file;
}

namespace {

// The whole file, or the reason it cannot be read.
std::optional<std::string> fileText(const std::string& path, std::string& why) {
  // O_NOCTTY keeps a path that names a terminal from becoming the controlling terminal of the
  // process.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  struct stat st;
  // A directory can be opened for reading, so it is turned away here with its own reason.
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  char buf[16384];
  while (!err) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    // Tested before the append, so the text never outgrows the limit; a file of exactly that size
    // is accepted.
    if (text.size() + static_cast<std::size_t>(n) > MaxHandoverFileSize) err = EFBIG;
    if (!err) text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (err == EFBIG) why = "larger than any hand-over file";
  if (err && err != EFBIG) why = std::strerror(err);
  if (err) return std::nullopt;
  return text;
}

// A value as the file writes it: printable ASCII as it is, every other byte
// (and the backslash) escaped.
std::string escapedValue(std::string_view raw) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : raw) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 127 too. Byte
    // 10 becomes \x0A, its digits being 10 >> 4 = 0 and 10 & 15 = 10.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    }
  }
  return out;
}

}  // namespace

HandoverFile readHandoverFile(const std::string& path) {
  std::string why;
  std::optional<std::string> text = fileText(path, why);
  if (!text) throw HandoverError(path, 0, "cannot read the hand-over file: " + why);
  return parseHandoverFile(*text, path);
}

// The parser undoes the escapes, so the folder comes back byte for byte. It must start with "/",
// or the parser refuses the mount line. Slots not listed stay empty, and without a pages line LPT1
// counts as Raw.
std::string defaultHandoverText(const std::string& dataHome) {
  const std::string home = escapedValue(dataHome);
  return "0=C\n"
         "1=1\n"
         "3=LABELS\n"
         "6=LPT1\n"
         "7=PRINTER 1\n"
         "15=:\n"
         "mount C=" +
         home +
         "/quillory/C\n"
         "device LPT1=" +
         home + "/quillory/PRINTER.PRN\n";
}

}  // namespace quillory
