// The hand-over file that the menu program LABEL gives a label program: the
// sixteen slots of the HandoverBlock plus the host set-up (drive mounts,
// printer devices, the menu program to start at Exit), and how it is read.
//
//   N=VALUE              slot N (0 to 15)
//   mount X=DIR          drive X is the host directory DIR (absolute)
//   device NAME=TARGET   printer device NAME writes to TARGET
//   pages NAME=pdf|raw   printer device NAME takes pages (a PDF a job), or raw text
//   menu=PATH            the program started at Exit
//
// VALUE, DIR and TARGET are raw bytes, except "\\" for a backslash and
// "\xHH" for the byte HH. Blank lines and lines starting with "#" are ignored;
// a CR right before a line's LF belongs to the line end.
#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/handover_block.h"

namespace quillory {

// The `device` lines: device name -> target, in file order.
using PrinterDevices = std::vector<std::pair<std::string, std::string>>;

// The target of the printer device `name` (slot 6 + slot 15, "LPT1:"): the
// first device line whose name matches ignoring letter case and a trailing ":".
std::optional<std::string> deviceTargetOf(const PrinterDevices& devices, std::string_view name);

// What a printer takes: raw bytes with control strings, or pages.
enum class PrinterKind { Raw, Pages };
// The `pages` lines: device name -> what it takes, in file order.
using PrinterKinds = std::vector<std::pair<std::string, PrinterKind>>;
// What the printer device `name` takes, matched as deviceTargetOf matches:
// raw unless a `pages` line says pages.
PrinterKind printerKindOf(const PrinterKinds& kinds, std::string_view name);

struct HandoverFile {
  HandoverBlock block;
  std::map<char, std::string> mounts;  // upper-case drive letter -> host directory
  PrinterDevices devices;
  PrinterKinds printerKinds;
  std::optional<std::string> menu;

  // The target of a printer device, matched ignoring letter case and a trailing ":".
  std::optional<std::string> deviceTarget(std::string_view name) const;
  // What the printer device `name` takes (matched as deviceTarget matches):
  // raw unless a `pages` line says pages.
  PrinterKind printerKind(std::string_view name) const;
  // The host directory of a drive letter (either case).
  std::optional<std::string> mountOf(char drive) const;
};

class HandoverError : public std::runtime_error {
 public:
  HandoverError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                           what),
        line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

HandoverFile parseHandoverFile(std::string_view text, const std::string& fileName);
// Throws HandoverError when the file cannot be read (a directory, no
// permission, larger than any hand-over file:
// MaxHandoverFileSize) or is malformed.
inline constexpr std::size_t MaxHandoverFileSize = 1024 * 1024;
HandoverFile readHandoverFile(const std::string& path);

// The default file that LABEL creates on first use; `dataHome` is the
// absolute folder that holds quillory's own data. Every byte of a value
// outside printable ASCII is written "\xHH", so no value can add a line.
std::string defaultHandoverText(const std::string& dataHome);

}  // namespace quillory
