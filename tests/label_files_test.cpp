// The save and load steps of all three programs: the files they write and
// read byte for byte, their screens and listings, the name field, the
// failure outcomes through the steps, and the guards against bad names, the
// test file, a half-written save and a half-read load.
#include "core/label_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/disk_failures.h"
#include "core/label_file_format.h"
#include "platform/failure_numbers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/step_session.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::ScratchMount;
using testing::StepSession;
using Op = FaultInjectingStore::Op;

using testing::bytesOf;
using testing::put;

// Texts that a careless reader or writer would spoil.
const std::vector<std::string> TrickyTexts = {"  LEADING BLANKS",     "COMMA, AND \"QUOTES\"",
                                              "\x80\x81\xe1\xfe\xff", "",
                                              "'SINGLE' ;:",          "~X:S=LOAD100/"};

// Cycles through the six TrickyTexts in record order, so record 6 gets text 0 again and a profile
// with 15 records ends on text 2. Because neighbouring fields differ, a save or load that swaps
// two records next to each other shows up.
void fillDesign(Session& s) {
  for (std::size_t i = 0; i < s.profile.records.size(); ++i)
    fieldOf(s.design, s.profile.records[i]) = TrickyTexts[i % TrickyTexts.size()];
}

// Builds the expected file straight from the design: the records in the order of the profile, each
// closed by CR LF, with no quoting or escaping. A text with commas or quotes must therefore reach
// the disk unchanged.
std::string fileOf(const Session& s) {
  std::string bytes;
  for (DesignField f : s.profile.records) bytes += fieldOf(s.design, f) + "\r\n";
  return bytes;
}

// The result is empty when the keys run out while the step still waits for input, as after an
// empty key string. Tests that expect the step to finish dereference it, so their keys must be
// enough to end it.
std::optional<Next> save(StepSession& t, std::string_view keys) {
  return t.run(keys, saveLabelFile);
}
std::optional<Next> load(StepSession& t, std::string_view keys) {
  return t.run(keys, loadLabelFile);
}

TEST(LabelFiles, EachFileTypeGoesToDiskAndBackByteForByte) {
  struct Case {
    const ProgramProfile& kind;
    const char* file;
    std::size_t records;
  };
  // The profiles are held by reference, which lets the last check of the loop recognise STRIPC by
  // comparing addresses. A copied profile would break that comparison.
  for (const Case& c : {Case{stripaProfile(), "RT.LB1", 15}, Case{stripbProfile(), "RT.LB2", 16},
                        Case{stripcProfile(), "RT.LB3", 10}}) {
    SCOPED_TRACE(c.file);
    StepSession t(c.kind);
    fillDesign(t.s);
    const LabelDesign saved = t.s.design;
    ASSERT_EQ(save(t, "rt{Enter}")->step, Step::MenuBar);
    // The session keeps the name as typed, while the file on disk is RT in capitals. The load
    // below types Rt and must still find it.
    EXPECT_EQ(t.s.labelFileName, "rt");
    ASSERT_TRUE(fs::exists(t.t.labelsDir() / c.file));
    EXPECT_EQ(bytesOf(t.t.labelsDir() / c.file), fileOf(t.s));
    EXPECT_EQ(t.s.profile.records.size(), c.records);

    // Blanks the design and forgets the name, so the checks after the load cannot pass on values
    // left over from the save.
    t.s.design = LabelDesign(designLineCount(t.s.profile));
    t.s.labelFileName.clear();
    ASSERT_EQ(load(t, "Rt{Enter}")->step, Step::OpenLabelScreen);
    EXPECT_EQ(t.s.design.lines, saved.lines);
    EXPECT_EQ(t.s.design.lastLine, saved.lastLine);
    EXPECT_EQ(t.s.design.reservedText, saved.reservedText);
    EXPECT_EQ(t.s.design.heightCode, saved.heightCode);
    EXPECT_EQ(t.s.design.widthCode, saved.widthCode);
    // STRIPC clears the screen before its label screen; the others keep the load screen.
    EXPECT_EQ(t.text(2, 5, 4), &c.kind == &stripcProfile() ? "    " : "DATA");
  }
}

