// The save and load steps. Each runs under its failure table from start to
// end, except while its data path check runs; the table's outcome says
// whether the step asks for a name again at its listing or ends. The failure
// places are the numbers of the steps: the save lists at 5, refuses a name at
// 10 and writes at 11; the load lists at 3, refuses a name at 8 and reads at 9.
// A failure of the listing itself ends the step at the menu bar whatever the
// table says: going back to the listing would meet the same failure again,
// tone after tone, without ever reading a key.
#include "core/label_files.h"

#include <optional>

#include "core/disk_failures.h"
#include "core/field_editor.h"
#include "core/label_file_format.h"
#include "core/label_file_listing.h"
#include "core/printing.h"
#include "platform/failure_numbers.h"
#include "platform/fitted_text.h"

namespace quillory {
namespace {

constexpr int EmptyNameToneHz = 37;
constexpr int EmptyNameToneTicks = 20;

constexpr Field SaveNameField{21, 58, 8};
constexpr Field LoadNameField{22, 58, 8};

constexpr std::string_view SavePrompt = "NAME OF FILE TO BE SAVED ?";
constexpr std::string_view SavePathLabel = "DATA PATH: ";
constexpr std::string_view LoadPathLabel = "DATA DRIVE\\PATH = ";
constexpr int PathRow = 2, PathCol = 5;  // the data path line of both screens
constexpr std::string_view StandBy = " PLEASE STAND BY";
constexpr std::string_view BeingSaved = "FILE BEING SAVED TO DISK FILE ";

// The data path line of the save and the load from column 5: to the end of
// the row, however deep the data directory is.
std::string pathLine(std::string_view caption, const Session& s) {
  return captionKeepingEnd(caption, s.block.dataDirectoryText(), ScreenModel::Cols - 4);
}

enum Place {
  SaveListing = 5,
  SaveCreate = 10,
  SaveWrite = 11,
  LoadListing = 3,
  LoadOpen = 8,
  LoadRead = 9
};

// The load's listing scrolls within rows 3 to 18 only; the band ends with
// the listing, also when a failure cuts it short.
class ListingBand {
 public:
  explicit ListingBand(Console& c) : c_(c) { c_.setScrollBand(3, 18); }
  ~ListingBand() { c_.resetScrollBand(); }
  ListingBand(const ListingBand&) = delete;
  ListingBand& operator=(const ListingBand&) = delete;

