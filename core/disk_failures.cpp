// The data path check and the save's and load's failure tables.
#include "core/disk_failures.h"

#include "core/label_file_format.h"
#include "platform/failure_numbers.h"

namespace quillory {
namespace {

namespace f = failures;

constexpr int kFailureToneHz = 37;
constexpr int kFailureToneTicks = 50;
constexpr int kShortPauseMs = 2000;
constexpr int kLongPauseMs = 3000;

constexpr std::string_view kNotReady = "DISK OR DRIVE NOT READY";
constexpr std::string_view kNotFoundTail = " FILE NOT FOUND ON DISK ";
constexpr std::string_view kFormationError = " FILE FORMATION ERROR";
constexpr std::string_view kInputPastEnd = " INPUT PAST END - FILE FORMATION ERROR";
constexpr std::string_view kBadFileName = " BAD FILE NAME";
constexpr std::string_view kWriteProtected = " DISK WRITE PROTECTED";
constexpr std::string_view kDriveNotReadyTail = " DISK DRIVE NOT READY";
constexpr std::string_view kBadDisk = " BAD DISK";
constexpr std::string_view kAccessError = " PATH / FILE ACCESS ERROR ";
constexpr std::string_view kPathNotFound = " PATH NOT FOUND ";
constexpr std::string_view kReturning = " RETURNING TO START OF PROGRAM";
constexpr std::string_view kSpaceBarFirst = "DISK DRIVE NOT READY ";
constexpr std::string_view kSpaceBarSecond = "ENTER SPACE BAR WHEN READY";
// Where the "returning" line and the two lines asking for the Space bar go.
constexpr int kReturningRow = 10, kReturningCol = 15;
constexpr int kSpaceBarFirstRow = 10, kSpaceBarSecondRow = 12, kSpaceBarCol = 20;

enum class FollowUp { None, ShortPause, SpaceBar };

struct TableRow {
  int number;
  FollowUp followUp;
  FailureOutcome outcome;
};

using enum FollowUp;
constexpr FailureOutcome kRetry = FailureOutcome::RetryListing;
constexpr FailureOutcome kMenu = FailureOutcome::MenuBar;

// The message rows of the save's table. A retry has no pause: the message
// stays on the screen while the save asks for a new name.
constexpr TableRow kSaveTable[] = {
    {f::FileNotFound, ShortPause, kMenu},   {f::DeviceIoError, None, kRetry},
    {f::BadFileName, None, kRetry},         {f::PermissionDenied, SpaceBar, kRetry},
    {f::DiskNotReady, SpaceBar, kRetry},    {f::DiskMediaError, SpaceBar, kRetry},
    {f::PathFileAccessError, None, kRetry}, {f::PathNotFound, None, kRetry},
};

// The load's table: every message row goes back to the listing.
constexpr TableRow kLoadTable[] = {
    {f::FileNotFound, ShortPause, kRetry},   {f::DeviceIoError, ShortPause, kRetry},
    {f::InputPastEnd, ShortPause, kRetry},   {f::BadFileName, ShortPause, kRetry},
    {f::PermissionDenied, SpaceBar, kRetry}, {f::DiskNotReady, SpaceBar, kRetry},
    {f::DiskMediaError, SpaceBar, kRetry},   {f::PathFileAccessError, ShortPause, kRetry},
    {f::PathNotFound, ShortPause, kRetry},
};

template <std::size_t N>
const TableRow* rowOf(const TableRow (&table)[N], int number) {
  for (const TableRow& r : table)
    if (r.number == number) return &r;
  return nullptr;
}

// The message at row 18, column 20 for a failure number that has a row.
std::string messageOf(const Session& s, int number, const std::string& fileName) {
  switch (number) {
    case f::FileNotFound:
      return s.block.dataDriveText() + fileName + std::string(kNotFoundTail);
    case f::DeviceIoError:
      return std::string(kFormationError);
    case f::InputPastEnd:
      return std::string(kInputPastEnd);
    case f::BadFileName:
      return std::string(kBadFileName);
    case f::PermissionDenied:
      return std::string(kWriteProtected);
    case f::DiskNotReady:
      return s.block.dataDriveText() + std::string(kDriveNotReadyTail);
    case f::DiskMediaError:
      return std::string(kBadDisk);
    case f::PathFileAccessError:
      return std::string(kAccessError);
    case f::PathNotFound:
      return std::string(kPathNotFound);
    default:
      return {};
  }
}

void beginTable(Session& s) {
  s.console.setColours(pens::YellowOnBlack);
  s.tone.sound(kFailureToneHz, kFailureToneTicks);
}

FailureOutcome showMessageRow(Session& s, const ScreenCommand& screen, const TableRow& row,
                              const std::string& fileName) {
  Console& c = s.console;
  c.clearScreen();
  c.command(screen);
  c.writeAt(18, 20, messageOf(s, row.number, fileName));
  if (row.followUp == FollowUp::ShortPause) s.pauseMs(kShortPauseMs);
  if (row.followUp == FollowUp::SpaceBar) awaitSpaceBar(s);
  return row.outcome;
}

}  // namespace

DataDirectory dataDirectoryOf(const Session& s) {
  const std::string& drive = s.block.dataDrive();
  // A drive that is not one letter is no drive at all: it is never ready.
  return DataDirectory{drive.size() == 1 ? drive[0] : '\0', s.block.dataDir()};
}

bool checkDataPath(Session& s, std::string_view fileType) {
  if (s.files.createEmpty(dataDirectoryOf(s), testFileOf(fileType)) == f::None) return true;
  s.console.writeAt(17, 10, kNotReady, LineEnd::Yes);
  s.pauseMs(kLongPauseMs);
  return false;
}

FailureOutcome handleSaveFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName) {
  beginTable(s);
  if (failureNumber == f::DeviceTimeout || failureNumber == f::DeviceFault ||
      failureNumber == f::OutOfPaper)
    return FailureOutcome::PrinterFault;
  if (const TableRow* row = rowOf(kSaveTable, failureNumber))
    return showMessageRow(s, s.profile.screens.save, *row, fileName);
  // The save's catch-all leaves the screen as it is.
  s.console.writeAt(8, 15, failureLine(failureNumber, failurePlace), LineEnd::Yes);
  s.console.writeAt(kReturningRow, kReturningCol, kReturning);
  s.pauseMs(kLongPauseMs);
  return FailureOutcome::MenuBar;
}

