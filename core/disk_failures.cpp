// The data path check and the save's and load's failure tables.
#include "core/disk_failures.h"

#include "core/label_file_format.h"
#include "platform/failure_numbers.h"

namespace quillory {
namespace {

namespace f = failures;

constexpr int FailureToneHz = 37;
constexpr int FailureToneTicks = 50;
constexpr int ShortPauseMs = 2000;
constexpr int LongPauseMs = 3000;

// The tails begin with a blank because messageOf() puts a drive or file name before some of them.
constexpr std::string_view NotReady = "DISK OR DRIVE NOT READY";
constexpr std::string_view NotFoundTail = " FILE NOT FOUND ON DISK ";
constexpr std::string_view FormationError = " FILE FORMATION ERROR";
constexpr std::string_view InputPastEndMessage = " INPUT PAST END - FILE FORMATION ERROR";
constexpr std::string_view BadFileNameMessage = " BAD FILE NAME";
constexpr std::string_view WriteProtected = " DISK WRITE PROTECTED";
constexpr std::string_view DriveNotReadyTail = " DISK DRIVE NOT READY";
constexpr std::string_view BadDisk = " BAD DISK";
constexpr std::string_view AccessError = " PATH / FILE ACCESS ERROR ";
constexpr std::string_view PathNotFoundMessage = " PATH NOT FOUND ";
constexpr std::string_view Returning = " RETURNING TO START OF PROGRAM";
constexpr std::string_view SpaceBarFirst = "DISK DRIVE NOT READY ";
constexpr std::string_view SpaceBarSecond = "ENTER SPACE BAR WHEN READY";
// Where the "returning" line and the two lines asking for the Space bar go.
constexpr int ReturningRow = 10, ReturningCol = 15;
constexpr int SpaceBarFirstRow = 10, SpaceBarSecondRow = 12, SpaceBarCol = 20;

// What happens after a message row is shown and before the outcome is returned to the caller.
enum class FollowUp { None, ShortPause, SpaceBar };

// One failure number with its follow-up and the outcome handed back. The message is not in the
// row: messageOf() finds it by the same number, so a number added to a table needs a case there
// too.
struct TableRow {
  int number;
  FollowUp followUp;
  FailureOutcome outcome;
};

using enum FollowUp;
constexpr FailureOutcome Retry = FailureOutcome::RetryListing;
constexpr FailureOutcome Menu = FailureOutcome::MenuBar;

// The message rows of the save's table. A retry has no pause: the message
// stays on the screen while the save asks for a new name.
constexpr TableRow SaveTable[] = {
    {f::FileNotFound, ShortPause, Menu},   {f::DeviceIoError, None, Retry},
    {f::BadFileName, None, Retry},         {f::PermissionDenied, SpaceBar, Retry},
    {f::DiskNotReady, SpaceBar, Retry},    {f::DiskMediaError, SpaceBar, Retry},
    {f::PathFileAccessError, None, Retry}, {f::PathNotFound, None, Retry},
};

// The load's table: every message row goes back to the listing.
constexpr TableRow LoadTable[] = {
    {f::FileNotFound, ShortPause, Retry},   {f::DeviceIoError, ShortPause, Retry},
    {f::InputPastEnd, ShortPause, Retry},   {f::BadFileName, ShortPause, Retry},
    {f::PermissionDenied, SpaceBar, Retry}, {f::DiskNotReady, SpaceBar, Retry},
    {f::DiskMediaError, SpaceBar, Retry},   {f::PathFileAccessError, ShortPause, Retry},
    {f::PathNotFound, ShortPause, Retry},
};

// Returns the first row with this number, or null, which sends the caller to its catch-all. The
// array's size is deduced, so the tables may differ in length. InputPastEnd, for one, has a row in
// the load's table but none in the save's.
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
      return s.block.dataDriveText() + fileName + std::string(NotFoundTail);
    case f::DeviceIoError:
      return std::string(FormationError);
    case f::InputPastEnd:
      return std::string(InputPastEndMessage);
    case f::BadFileName:
      return std::string(BadFileNameMessage);
    case f::PermissionDenied:
      return std::string(WriteProtected);
    case f::DiskNotReady:
      return s.block.dataDriveText() + std::string(DriveNotReadyTail);
    case f::DiskMediaError:
      return std::string(BadDisk);
    case f::PathFileAccessError:
      return std::string(AccessError);
    case f::PathNotFound:
      return std::string(PathNotFoundMessage);
    default:
      // Not reached from the tables as they stand, since each of their numbers has a case above.
      return {};
  }
}