TEST(LabelFiles, SavingBeforeAnyDesignWritesEmptyLines) {
  StepSession t(stripbProfile());
  ASSERT_EQ(save(t, "NEW{Enter}")->step, Step::MenuBar);
  std::string expected;
  // STRIPB has 16 records, so a blank design gives 16 bare CR LF pairs, 32 bytes, and not an empty
  // file. A load needs that full count of lines, or it fails with input past end.
  for (int i = 0; i < 16; ++i) expected += "\r\n";
  EXPECT_EQ(bytesOf(t.t.labelsDir() / "NEW.LB2"), expected);
}

TEST(LabelFiles, FromTheMenuBarASaveAndALoadMeetInTheSameFile) {
  ProgramRun run;
  run.run("{Right}{Right}{Enter}KEEP{Enter}");
  ASSERT_TRUE(fs::exists(run.t.labelsDir() / "KEEP.LB1"));
  // Replaces the saved file by one with mixed line ends: one CR LF line, eleven bare LF lines,
  // then RES, 3 and 38, where 38 has no line end. That makes 1 + 11 + 3 = 15 records, so the load
  // must accept LF alone and an unterminated last record.
  put(run.t.labelsDir() / "KEEP.LB1", "LINE ONE\r\n" + std::string(11, '\n') + "RES\n3\n38");

  // A second run with its own directory starts with a fresh session, so the texts checked below
  // can have come only from the copied file.
  ProgramRun again;
  fs::copy_file(run.t.labelsDir() / "KEEP.LB1", again.t.labelsDir() / "KEEP.LB1");
  again.run("{Right}{Enter}keep{Enter}");
  EXPECT_EQ(again.session->design.lines[0], "LINE ONE");
  EXPECT_EQ(again.session->design.reservedText, "RES");
  EXPECT_EQ(again.session->design.heightCode, "3");
  EXPECT_EQ(again.session->design.widthCode, "38");
}

TEST(SaveStep, ScreenPromptPathLineListingAndStandBy) {
  StepSession t;
  put(t.t.labelsDir() / "OLD.LB1", "");
  put(t.t.labelsDir() / "OTHER.LB2", "");
  EXPECT_FALSE(save(t, ""));  // waiting in the name field
  EXPECT_EQ(t.t.commands.back(), "~X:S=SAVE100/");
  EXPECT_EQ(t.text(21, 10, 26), "NAME OF FILE TO BE SAVED ?");
  EXPECT_EQ(t.colours(21, 10), (Colours{0, 15}));
  EXPECT_EQ(t.text(2, 5, 22), "DATA PATH: C:\\LABELS\\ ");
  EXPECT_EQ(t.colours(2, 5), (Colours{14, 0}));
  // The test file of the data path check is always there; other types never are.
  EXPECT_EQ(t.text(3, 5, 24), "INTAL.LB1    OLD.LB1    ");
  EXPECT_EQ(t.colours(3, 5), (Colours{14, 0}));

  t.t.keyboard.type("ABC{Enter}");
  EXPECT_EQ(t.s.profile.screens.save, "~X:S=SAVE100/");
  ASSERT_EQ(saveLabelFile(t.s).step, Step::MenuBar);  // the step runs again from its start
  EXPECT_EQ(t.text(18, 30, 16), " PLEASE STAND BY");
  EXPECT_EQ(t.colours(18, 30), (Colours{14, 0}));
  EXPECT_EQ(t.text(22, 10, 38), "FILE BEING SAVED TO DISK FILE ABC.LB1 ");
  EXPECT_EQ(t.colours(22, 10), (Colours{0, 15}));
  // The message stands on row 22, so the cursor on row 23 shows that the output ended its line.
  EXPECT_EQ(t.t.screen.cursorRow(), 23);
  EXPECT_TRUE(fs::exists(t.t.labelsDir() / "ABC.LB1"));
}