 private:
  Console& c_;
};

// Reads a name; MenuKey stays as it is, End counts as an entry with no text.
FieldResult readName(Session& s, Field f) {
  FieldResult r = editPromptField(s.console, s.keyboard, f);
  if (r.end != FieldEnd::MenuKey && r.end != FieldEnd::Entered)
    r = FieldResult{FieldEnd::Entered, {}};
  return r;
}

void soundEmptyName(Session& s) {
  s.tone.sound(EmptyNameToneHz, EmptyNameToneTicks);
}

void openSaveScreen(Session& s) {
  Console& c = s.console;
  openScreen(c, pens::YellowOnBlack, s.profile.screens.save);
  c.setColours(pens::BlackOnWhite);
  c.writeAt(21, 10, SavePrompt);
  c.setColours(pens::YellowOnBlack);
}

// The save from its retry point on: nothing when the step begins again.
std::optional<Next> saveFromListing(Session& s) {
  Console& c = s.console;
  const ProgramProfile& p = s.profile;
  for (;;) {
    c.setColours(pens::YellowOnBlack);
    c.writeAt(PathRow, PathCol, pathLine(SavePathLabel, s), LineEnd::Yes);
    int place = SaveListing;
    int failure = listLabelFiles(s);
    if (failure == failures::None) {
      FieldResult r = readName(s, SaveNameField);
      if (r.end == FieldEnd::MenuKey) return Next::to(Step::MenuBar);
      s.labelFileName = r.text;
      if (s.labelFileName.empty()) {
        soundEmptyName(s);
        c.clearScreen();
        return std::nullopt;
      }
      if (isQuitName(s.labelFileName)) return Next::to(Step::MenuBar);
      c.setColours(pens::YellowOnBlack);
      c.writeAt(18, 30, StandBy);
      c.setColours(pens::BlackOnWhite);
      c.writeAt(22, 10, std::string(BeingSaved) + s.labelFileName + std::string(p.fileType),
                LineEnd::Yes);
      place = SaveCreate;
      failure = isSavableLabelName(s.labelFileName) ? failures::None : failures::BadFileName;
      if (failure == failures::None) {
        place = SaveWrite;
        failure =
            s.files.writeRecords(dataDirectoryOf(s), s.labelFileName + std::string(p.fileType),
                                 recordsOf(s.design, p.records));
      }
      if (failure == failures::None) return Next::to(Step::MenuBar);
    }
    switch (handleSaveFailure(s, failure, place, s.labelFileName)) {
      case FailureOutcome::RetryListing:
        if (place == SaveListing) return Next::to(Step::MenuBar);
        break;
      case FailureOutcome::MenuBar:
        return Next::to(Step::MenuBar);
      case FailureOutcome::PrinterFault:
        handlePrinterFailure(s, failure);
        return Next::to(Step::Print);
    }
  }
}

void openLoadScreen(Session& s) {
  Console& c = s.console;
  openScreen(c, pens::YellowOnBlack, s.profile.screens.load);
  c.writeAt(PathRow, PathCol, pathLine(LoadPathLabel, s), LineEnd::Yes);
}

int listInBand(Session& s) {
  ListingBand band(s.console);
  s.console.clearScreen();
  return listLabelFiles(s);
}

// The load from its retry point on: nothing when the step begins again.
std::optional<Next> loadFromListing(Session& s) {
  Console& c = s.console;
  const ProgramProfile& p = s.profile;
  for (;;) {
    int place = LoadListing;
    int failure = listInBand(s);
    if (failure == failures::None) {
      c.command(p.screens.loadStrip, LineEnd::Yes);
      c.setColours(pens::YellowOnBlack);
      FieldResult r = readName(s, LoadNameField);
      if (r.end == FieldEnd::MenuKey) return Next::to(Step::MenuBar);
      if (!r.text.empty()) s.labelFileName = r.text;
      if (s.labelFileName.empty()) {
        soundEmptyName(s);
        c.clearScreen();
        return std::nullopt;
      }
      if (isQuitName(s.labelFileName)) {
        c.clearScreen();
        return Next::to(Step::MenuBar);
      }
      c.setColours(pens::WhiteOnRed);
      c.writeAt(24, 30, StandBy);
      c.setColours(pens::YellowOnBlack);
      // The file is read whole before the design changes: a broken file
      // leaves the label in memory as it was.
      std::vector<std::string> records;
      place = LoadOpen;
      failure = isUsableLabelName(s.labelFileName) ? failures::None : failures::BadFileName;
      if (failure == failures::None) {
        place = LoadRead;
        failure = s.files.readRecords(dataDirectoryOf(s), s.labelFileName + std::string(p.fileType),
                                      p.records.size(), records);
      }
      if (failure == failures::None) {
        putRecords(s.design, p.records, records);
        if (p.clearAfterLoad) c.clearScreen();
        return Next::to(Step::OpenLabelScreen);
      }
    }
    FailureOutcome outcome = handleLoadFailure(s, failure, place, s.labelFileName);
    if (outcome == FailureOutcome::MenuBar || place == LoadListing) return Next::to(Step::MenuBar);
  }
}

}  // namespace

Next saveLabelFile(Session& s) {
  for (;;) {
    openSaveScreen(s);
    if (!checkDataPath(s, s.profile.fileType)) return Next::to(Step::MenuBar);
    if (auto end = saveFromListing(s)) return *end;
  }
}

Next loadLabelFile(Session& s) {
  for (;;) {
    openLoadScreen(s);
    if (!checkDataPath(s, s.profile.fileType)) return Next::to(Step::MenuBar);
    if (auto end = loadFromListing(s)) return *end;
  }
}

}  // namespace quillory
