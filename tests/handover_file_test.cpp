// The hand-over file: slots, escapes, mounts, devices, the menu line, and
// every malformed line with its line number.
#include "platform/handover_file.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(HandoverFile, ReadsSlotsMountsDevicesAndMenu) {
  auto f = parseHandoverFile(
      "# comment\n"
      "\n"
      "0=C\n"
      "1= \n"
      "3=JOBS\\\\OLD\n"
      "8=\\x1B(s3B\\x00\\x0d\\x0a\n"
      "9=a=b\n"
      "mount c=/tmp/c drive\n"
      "device LPT1:=|lp -d X -o raw\n"
      "menu=/usr/bin/label\n",
      "h");
  EXPECT_EQ(f.block.dataDrive(), "C");
  EXPECT_EQ(f.block.menuMark(), " ");
  EXPECT_EQ(f.block.dataDir(), "JOBS\\OLD");
  EXPECT_EQ(f.block.printerLastLineCode(), std::string("\x1B(s3B\0\r\n", 8));
  EXPECT_EQ(f.block.printerBoundaryCode(), "a=b");
  EXPECT_EQ(f.block.slot(2), "");
  EXPECT_EQ(f.mountOf('C'), "/tmp/c drive");
  EXPECT_EQ(f.mountOf('c'), "/tmp/c drive");
  EXPECT_FALSE(f.mountOf('D'));
  EXPECT_EQ(f.deviceTarget("lpt1"), "|lp -d X -o raw");
  EXPECT_EQ(f.deviceTarget("LPT1:"), "|lp -d X -o raw");
  EXPECT_FALSE(f.deviceTarget("LPT2"));
  EXPECT_EQ(f.menu, "/usr/bin/label");
}

TEST(HandoverFile, NothingIsTrimmed) {
  auto f = parseHandoverFile("7= PRINTER 1 \n15=:\r\n", "h");
  EXPECT_EQ(f.block.printerCaption(), " PRINTER 1 ");
  EXPECT_EQ(f.block.portSuffix(), ":\r");
}

TEST(HandoverFile, MalformedLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    int line;
  };
  for (auto c : {Case{"0=C\nhello\n", 2}, Case{"16=x\n", 1}, Case{"123=x\n", 1}, Case{"\n\n1=\\q\n", 3},
                 Case{"1=\\x4\n", 1}, Case{"1=\\xZZ\n", 1}, Case{"1=abc\\\n", 1}, Case{"mount C=relative/dir\n", 1},
                 Case{"mount CD=/x\n", 1}, Case{"mount 1=/x\n", 1}, Case{"device =x\n", 1},
                 Case{"printer=x\n", 1}, Case{"=x\n", 1}, Case{"menu=\n", 1}}) {
    try {
      parseHandoverFile(c.text, "hand.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HandoverError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_EQ(std::string(e.what()).rfind("hand.txt:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(HandoverFile, UnreadableFileIsAnError) {
  EXPECT_THROW(readHandoverFile("/nonexistent/handover"), HandoverError);
}

TEST(HandoverFile, DefaultFileParses) {
  auto f = parseHandoverFile(defaultHandoverText("/home/u/.local/share"), "default");
  EXPECT_EQ(f.block.dataDrive(), "C");
  EXPECT_EQ(f.block.menuMark(), "1");
  EXPECT_EQ(f.block.dataDir(), "LABELS");
  EXPECT_EQ(f.block.printerPort(), "LPT1");
  EXPECT_EQ(f.block.printerCaption(), "PRINTER 1");
  EXPECT_EQ(f.block.portSuffix(), ":");
  EXPECT_EQ(f.mountOf('C'), "/home/u/.local/share/quillory/C");
  EXPECT_EQ(f.deviceTarget("LPT1:"), "/home/u/.local/share/quillory/PRINTER.PRN");
}

}  // namespace
}  // namespace quillory