TEST(LabelFiles, AnEmptyDataDirectoryIsTheDrivesRoot) {
  HandoverBlock b = TestPlatform::defaultBlock();
  b.slots[3] = "";
  StepSession t(stripaProfile(), b);
  EXPECT_FALSE(save(t, ""));
  EXPECT_EQ(t.text(2, 5, 16), "DATA PATH: C:\\  ");
  t.t.keyboard.type("ROOT{Enter}");
  saveLabelFile(t.s);
  // With no folder in the path the file must land directly in the root of the drive, matching the
  // path line shown above.
  EXPECT_TRUE(fs::exists(t.t.driveC() / "ROOT.LB1"));
  EXPECT_FALSE(load(t, ""));
  EXPECT_EQ(t.text(2, 5, 23), "DATA DRIVE\\PATH = C:\\  ");
}

TEST(SaveStep, NameEntries) {
  struct Case {
    const char* keys;
    int saveScreens;  // how often the step began
    std::vector<ToneEvent> tones;
    const char* written;  // nothing: no file but the test file
  };
  // A missing name, whether empty, blanks or End with nothing to recall, sounds one tone and
  // starts the step again, hence two save screens. A lone Q in either case and Esc leave without
  // writing, but QQ is an ordinary name.
  const Case cases[] = {
      {"{Enter}Q{Enter}", 2, {{37, 20}}, nullptr},
      {"   {Enter}q{Enter}", 2, {{37, 20}}, nullptr},
      {"{End}Q{Enter}", 2, {{37, 20}}, nullptr},
      {"{Esc}", 1, {}, nullptr},
      {"QQ{Enter}", 1, {}, "QQ.LB1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StepSession t;
    ASSERT_EQ(save(t, c.keys)->step, Step::MenuBar);
    EXPECT_EQ(std::count(t.t.commands.begin(), t.t.commands.end(), "~X:S=SAVE100/"), c.saveScreens);
    EXPECT_EQ(t.t.tone.log, c.tones);
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(t.t.labelsDir()))
      files.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    // The expected list is already in order, as INTAL sorts before QQ.
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{"INTAL.LB1"};
    if (c.written) expected.push_back(c.written);
    EXPECT_EQ(files, expected);
  }
}

TEST(SaveStep, ReplacesAnExistingFileWithoutAQuestion) {
  StepSession t;
  put(t.t.labelsDir() / "Abc.lb1", "OLD\r\n");
  t.s.design.lines[0] = "NEW";
  ASSERT_EQ(save(t, "ABC{Enter}")->step, Step::MenuBar);
  EXPECT_EQ(bytesOf(t.t.labelsDir() / "Abc.lb1"), fileOf(t.s));
  // An existing file is matched without regard to case and keeps its own spelling on disk. This
  // check needs a host file system that tells cases apart; elsewhere ABC.LB1 would be found as
  // Abc.lb1.
  EXPECT_FALSE(fs::exists(t.t.labelsDir() / "ABC.LB1"));
}

// Makes empty files numbered from F000 to count - 1. The zero padding keeps name order equal to
// number order, which the row sums of the listing tests depend on.
void makeFiles(const fs::path& dir, int count, std::string_view type) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    put(dir / (name + std::string(type)), "");
  }
}

TEST(SaveStep, ALongListingScrollsTheWholeScreen) {
  StepSession t;
  makeFiles(t.t.labelsDir(), 130, ".LB1");  // with INTAL 131 names: 27 rows from row 3
  EXPECT_FALSE(save(t, ""));
  // Five names fit on a row, so 131 names need 27 rows, and starting at row 3 they would end at
  // row 29. Scrolling by 29 - 25 = 4 rows puts INTAL, last in name order, on row 25.
  EXPECT_EQ(t.text(25, 5, 10), "INTAL.LB1 ");
  EXPECT_EQ(t.text(24, 5, 60), "F125.LB1     F126.LB1     F127.LB1     F128.LB1     F129.LB1");
  // Row 3 now holds what was written to row 7, the fifth listing row, which starts at name 4 * 5 =
  // 20. Likewise row 1 holds the third listing row and starts at F010.
  EXPECT_EQ(t.text(3, 5, 8), "F020.LB1");  // four rows went off the top
  EXPECT_EQ(t.text(1, 5, 8), "F010.LB1");
}