FailureOutcome handleLoadFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName) {
  beginTable(s);
  if (const TableRow* row = rowOf(kLoadTable, failureNumber))
    return showMessageRow(s, s.profile.screens.load, *row, fileName);
  Console& c = s.console;
  c.clearScreen();
  c.writeAt(1, 1, failureLine(failureNumber, failurePlace), LineEnd::Yes);
  c.writeAt(kReturningRow, kReturningCol, kReturning);
  s.pauseMs(kLongPauseMs);
  return FailureOutcome::MenuBar;
}

void awaitSpaceBar(Session& s) {
  Console& c = s.console;
  c.writeAt(kSpaceBarFirstRow, kSpaceBarCol, kSpaceBarFirst, LineEnd::Yes);
  c.writeAt(kSpaceBarSecondRow, kSpaceBarCol, kSpaceBarSecond, LineEnd::Yes);
  while (!s.keyboard.waitKey().is(keys::Space)) {
  }
  c.writeAt(kSpaceBarFirstRow, kSpaceBarCol, std::string(39, ' '));
  c.writeAt(kSpaceBarSecondRow, kSpaceBarCol, std::string(38, ' '));
}

std::string failureLine(int failureNumber, int failurePlace) {
  // Numbers are written as the programs always wrote them: a blank in place of a plus sign.
  auto signedText = [](int n) {
    std::string digits = std::to_string(n);
    if (n >= 0) digits.insert(0, 1, ' ');
    return digits;
  };
  std::string line = "ERROR ";
  line += signedText(failureNumber);
  line += " IN LINE";
  line += signedText(failurePlace);
  return line;
}

}  // namespace quillory
