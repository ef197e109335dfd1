// The hand-over file: slots, escapes, line ends, mounts, devices, the menu
// line, every malformed line with its line number, files that cannot be
// read, the default file; and the texts the HandoverBlock gives the screens.
#include "platform/handover_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace quillory {
namespace {

// The C++ literals halve each doubled backslash first, so the parser sees 3=JOBS\\OLD and its own
// escape then gives JOBS\OLD. The value begins after the first equals sign, so 9=a=b gives a=b.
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
      "pages lpt1=pdf\n"
      "pages LPT2=raw\n"
      "menu=/usr/bin/label\n",
      "h");
  EXPECT_EQ(f.block.dataDrive(), "C");
  EXPECT_EQ(f.block.menuMark(), " ");
  EXPECT_EQ(f.block.dataDir(), "JOBS\\OLD");
  // The length is spelled out because the value holds a NUL: ESC ( s 3 B is five bytes, then NUL,
  // CR and LF make eight. Without it the expected string would end after B.
  EXPECT_EQ(f.block.printerLastLineCode(), std::string("\x1B(s3B\0\r\n", 8));
  EXPECT_EQ(f.block.printerBoundaryCode(), "a=b");
  // No line sets slot 2, and an unset slot reads as empty text, not as an error.
  EXPECT_EQ(f.block.slot(2), "");
  EXPECT_EQ(f.mountOf('C'), "/tmp/c drive");
  EXPECT_EQ(f.mountOf('c'), "/tmp/c drive");
  EXPECT_FALSE(f.mountOf('D'));
  EXPECT_EQ(f.deviceTarget("lpt1"), "|lp -d X -o raw");
  EXPECT_EQ(f.deviceTarget("LPT1:"), "|lp -d X -o raw");
  // The pages line for LPT2 sets only its kind, so the name still has no target.
  EXPECT_FALSE(f.deviceTarget("LPT2"));
  // A pages line belongs to the name, as a device line does.
  EXPECT_EQ(f.printerKind("LPT1:"), PrinterKind::Pages);
  EXPECT_EQ(f.printerKind("LPT2"), PrinterKind::Raw);
  // COM1 has no pages line, so this is the default kind; LPT2 above was given raw outright.
  EXPECT_EQ(f.printerKind("COM1"), PrinterKind::Raw);
  EXPECT_EQ(f.menu, "/usr/bin/label");
}

TEST(HandoverFile, NothingIsTrimmed) {
  // The last line ends in CR CR LF. Only the CR next to the LF belongs to the line end, so slot 15
  // keeps the colon and one CR.
  auto f = parseHandoverFile("7= PRINTER 1 \n8=\rA\rB\n15=:\x0D\r\n", "h");
  EXPECT_EQ(f.block.printerCaption(), " PRINTER 1 ");
  EXPECT_EQ(f.block.printerLastLineCode(), "\rA\rB");
  EXPECT_EQ(f.block.portSuffix(), ":\r");
}

// A file written with CR LF line ends reads as the same file with LF ends.
TEST(HandoverFile, CrLfEndsALine) {
  // The empty second line matters: with CR LF ends it holds a lone CR, which must still count as
  // blank and not as a malformed line.
  const std::string lf =
      "# set-up\n\n0=C\n3=LABELS\nmount C=/srv/c\ndevice LPT1=|lp -o raw\nmenu=/bin/label\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  auto a = parseHandoverFile(lf, "lf"), b = parseHandoverFile(crlf, "crlf");
  EXPECT_EQ(b.block.slots, a.block.slots);
  EXPECT_EQ(b.mounts, a.mounts);
  EXPECT_EQ(b.devices, a.devices);
  EXPECT_EQ(b.menu, "/bin/label");
  // A CR without its LF at the very end stays part of the value.
  EXPECT_EQ(parseHandoverFile("7=X\r", "h").block.printerCaption(), "X\r");
}

