// The hand-over file that the menu program LABEL gives a label program: the
// sixteen slots of the HandoverBlock plus the host set-up (drive mounts,
// printer devices, the menu program to start at Exit).
//
//   N=VALUE              slot N (0 to 15)
//   mount X=DIR          drive X is the host directory DIR (absolute)
//   device NAME=TARGET   printer device NAME writes to TARGET
//   menu=PATH            the program started at Exit
//
// VALUE, DIR and TARGET are raw bytes, except "\\" for a backslash and
// "\xHH" for the byte HH. Blank lines and lines starting with "#" are ignored.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

struct HandoverBlock {
  static constexpr int SlotCount = 16;
  std::array<std::string, SlotCount> slots;

  const std::string& slot(int n) const { return slots.at(static_cast<std::size_t>(n)); }
  const std::string& dataDrive() const { return slot(0); }
  const std::string& menuMark() const { return slot(1); }
  const std::string& dataDir() const { return slot(3); }
  const std::string& printerPort() const { return slot(6); }
  const std::string& printerCaption() const { return slot(7); }
  const std::string& printerLastLineCode() const { return slot(8); }
  const std::string& printerBoundaryCode() const { return slot(9); }
  const std::string& printerLineCode() const { return slot(11); }
  const std::string& portSuffix() const { return slot(15); }
};

struct HandoverFile {
  HandoverBlock block;
  std::map<char, std::string> mounts;                         // upper-case drive letter -> host directory
  std::vector<std::pair<std::string, std::string>> devices;   // device name -> target, in file order
  std::optional<std::string> menu;

  // The target of a printer device, matched ignoring letter case and a trailing ":".
  std::optional<std::string> deviceTarget(std::string_view name) const;
  // The host directory of a drive letter (either case).
  std::optional<std::string> mountOf(char drive) const;
};

class HandoverError : public std::runtime_error {
 public:
  HandoverError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what),
        line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

HandoverFile parseHandoverFile(std::string_view text, const std::string& fileName);
// Throws HandoverError when the file cannot be read or is malformed.
HandoverFile readHandoverFile(const std::string& path);

// The default file that LABEL creates on first use; `dataHome` is the
// absolute folder that holds quillory's own data.
std::string defaultHandoverText(const std::string& dataHome);

}  // namespace quillory
