// The field editor: both copies, as tables of key sequences against how the
// edit ends, the text it gives, what the field shows and the tones.
#include "core/field_editor.h"

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace quillory::testing {
namespace {

struct EditCase {
  const char* keys;
  FieldEnd end;
  const char* text;   // the result text (Entered only)
  const char* shows;  // the field's cells afterwards (6 wide, showing "OLD" at first)
  int tones;
};

constexpr FieldEnd E = FieldEnd::Entered;

// Runs one edit of a 6-wide field at row 5, column 20 that shows "OLD".
struct EditRun {
  explicit EditRun(const char* keys) {
    t.console.setColours(pens::WhiteOnBlack);
    t.console.writeAt(5, 20, "OLD");
    t.keyboard.type(keys);
  }
  TestPlatform t{sourceLibraryDir()};
  Platform p = t.platform();
  std::string shows() const { return t.screen.text(5, 20, 6); }
};

TEST(FieldEditor, EditingRulesOfBothCopies) {
  const EditCase cases[] = {
      {"{Enter}", E, "", "OLD   ", 0},
      {"AB{Enter}", E, "AB", "AB....", 0},
      {".{Enter}", E, "", "OLD   ", 1},
      {"A.{Enter}", E, "A.", "A.....", 0},
      {"{BS}{Enter}", E, "", "OLD   ", 1},
      {"AB{BS}C{Enter}", E, "AC", "AC....", 0},
      {"ABC{BS}{BS}{BS}{Enter}", E, "", "......", 0},
      {"ABC{BS}{BS}{BS}.X{Enter}", E, "X", "X.....", 1},
      {"AB  {Enter}", E, "AB", "AB  ..", 0},
      {"  AB{Enter}", E, "  AB", "  AB..", 0},
      {"   {Enter}", E, "", "   ...", 0},
      {"ABCDEFG{Enter}", E, "ABCDEF", "ABCDEF", 1},
      {"ABCDEFG{BS}X{Enter}", E, "ABCDEX", "ABCDEX", 1},
      {"{Tab}{c:1}{c:10}{c:0}A{Enter}", E, "A", "A.....", 4},
      {"{c:127}{c:128}{c:255}{Enter}", E, "\x7F\x80\xFF", "\x7F\x80\xFF...", 0},
      {"{F1}{Up}{Down}{Left}{Right}{PgUp}A{Enter}", E, "A", "A.....", 6},
      // Keys with Ctrl or Alt are keys of their own, never the command key
      // without them: Ctrl-End leaves the field and the text as they are.
      {"{CtrlEnd}{CtrlHome}{CtrlIns}{CtrlDel}{ShiftTab}{F11}{Enter}", E, "", "OLD   ", 6},
      {"{AltA}{AltQ}{AltZ}{Alt1}{Alt0}{Enter}", E, "", "OLD   ", 5},
      {"AB{CtrlEnd}{CtrlDel}{AltX}{Alt0}{CtrlLeft}C{Enter}", E, "ABC", "ABC...", 5},
      // Esc hands back what was typed: entry keeps the line a user leaves.
      {"XY {Esc}", FieldEnd::MenuKey, "XY", "XY ...", 0},
  };
  for (auto& c : cases) {
    for (bool prompt : {false, true}) {
      EditRun r(c.keys);
      FieldResult res = prompt ? editPromptField(r.p.console, r.p.keyboard, Field{5, 20, 6})
                               : editLineField(r.p.console, r.p.keyboard, Field{5, 20, 6});
      EXPECT_EQ(res.end, c.end) << c.keys;
      EXPECT_EQ(res.text, c.text) << c.keys;
      EXPECT_EQ(r.shows(), c.shows) << c.keys;
      EXPECT_EQ(static_cast<int>(r.t.tone.log.size()), c.tones) << c.keys;
      for (auto& tone : r.t.tone.log) EXPECT_EQ(tone, (ToneEvent{37, 10}));
      EXPECT_EQ(r.t.screen.cell(5, 21).colours, (Colours{15, 0}));
    }
  }
}

TEST(FieldEditor, CommandKeysOfTheLineField) {
  struct Case {
    const char* keys;
    FieldEnd end;
    const char* shows;
    const char* text;  // Ins, like Enter and Esc, hands back what was typed
  };
  for (auto c : {Case{"AB{AltH}", FieldEnd::HelpKey, "......", ""},
                 Case{"{Home}", FieldEnd::RestartLineKey, "......", ""},
                 Case{"XYZ{Ins}", FieldEnd::ReviewKey, "XYZ...", "XYZ"},
                 Case{"{Del}", FieldEnd::EraseAndRestartKey, "OLD   ", ""},
                 Case{"A{End}", FieldEnd::EraseAndMenuKey, "A.....", ""}}) {
    EditRun r(c.keys);
    FieldResult res = editLineField(r.p.console, r.p.keyboard, Field{5, 20, 6});
    EXPECT_EQ(res.end, c.end) << c.keys;
    EXPECT_EQ(res.text, c.text) << c.keys;
    EXPECT_EQ(r.shows(), c.shows) << c.keys;
    EXPECT_TRUE(r.t.tone.log.empty()) << c.keys;
  }
}

TEST(FieldEditor, PromptFieldRejectsTheEntryKeysAndEndsOnEnd) {
  EditRun r("{AltH}{Home}{Ins}{Del}AB{End}");
  FieldResult res = editPromptField(r.p.console, r.p.keyboard, Field{5, 20, 6});
  EXPECT_EQ(res.end, FieldEnd::EndKey);
  EXPECT_EQ(res.text, "");
  EXPECT_EQ(r.t.tone.log.size(), 4u);
  EXPECT_EQ(r.shows(), "AB....");
}

TEST(FieldEditor, CursorFollowsThePositionAndKeysTypedAheadAreTakenInOrder) {
  EditRun r("ABCDEF");
  r.t.keyboard.type("{BS}{Enter}rest");
  FieldResult res = editLineField(r.p.console, r.p.keyboard, Field{5, 20, 6});
  EXPECT_EQ(res.text, "ABCDE");
  EXPECT_TRUE(r.t.screen.cursorVisible());
  EXPECT_EQ(r.t.keyboard.pending(), 4u);
  EditRun full("ABCD");
  full.t.keyboard.type("");
  try {
    editLineField(full.p.console, full.p.keyboard, Field{5, 20, 4});
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(full.t.screen.cursorCol(), 24) << "a full field leaves the cursor just after it";
}

// Pasted text is typed, each line break in it as Enter; nothing in a paste
// is a command, and what the field refuses of one paste gets one tone. Keys
// refused that were typed together (one read) get one tone too.
TEST(FieldEditor, PastesAndKeysTypedTogetherAreRefusedWithOneTone) {
  const std::string longPaste = "{paste}" + std::string(2000, 'W') + "{/paste}{Esc}";
  const EditCase cases[] = {
      {"{paste}AB{/paste}{Enter}", E, "AB", "AB....", 0},
      {"{paste}AB{Enter}CD{/paste}", E, "AB", "AB....", 0},
      {"{paste}ABCDEFGHIJ{/paste}{Enter}", E, "ABCDEF", "ABCDEF", 1},
      {"{paste}.A.{/paste}{Enter}", E, "A.", "A.....", 1},
      {"{paste}A{Esc}{BS}{Home}{End}{AltH}{Ins}{Del}{F1}{c:0}{c:1}B{/paste}{Enter}", E, "AB",
       "AB....", 1},
      {"{paste}ABCDEFG{/paste}{paste}H{/paste}{BS}X{Enter}", E, "ABCDEX", "ABCDEX", 2},
      // The Esc queued behind a long paste acts at once, after one tone.
      {longPaste.c_str(), FieldEnd::MenuKey, "WWWWWW", "WWWWWW", 1},
      {"{read}{F1}{c:0}{Up}A{AltX}B{/read}{Enter}", E, "AB", "AB....", 1},
      {"{read}ABCDEFGH{/read}{read}IJ{Enter}{/read}", E, "ABCDEF", "ABCDEF", 2},
      {"{F1}{read}{F2}{/read}{Enter}", E, "", "OLD   ", 2},
  };
  for (auto& c : cases) {
    for (bool prompt : {false, true}) {
      EditRun r(c.keys);
      FieldResult res = prompt ? editPromptField(r.p.console, r.p.keyboard, Field{5, 20, 6})
                               : editLineField(r.p.console, r.p.keyboard, Field{5, 20, 6});
      const std::string what = std::string(c.keys).substr(0, 80);
      EXPECT_EQ(res.end, c.end) << what;
      EXPECT_EQ(res.text, c.text) << what;
      EXPECT_EQ(r.shows(), c.shows) << what;
      EXPECT_EQ(static_cast<int>(r.t.tone.log.size()), c.tones) << what;
      for (auto& tone : r.t.tone.log) EXPECT_EQ(tone, (ToneEvent{37, 10}));
    }
  }
}

// A question takes keys typed at the keyboard only: the keys of a paste
// that come while it waits are dropped, with one reject tone a paste.
TEST(FieldEditor, APasteNeverAnswersAQuestion) {
  TestPlatform t{sourceLibraryDir()};
  t.keyboard.type("{paste}N{Enter}Y{/paste}{paste}n{/paste}y{paste}Y{/paste}");
  EXPECT_EQ(t.keyboard.waitKey(), Key::character('y'));
  EXPECT_EQ(t.tone.log, (std::vector<ToneEvent>{{37, 10}, {37, 10}}));
  EXPECT_EQ(t.keyboard.takeKey(), std::nullopt) << "a look finds no typed key";
  EXPECT_EQ(t.tone.log.size(), 3u);
  EXPECT_EQ(t.keyboard.pending(), 0u);
}

// A 3-line address pasted into a 2-line label: the lines take the first
// two lines of it, and the third, coming to the review box, answers
// nothing ("N" of "NY", nor a "Y").
TEST(FieldEditor, APasteLongerThanTheLabelLeavesTheReviewToTheUser) {
  LabelDesign d(12);
  d.heightCode = "2";
  d.widthCode = "23";
  for (const char* third : {"NY 10001", "YONKERS"}) {
    ProgramRun r;
    r.runFrom(Next::to(Step::OpenLabelScreen), d,
              std::string("{paste}1 MAIN ST{Enter}NEW YORK{Enter}") + third + "{/paste}");
    EXPECT_TRUE(r.scriptEnded) << third << ": the review still waits";
    EXPECT_EQ(r.line(1), "1 MAIN ST") << third;
    EXPECT_EQ(r.line(2), "NEW YORK") << third;
    EXPECT_EQ(r.t.tone.log, (std::vector<ToneEvent>{{37, 10}})) << third;
    EXPECT_EQ(r.t.printer.delivered(), 0u) << third;
  }
}

}  // namespace
}  // namespace quillory::testing
