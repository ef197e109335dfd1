// Fuzzes the hand-over file parser: any bytes either parse or give a
// HandoverError naming the line; what parses keeps the rules of the file
// (drive letters A to Z, absolute mount directories, devices found by their
// own names), and writing it back with every value escaped byte by byte
// (and CR LF line ends on the menu line) parses to the same hand-over file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/handover_file.h"

namespace {

using quillory::HandoverBlock;
using quillory::HandoverError;
using quillory::HandoverFile;

std::string escapedBytes(const std::string& raw) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char byte : raw) {
    const auto c = static_cast<unsigned char>(byte);
    out += "\\x";
    out += Hex[c >> 4];
    out += Hex[c & 15];
  }
  return out;
}

std::string written(const HandoverFile& f) {
  std::string text = "# written back\n";
  for (int n = 0; n < HandoverBlock::SlotCount; ++n)
    if (!f.block.slot(n).empty())
      text += std::to_string(n) + "=" + escapedBytes(f.block.slot(n)) + "\n";
  for (const auto& [drive, dir] : f.mounts)
    text += std::string("mount ") + drive + "=" + escapedBytes(dir) + "\n";
  for (const auto& [name, target] : f.devices)
    text += "device " + name + "=" + escapedBytes(target) + "\n";
  // The menu line is taken as it stands; a CR LF end keeps a CR it ends with.
  if (f.menu) text += "menu=" + *f.menu + "\r\n";
  return text;
}

bool same(const HandoverFile& a, const HandoverFile& b) {
  return a.block.slots == b.block.slots && a.mounts == b.mounts && a.devices == b.devices &&
         a.menu == b.menu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  HandoverFile f;
  try {
    f = quillory::parseHandoverFile(text, "fuzz");
  } catch (const HandoverError& e) {
    FUZZ_CHECK(e.line() >= 1);
    return 0;
  }
  for (const auto& [drive, dir] : f.mounts) {
    FUZZ_CHECK(drive >= 'A' && drive <= 'Z');
    FUZZ_CHECK(!dir.empty() && dir.front() == '/');
    FUZZ_CHECK(f.mountOf(static_cast<char>(drive - 'A' + 'a')) == dir);
  }
  for (const auto& [name, target] : f.devices) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(f.deviceTarget(name).has_value());
  }
  HandoverFile again = quillory::parseHandoverFile(written(f), "written back");
  FUZZ_CHECK(same(f, again));
  return 0;
}