TEST(LoadStep, ScreenListingInItsBandAndStandBy) {
  StepSession t;
  makeFiles(t.t.labelsDir(), 100, ".LB1");  // with INTAL 101 names: 21 rows
  t.t.console.writeAt(19, 1, "ROW19");
  EXPECT_FALSE(load(t, ""));
  EXPECT_EQ(t.t.commands.front(), "~X:L=QLRY/");
  EXPECT_EQ(t.t.commands[1], "~X:S=LOAD100/");
  EXPECT_EQ(t.t.commands.back(), "~X:S=LOAD100,(3,73),(18,80),(3,73)/");
  EXPECT_EQ(t.text(2, 5, 29), "DATA DRIVE\\PATH = C:\\LABELS\\ ");
  // The band runs from row 3 to row 18 and holds 16 rows. The 21 rows of names scroll it by five,
  // so INTAL ends on row 18 and row 3 starts at name 5 * 5 = 25.
  EXPECT_EQ(t.text(18, 5, 10), "INTAL.LB1 ");
  EXPECT_EQ(t.text(3, 5, 8), "F025.LB1");  // five rows scrolled within the band
  for (int row = 19; row <= 25; ++row) {
    EXPECT_EQ(t.t.screen.rowText(row).find("F0"), std::string::npos) << row;
    EXPECT_EQ(t.t.screen.rowText(row).find("INTAL"), std::string::npos) << row;
  }
  // The band must be back to the whole screen by the time the name field waits, or later output
  // would go on scrolling inside rows 3 to 18.
  EXPECT_EQ(t.t.screen.bandTop(), 1);
  EXPECT_EQ(t.t.screen.bandBottom(), 25);

  // The listed files are empty and would fail with input past end, so F000 gets its 15 empty lines
  // before it is loaded.
  put(t.t.labelsDir() / "F000.LB1", std::string(15, '\n'));
  t.t.keyboard.type("F000{Enter}");
  ASSERT_EQ(loadLabelFile(t.s).step, Step::OpenLabelScreen);
  EXPECT_EQ(t.text(24, 30, 16), " PLEASE STAND BY");
  EXPECT_EQ(t.colours(24, 30), (Colours{15, 4}));
}

TEST(LoadStep, TheBandEndsAlsoWhenTheListingFails) {
  StepSession t;
  // The listing fails while the scroll band is set, so the step has to restore rows 1 to 25 on the
  // failure path as well.
  t.t.store.inject(Op::List, 1099);
  ASSERT_EQ(load(t, "")->step, Step::MenuBar);
  EXPECT_EQ(t.text(1, 1, 20), "ERROR  1099 IN LINE ");
  EXPECT_EQ(t.text(1, 21, 1), "3");
  EXPECT_EQ(t.t.screen.bandTop(), 1);
  EXPECT_EQ(t.t.screen.bandBottom(), 25);
  EXPECT_EQ(t.text(2, 5, 4), "    ");  // the catch-all cleared the whole screen
}

TEST(LoadStep, NameEntriesAndTheLastName) {
  StepSession t;
  put(t.t.labelsDir() / "ABC.LB1", "ONE\r\n" + std::string(14, '\n'));

  // No name yet: the tone and the whole step again.
  EXPECT_EQ(load(t, "{Enter}{End}{Esc}")->step, Step::MenuBar);
  EXPECT_EQ(t.t.tone.log, (std::vector<ToneEvent>{{37, 20}, {37, 20}}));
  // Enter and End each find no name to recall and restart the step, and Esc ends the third pass:
  // three load screens but two tones.
  EXPECT_EQ(std::count(t.t.commands.begin(), t.t.commands.end(), "~X:S=LOAD100/"), 3);
  EXPECT_EQ(t.s.design.lines[0], "");

  // A name typed once is taken again by an empty entry or End.
  EXPECT_EQ(load(t, "abc{Enter}")->step, Step::OpenLabelScreen);
  // Clearing the line first makes the check meaningful: ONE can return only if the recalled name
  // was really read from disk again.
  t.s.design.lines[0].clear();
  EXPECT_EQ(load(t, "{Enter}")->step, Step::OpenLabelScreen);
  EXPECT_EQ(t.s.design.lines[0], "ONE");
  t.s.design.lines[0].clear();
  EXPECT_EQ(load(t, "{End}")->step, Step::OpenLabelScreen);
  EXPECT_EQ(t.s.design.lines[0], "ONE");

  // After Q an empty entry leaves again; the screen is cleared.
  EXPECT_EQ(load(t, "Q{Enter}")->step, Step::MenuBar);
  t.t.console.writeAt(5, 1, "MARK");
  EXPECT_EQ(load(t, "{Enter}")->step, Step::MenuBar);
  EXPECT_EQ(t.text(2, 5, 4), "    ");
  // Q is stored as the last name like any other entry, which is why the empty entry recalled it
  // and left. The tone count stays at the two from the start, since a recalled name sounds none.
  EXPECT_EQ(t.s.labelFileName, "Q");
  EXPECT_EQ(t.t.tone.log.size(), 2u);
}

