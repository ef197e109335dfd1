// The HandoverBlock: the sixteen text slots that the menu program gives a
// label program, named by what the programs use them for, and the texts
// derived from them that the screens show.
#pragma once
#include <array>
#include <string>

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

  // The data drive as the messages name it: "C:".
  std::string dataDriveText() const { return dataDrive() + ":"; }
  // The data directory below the drive's root with its closing "\"
  // ("LABELS\"), or nothing for the root.
  std::string dataDirPart() const { return dataDir().empty() ? std::string() : dataDir() + "\\"; }
  // The data directory as the screens show it: "C:\LABELS\", or "C:\" alone.
  std::string dataDirectoryText() const { return dataDriveText() + "\\" + dataDirPart(); }
};

}  // namespace quillory
