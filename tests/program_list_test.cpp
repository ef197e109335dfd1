// The list of programs as the code sees it: one entry for each profile, in
// the same order, and the help texts that name the programs, which read the
// list and still say word for word what they said when they named three
// programs by hand; and the paragraph filling those texts go through.
#include "programs/program_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/label_menu.h"
#include "platform/help_text.h"
#include "programs/program_registry.h"
#include "qlry_print/arguments.h"

namespace quillory {
namespace {

TEST(ProgramList, EachEntryIsItsProfileInTheSameOrder) {
  // The loop uses one index for both lists, so the sizes must match before it starts; a shorter
  // profile list would be read past its end.
  ASSERT_EQ(programList().size(), labelPrograms().size());
  for (std::size_t i = 0; i < programList().size(); ++i) {
    const ProgramEntry& entry = *programList()[i];
    const ProgramProfile& profile = *labelPrograms()[i];
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(profile.name, entry.name);
    EXPECT_EQ(profile.fileType, entry.fileType);
    // Compares addresses, not contents: two profiles sharing a file type would fail here, since
    // the lookup can return only one of them.
    EXPECT_EQ(programForFileType(entry.fileType), &profile);
    EXPECT_EQ(programEntryNamed(entry.folder), &entry) << "found in any case";
    // The Nth program's file screens are LOADN00 and SAVEN00.
    const std::string number = std::to_string((i + 1) * 100);
    // A program's place in the list fixes its screen files: the first entry (i = 0) expects
    // SAVE100 and LOAD100, the second SAVE200 and LOAD200. Reordering the list therefore breaks
    // these lines.
    EXPECT_EQ(profile.screens.save, "~X:S=SAVE" + number + "/");
    EXPECT_EQ(profile.screens.load, "~X:S=LOAD" + number + "/");
  }
  EXPECT_EQ(programEntryNamed("STRIPD"), nullptr);
}

TEST(ProgramList, TheMenuProgramsHelpNamesTheProgramsAsBefore) {
  // The tail is joined before filling, so list and sentence wrap as one paragraph. The first line
  // is 69 characters; (5" alone would still fit at 73, as the second line reaches 74, but the
  // parenthesis moves down whole, with the semicolon that the tail adds to it.
  EXPECT_EQ(fillParagraph(menuChoicesText() +
                          "; Q or Esc quits. The label program gets HANDOVER_FILE and starts "
                          "this menu again when the user leaves it."),
            "1 STRIPA (labels 2 1/2\" to 5\" wide), 2 STRIPB (2 3/4\" long), 3 STRIPC\n"
            "(5\" wide); Q or Esc quits. The label program gets HANDOVER_FILE and starts\n"
            "this menu again when the user leaves it.\n");
}

TEST(ProgramList, QlryPrintsHelpNamesTheProgramsAsBefore) {
  const std::string help = qprint::helpText();
  // Each paragraph is searched with its line breaks and the newlines around it, so a change of
  // wrapping fails as surely as a change of words. Help text outside these passages may change
  // freely.
  for (const char* paragraph :
       {"\nPrint a stored label without a terminal, with the bytes its label program\n"
        "(STRIPA, STRIPB or STRIPC) would send for the same label and copies.\n\n",
        "\nLABEL is a label file name in the data directory of the hand-over file\n"
        "(ACME, acme.lb1), matched ignoring case, or a path with a \"/\" to a .LB1,\n"
        ".LB2 or .LB3 file; the file type chooses the program\n"
        "(LB1 STRIPA, LB2 STRIPB, LB3 STRIPC).\n\n  -H, --handover=FILE "})
    EXPECT_NE(help.find(paragraph), std::string::npos) << paragraph;
}

TEST(ProgramList, EachProgramsHelpEndsWithItsManualPage) {
  struct Case {
    const char* name;
    const char* manual;
  };
  // STRIPA's page also covers the hand-over file, drives and printer targets, so its text names
  // one page while the other two name their own and then STRIPA's.
  for (auto c : {Case{"STRIPA",
                      "Full documentation, with the hand-over file, drives and printer targets:\n"
                      "man stripa\n"},
                 Case{"STRIPB",
                      "Full documentation: man stripb; the hand-over file, drives and printer\n"
                      "targets: man stripa\n"},
                 Case{"STRIPC",
                      "Full documentation: man stripc; the hand-over file, drives and printer\n"
                      "targets: man stripa\n"}}) {
    const ProgramEntry* p = programEntryNamed(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(manualText(*p), c.manual);
  }
}

TEST(HelpText, FillsWordsIntoLinesAndKeepsParenthesesTogether) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* first;
    const char* indent;
    const char* filled;
  };
  // A width is a limit that a line may reach: "- aa bb" is exactly 7 with its prefix. A piece that
  // is wider stands alone and is never cut, as "(b (c) d)," is 10 in a width of 9. Nested
  // parentheses end at the outermost one, and an unclosed one holds all the text after it.
  for (auto c : {
           // Empty text gives no line at all, not even a newline.
           Case{"", 10, "", "", ""},
           Case{"one two three", 9, "", "", "one two\nthree\n"},
           Case{"one  two", 20, "", "", "one two\n"},
           Case{"a (b c d) e", 6, "", "", "a\n(b c d)\ne\n"},
           Case{"a (b (c) d), e", 9, "", "", "a\n(b (c) d),\ne\n"},
           Case{"(unclosed a b", 5, "", "", "(unclosed a b\n"},
           Case{"longerthanaline x", 5, "", "", "longerthanaline\nx\n"},
           Case{"aa bb cc", 7, "- ", "  ", "- aa bb\n  cc\n"},
       }) {
    EXPECT_EQ(fillParagraph(c.text, c.width, c.first, c.indent), c.filled) << c.text;
  }
}

TEST(HelpText, ListsItemsAsASentence) {
  using V = std::vector<std::string>;
  // Only the last separator is " or ", with no comma before it; an empty list gives an empty
  // string.
  EXPECT_EQ(oneOf(V{}), "");
  EXPECT_EQ(oneOf(V{"A"}), "A");
  EXPECT_EQ(oneOf(V{"A", "B"}), "A or B");
  EXPECT_EQ(oneOf(V{"A", "B", "C", "D"}), "A, B, C or D");
}

}  // namespace
}  // namespace quillory