TEST(LoadStep, AfterASaveAnEmptyEntryLoadsTheSavedName) {
  StepSession t(stripcProfile());
  t.s.design.lastLine = "LAST";
  save(t, "MINE{Enter}");
  t.s.design.lastLine.clear();
  EXPECT_EQ(load(t, "{Enter}")->step, Step::OpenLabelScreen);
  EXPECT_EQ(t.s.design.lastLine, "LAST");
}

TEST(LoadStep, TestFileMissingFileAndOtherProgramsFiles) {
  StepSession t;
  put(t.t.labelsDir() / "OTHER.LB2", std::string(16, '\n'));
  t.s.design.lines[0] = "KEPT";
  // INTAL: input past end; OTHER: not found (only .LB1 is ever opened); Esc.
  EXPECT_EQ(load(t, "INTAL{Enter}OTHER{Enter}{Esc}")->step, Step::MenuBar);
  // Each failed load pauses for 2000 and asks again, so two failures leave two entries. The design
  // is untouched, but the last name typed stays in the session even after Esc.
  EXPECT_EQ(t.t.clock.pauses, (std::vector<std::int64_t>{2000, 2000}));
  EXPECT_EQ(t.s.design.lines[0], "KEPT");
  EXPECT_EQ(t.s.labelFileName, "OTHER");

  StepSession u;
  put(u.t.labelsDir() / "OTHER.LB2", "");
  EXPECT_FALSE(load(u, "NOPE{Enter}"));
  // The retry cleared the band, so look at the message through its own table.
  EXPECT_EQ(handleLoadFailure(u.s, 53, 8, u.s.labelFileName), FailureOutcome::RetryListing);
  // The message is on row 18, the last row of the listing band, which is why the next pass of the
  // load step wipes it.
  EXPECT_EQ(u.text(18, 20, 29), "C:NOPE FILE NOT FOUND ON DISK");
}

// How a failure of the file operations leads each step on: `keys` answer
// the step after the failure, `next` is where it ends, `keysLeft` shows
// whether it asked for another name.
struct OutcomeCase {
  Op op;
  int number;
  Step next;
  // The keys ABC, Enter, Q, Enter count as six. Six left means the step failed before the name
  // field, two that it ended after the first name, and none that it asked again and took the Q.
  std::size_t keysLeft;
  std::string line1;  // row 1 at the end (the load's catch-all)
  std::string row8;   // row 8 from column 15 (the save's catch-all)
};

TEST(SaveStep, FailuresLeadOnAsTheTableSays) {
  const OutcomeCase cases[] = {
      {Op::Write, 57, Step::MenuBar, 0, "", ""},  // asked again, then Q
      {Op::Write, 53, Step::MenuBar, 2, "", ""},  // ends
      {Op::Write, 25, Step::Print, 2, "", ""},    // the printer notice
      {Op::Write, 61, Step::MenuBar, 2, "", "ERROR  61 IN LINE 11"},
      {Op::List, 1099, Step::MenuBar, 6, "", "ERROR  1099 IN LINE 5"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.number);
    StepSession t;
    t.t.store.inject(c.op, c.number);
    EXPECT_EQ(save(t, "ABC{Enter}Q{Enter}")->step, c.next);
    EXPECT_EQ(t.t.keyboard.pending(), c.keysLeft);
    if (!c.row8.empty()) {
      EXPECT_EQ(t.text(8, 15, static_cast<int>(c.row8.size())), c.row8);
    }
    // Whatever the outcome, a failed save must not leave a file under the new name.
    EXPECT_FALSE(fs::exists(t.t.labelsDir() / "ABC.LB1"));
  }
}