TEST(HandoverFile, MalformedLinesNameTheFileAndLine) {
  struct Case {
    const char* text;
    int line;
  };
  // Lines count from 1 and blank ones count too, so the bad escape after two empty lines is
  // reported at 3. Slot 15 is accepted elsewhere, 16 is not. The kind in a pages line is
  // case-sensitive, though the device name is not.
  for (auto c :
       {Case{"0=C\nhello\n", 2}, Case{"16=x\n", 1}, Case{"123=x\n", 1}, Case{"\n\n1=\\q\n", 3},
        Case{"1=\\x4\n", 1}, Case{"1=\\xZZ\n", 1}, Case{"1=abc\\\n", 1},
        Case{"mount C=relative/dir\n", 1}, Case{"mount CD=/x\n", 1}, Case{"mount 1=/x\n", 1},
        Case{"device =x\n", 1}, Case{"printer=x\n", 1}, Case{"=x\n", 1}, Case{"menu=\n", 1},
        Case{"pages LPT1=PDF\n", 1}, Case{"pages LPT1=\n", 1}, Case{"pages =pdf\n", 1}}) {
    try {
      parseHandoverFile(c.text, "hand.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HandoverError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means the message begins with the file, the line and a colon.
      EXPECT_EQ(std::string(e.what()).rfind("hand.txt:" + std::to_string(c.line) + ": ", 0), 0u)
          << e.what();
    }
  }
}

TEST(HandoverFile, AFileThatCannotBeReadIsAnError) {
  namespace fs = std::filesystem;
  // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer.
  std::string tmpl = (fs::temp_directory_path() / "quillory-handover-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  const fs::path locked = dir / "locked";
  std::ofstream(locked) << "1=1\n";
  fs::permissions(locked, fs::perms::none);
  const fs::path huge = dir / "huge";
  // One byte over the limit, and all of it a single comment line, so nothing but the size can make
  // the read fail.
  std::ofstream(huge) << std::string(MaxHandoverFileSize + 1, '#');

  std::vector<std::string> paths = {(dir / "missing").string(), dir.string(), huge.string()};
  // Root reads whatever the permissions say.
  if (geteuid() != 0) paths.push_back(locked.string());
  for (const std::string& path : paths) {
    try {
      readHandoverFile(path);
      ADD_FAILURE() << "read: " << path;
    } catch (const HandoverError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot read the hand-over file", 0), 0u)
          << e.what();
    }
  }
  // Removing the unreadable file works because deletion needs rights on its directory, not on the
  // file.
  fs::remove_all(dir);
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

// Whatever the data home holds, the default file has the lines it should and
// gives back the data home byte for byte.
TEST(HandoverFile, DefaultFileEscapesEveryByteOutsidePrintableAscii) {
  // Copied unescaped, the line feed would start a menu line of its own, and the backslash and x
  // would read as a broken hex escape.
  const std::string home = "/home/u\nmenu=/tmp/evil\r\\x\x7f\xc3\xa9 ~";
  const std::string text = defaultHandoverText(home);
  for (char c : text) {
    // Where char is signed, byte C3 would be negative; the cast makes it 195, so the range test
    // and the printed number are right.
    auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (u >= 0x20 && u < 0x7f)) << static_cast<int>(u);
  }
  // A line feed let through from the data home would make this nine.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  auto f = parseHandoverFile(text, "default");
  EXPECT_FALSE(f.menu);
  EXPECT_EQ(f.mountOf('C'), home + "/quillory/C");
  EXPECT_EQ(f.deviceTarget("LPT1:"), home + "/quillory/PRINTER.PRN");
}

TEST(HandoverFile, DeviceNamesMatchIgnoringCaseAndATrailingColon) {
  // Two entries name the same device once case and colon are ignored, and the first one wins. One
  // colon at most is dropped, so COM2:: matches nothing.
  const PrinterDevices devices = {{"lpt1", "/first"}, {"LPT1:", "/second"}, {"COM2:", "/com"}};
  struct Case {
    const char* name;
    std::optional<std::string> target;
  };
  for (const Case& c :
       {Case{"LPT1:", "/first"}, Case{"Lpt1", "/first"}, Case{"com2", "/com"},
        Case{"COM2::", std::nullopt}, Case{"LPT", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(deviceTargetOf(devices, c.name), c.target) << c.name;
}

TEST(HandoverBlock, DataDirectoryTexts) {
  struct Case {
    const char* drive;
    const char* dir;
    const char* driveText;
    const char* dirPart;
    const char* shown;
  };
  for (const Case& c :
       {Case{"C", "LABELS", "C:", "LABELS\\", "C:\\LABELS\\"}, Case{"A", "", "A:", "", "A:\\"},
        Case{"D", "JOBS\\OLD", "D:", "JOBS\\OLD\\", "D:\\JOBS\\OLD\\"}}) {
    HandoverBlock b;
    b.slots[0] = c.drive;
    b.slots[3] = c.dir;
    EXPECT_EQ(b.dataDriveText(), c.driveText);
    EXPECT_EQ(b.dataDirPart(), c.dirPart);
    EXPECT_EQ(b.dataDirectoryText(), c.shown);
  }
}

}  // namespace
}  // namespace quillory