// Runs before the number is looked up, so every failure sounds the tone and whatever is written
// next is in these colours, unless the screen command changes them.
void beginTable(Session& s) {
  s.console.setColours(pens::YellowOnBlack);
  s.tone.sound(FailureToneHz, FailureToneTicks);
}

// The screen is cleared before the message is written, since the other order would wipe it. The
// outcome is only returned; acting on it is left to the caller.
FailureOutcome showMessageRow(Session& s, const ScreenCommand& screen, const TableRow& row,
                              const std::string& fileName) {
  Console& c = s.console;
  c.clearScreen();
  c.command(screen);
  c.writeAt(18, 20, messageOf(s, row.number, fileName));
  if (row.followUp == FollowUp::ShortPause) s.pauseMs(ShortPauseMs);
  // The prompt uses rows 10 and 12, so the message in row 18 stays readable while the user deals
  // with the disk.
  if (row.followUp == FollowUp::SpaceBar) awaitSpaceBar(s);
  return row.outcome;
}

}  // namespace

// Drive "A" gives the letter A, while an empty string or "AB" gives the zero character; the
// directory is passed on in either case.
DataDirectory dataDirectoryOf(const Session& s) {
  const std::string& drive = s.block.dataDrive();
  // A drive that is not one letter is no drive at all: it is never ready.
  return DataDirectory{drive.size() == 1 ? drive[0] : '\0', s.block.dataDir()};
}

// Tests the path by really creating an empty file on it, under a name that depends on the file
// type. Any failure number gives the same notice, held for three seconds, and the caller learns
// only that the path didn't work.
bool checkDataPath(Session& s, std::string_view fileType) {
  if (s.files.createEmpty(dataDirectoryOf(s), testFileOf(fileType)) == f::None) return true;
  s.console.writeAt(17, 10, NotReady, LineEnd::Yes);
  s.pauseMs(LongPauseMs);
  return false;
}

// Sorts a failed save in three steps: printer faults, then the table, then a catch-all that shows
// the bare numbers and goes to the menu bar.
FailureOutcome handleSaveFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName) {
  beginTable(s);
  // Printer faults leave before anything is written, so the screen is untouched and the caller
  // must report them. They have no row in the table, and without this test would end in the
  // catch-all.
  if (failureNumber == f::DeviceTimeout || failureNumber == f::DeviceFault ||
      failureNumber == f::OutOfPaper)
    return FailureOutcome::PrinterFault;
  if (const TableRow* row = rowOf(SaveTable, failureNumber))
    return showMessageRow(s, s.profile.screens.save, *row, fileName);
  // The save's catch-all leaves the screen as it is.
  s.console.writeAt(8, 15, failureLine(failureNumber, failurePlace), LineEnd::Yes);
  s.console.writeAt(ReturningRow, ReturningCol, Returning);
  s.pauseMs(LongPauseMs);
  return FailureOutcome::MenuBar;
}

// Works like the save's handler but has no printer test, so a device time-out here is reported by
// the catch-all, which clears the screen first and starts at the top left corner.
FailureOutcome handleLoadFailure(Session& s, int failureNumber, int failurePlace,
                                 const std::string& fileName) {
  beginTable(s);
  if (const TableRow* row = rowOf(LoadTable, failureNumber))
    return showMessageRow(s, s.profile.screens.load, *row, fileName);
  Console& c = s.console;
  c.clearScreen();
  c.writeAt(1, 1, failureLine(failureNumber, failurePlace), LineEnd::Yes);
  c.writeAt(ReturningRow, ReturningCol, Returning);
  s.pauseMs(LongPauseMs);
  return FailureOutcome::MenuBar;
}

// Blocks until the Space bar is pressed; there is no time limit and no way to cancel.
void awaitSpaceBar(Session& s) {
  Console& c = s.console;
  c.writeAt(SpaceBarFirstRow, SpaceBarCol, SpaceBarFirst, LineEnd::Yes);
  c.writeAt(SpaceBarSecondRow, SpaceBarCol, SpaceBarSecond, LineEnd::Yes);
  // Other keys are read and thrown away.
  while (!s.keyboard.waitKey().is(keys::Space)) {
  }
  // The blanks reach past the ends of both texts, which are 21 and 26 characters long, and clear
  // only these two lines.
  c.writeAt(SpaceBarFirstRow, SpaceBarCol, std::string(39, ' '));
  c.writeAt(SpaceBarSecondRow, SpaceBarCol, std::string(38, ' '));
}

std::string failureLine(int failureNumber, int failurePlace) {
  // Numbers are written as the programs always wrote them: a blank in place of a plus sign.
  auto signedText = [](int n) {
    std::string digits = std::to_string(n);
    // Zero counts as positive and gets the blank; a negative number keeps its minus sign in that
    // position.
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