TEST(SaveStep, AfterAMessageRowTheMessageStaysWhileANewNameIsAsked) {
  StepSession t;
  t.t.store.inject(Op::Write, 76);
  EXPECT_FALSE(save(t, "ABC{Enter}"));
  // Unlike the load step, the save step leaves row 18 alone when it asks again, so the message can
  // still be read beside the path line and the listing.
  EXPECT_EQ(t.text(18, 20, 16), " PATH NOT FOUND ");
  EXPECT_EQ(t.text(2, 5, 10), "DATA PATH:");
  EXPECT_EQ(t.text(3, 5, 9), "INTAL.LB1");
  EXPECT_EQ(t.s.labelFileName, "ABC");
}

TEST(LoadStep, FailuresLeadOnAsTheTableSays) {
  const OutcomeCase cases[] = {
      {Op::Read, 57, Step::MenuBar, 0, "", ""},
      {Op::Read, 1099, Step::MenuBar, 2, "ERROR  1099 IN LINE 9", ""},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.number);
    StepSession t;
    // The file is complete with 15 empty lines, so without the injected failure the load would
    // succeed and the outcome would differ.
    put(t.t.labelsDir() / "ABC.LB1", std::string(15, '\n'));
    t.t.store.inject(c.op, c.number);
    EXPECT_EQ(load(t, "ABC{Enter}Q{Enter}")->step, c.next);
    EXPECT_EQ(t.t.keyboard.pending(), c.keysLeft);
    if (!c.line1.empty()) {
      EXPECT_EQ(t.text(1, 1, static_cast<int>(c.line1.size())), c.line1);
    }
  }
}

TEST(LoadStep, AfterAMessageRowTheRetryClearsTheBand) {
  StepSession t;
  t.t.store.inject(Op::Read, 57);
  EXPECT_FALSE(load(t, "ABC{Enter}"));
  EXPECT_EQ(t.text(18, 20, 21), std::string(21, ' '));
  EXPECT_EQ(t.text(3, 5, 9), "INTAL.LB1");
}

// Names a DOS file name cannot hold, or that would leave the data directory.
const char* const BadNames[] = {"\\EVIL", "A/B", "C:X", "A.B", "A*",  "A?",   "A B",
                                " ABC",   "CON", "prn", "Aux", "NUL", "COM1", "lpt9"};

TEST(LabelFiles, BadNamesAreRefusedAndNothingIsWrittenElsewhere) {
  for (const char* name : BadNames) {
    SCOPED_TRACE(name);
    StepSession t;
    EXPECT_FALSE(save(t, std::string(name) + "{Enter}"));
    EXPECT_EQ(t.text(18, 20, 14), " BAD FILE NAME");
    EXPECT_FALSE(load(t, std::string(name) + "{Enter}"));
    // One pause for the two refusals: the load waits because its retry wipes the message, while
    // the save leaves its message standing and does not wait.
    EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{2000});
    std::size_t entries = 0;
    // The count covers the whole root and not just the labels directory, so a name such as \EVIL
    // that escaped into another folder would be noticed. Directories add 0.
    for (auto& e : fs::recursive_directory_iterator(t.t.root())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1u);  // the test file alone
  }
  // These go straight to the check: a control character, no name at all, nine characters where DOS
  // allows eight, and the delete code.
  for (const char* name : {"A\x07", "", "ABCDEFGHI", "A\x7f"})
    EXPECT_FALSE(isUsableLabelName(name));
  // Codes above 127, small letters, hyphen and underscore are allowed. COM10 and LPT pass because
  // the reserved device names carry a single digit, so the check must compare the whole name and
  // not its beginning.
  for (const char* name : {"ABC", "qq", "\x90T\x82", "A-B_1", "COM10", "LPT"})
    EXPECT_TRUE(isUsableLabelName(name));
}

TEST(LabelFiles, TheTestFileCannotBeSavedOverInAnyCase) {
  for (const char* name : {"INTAL", "intal", "InTaL"}) {
    StepSession t;
    t.s.design.lines[0] = "MY LABEL";
    EXPECT_FALSE(save(t, std::string(name) + "{Enter}"));
    EXPECT_EQ(t.text(18, 20, 14), " BAD FILE NAME");
    // Even a blank design would write line ends, so a size of 0 proves that nothing was written to
    // the test file.
    EXPECT_EQ(fs::file_size(t.t.labelsDir() / "INTAL.LB1"), 0u);
  }
  // Loading it stays the input-past-end failure of a file without lines.
  StepSession t;
  t.s.design.lines[0] = "MY LABEL";
  EXPECT_FALSE(load(t, "intal{Enter}"));
  EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{2000});
  EXPECT_EQ(t.s.design.lines[0], "MY LABEL");
  std::vector<std::string> records;
  // Asking for intal.LB1 must give input past end and not file not found, which shows that the
  // read also matches names without regard to case.
  EXPECT_EQ(t.t.files.readRecords({'C', "LABELS"}, "intal.LB1", 15, records),
            failures::InputPastEnd);
}

TEST(LoadStep, AShortFileChangesNothingInTheDesign) {
  StepSession t;
  fillDesign(t.s);
  const std::string before = fileOf(t.s);
  // Three records where 15 are needed: the read ends early, and the three good lines must not
  // reach the design. Records have to be gathered in full before any field is changed.
  put(t.t.labelsDir() / "SHORT.LB1", "NEW 1\r\nNEW 2\r\nNEW 3\r\n");
  EXPECT_FALSE(load(t, "SHORT{Enter}"));
  EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{2000});  // 62: input past end
  EXPECT_EQ(fileOf(t.s), before);
}

TEST(SaveStep, ADiskThatFillsUpKeepsTheOldFileAndEndsInTheCatchAll) {
  if (!ScratchMount::available()) GTEST_SKIP() << "mounting is not allowed here";
  StepSession t;
  ScratchMount disk = ScratchMount::tmpfs(t.t.labelsDir(), 32 * 1024);
  ASSERT_TRUE(disk.ok());
  put(t.t.labelsDir() / "KEEP.LB1", "OLD\r\n");
  {
    std::ofstream fill(t.t.labelsDir() / "FILL", std::ios::binary);
    std::string block(4096, 'F');
    // Writes blocks of 4096 bytes until the disk refuses one. The flush pushes each block out at
    // once, so the loop ends when the disk is full and not when a buffer is.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  // Gives back 4096 bytes, so the save can begin writing but cannot finish: the reserved text
  // alone is 6000 bytes. The stream above is closed by then, as its block has ended.
  fs::resize_file(t.t.labelsDir() / "FILL", fs::file_size(t.t.labelsDir() / "FILL") - 4096);
  for (std::string& line : t.s.design.lines) line = std::string(250, 'W');
  t.s.design.reservedText = std::string(6000, 'R');  // more than the page left

  EXPECT_EQ(save(t, "KEEP{Enter}")->step, Step::MenuBar);
  EXPECT_EQ(t.text(8, 15, 20), "ERROR  61 IN LINE 11");
  EXPECT_EQ(t.t.clock.pauses, std::vector<std::int64_t>{3000});
  // The old content must survive a failed replacement, so the new records may not be written over
  // KEEP.LB1 before they are known to fit.
  EXPECT_EQ(bytesOf(t.t.labelsDir() / "KEEP.LB1"), "OLD\r\n");
  auto entries = std::distance(fs::directory_iterator(t.t.labelsDir()), fs::directory_iterator());
  // A fourth entry would be a half-written file left behind by the failed save.
  EXPECT_EQ(entries, 3);  // FILL, INTAL.LB1, KEEP.LB1
}

}  // namespace
}  // namespace quillory
