// The label files on the host: how drives, directories and names resolve,
// the bytes written and read, the listing, the failure numbers, and that a
// save never leaves a half-written file.
#include "platform/posix/posix_label_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/failure_numbers.h"
#include "platform/terminal/terminal_signals.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_mount.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::ScratchMount;

// Fifteen records of 1000 bytes, 15 x 1002 = 15030 bytes with their line ends. That is well past
// the 4096 bytes which the tests of interrupted and failed saves leave room for, so those saves
// stop part way.
std::vector<std::string> bigRecords() {
  return std::vector<std::string>(15, std::string(1000, 'N'));
}

// Each test gets its own temporary tree, with drive C mounted on its directory C and LABELS as the
// data directory. The members are set up before the constructor's body runs, so root exists by the
// time LABELS is made in it.
class PosixLabelStoreTest : public ::testing::Test {
 protected:
  PosixLabelStoreTest() { fs::create_directories(root / "C" / "LABELS"); }
  // The removal needs write permission on the directories, so a test that takes it away from one
  // has to give it back before it ends.
  ~PosixLabelStoreTest() override { fs::remove_all(root); }

  fs::path labels() const { return root / "C" / "LABELS"; }
  // A file that cannot be opened gives an empty string, just as an empty file does. A check for ""
  // therefore needs a second check that the file is there.
  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Writes the bytes as they are, without adding line ends, and replaces what an existing file
  // held.
  static void put(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Hidden names are included, so a save's leftover ".quillory-save-" file shows up here. The host
  // returns entries in no fixed order, hence the sort.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(labels())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names the store lists for `type`, or the failure number as the only entry.
  std::vector<std::string> listed(const char* type, const DataDirectory& place) {
    FileNameList names;
    // The number comes back as text, so a test can compare a failure and a listing in the same
    // way: a missing directory gives the single entry "76".
    if (int n = store.listNames(place, type, names)) return {std::to_string(n)};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i) out.emplace_back(names[i]);
    return out;
  }
  std::vector<std::string> listed(const char* type) { return listed(type, where); }

  // mkdtemp writes the name it picked over the X's, so it needs a string it can change. The
  // function is static because it runs while the fixture's members are still being initialised.
  static fs::path makeRoot() {
    std::string tmpl = (fs::temp_directory_path() / "quillory-store-XXXXXX").string();
    return mkdtemp(tmpl.data());
  }

  // Must stay declared before the store, whose mount path is built from it: members are
  // initialised in the order of their declaration.
  fs::path root = makeRoot();
  PosixLabelStore store{{{'C', (root / "C").string()}}};
  DataDirectory where{'C', "LABELS"};
};

TEST_F(PosixLabelStoreTest, WritesRecordsAsCp437BytesWithCrLfAndReadsThemBack) {
  const std::vector<std::string> records = {"  LEADING", "", "A, \"QUOTED\", B", "\x80\x9a\xe1\xff",
                                            ""};
  ASSERT_EQ(store.writeRecords(where, "abc.lb1", records), 0);

  // Created in capitals, nothing else left beside it.
  EXPECT_EQ(entries(), std::vector<std::string>{"ABC.LB1"});
  // Five records give five line ends; the two at the end close the fourth record and the empty
  // fifth. The bytes above 0x7f go into the file unconverted, unlike those in a file name.
  EXPECT_EQ(bytesOf(labels() / "ABC.LB1"),
            "  LEADING\r\n\r\nA, \"QUOTED\", B\r\n\x80\x9a\xe1\xff\r\n\r\n");

  std::vector<std::string> back;
  EXPECT_EQ(store.readRecords(where, "Abc.Lb1", records.size(), back), 0);
  EXPECT_EQ(back, records);
}

TEST_F(PosixLabelStoreTest, ResolvesDirectoryAndFileIgnoringCaseAndReplacesInPlace) {
  // With the usual LABELS gone, a lookup that fell back to it instead of following JOBS\LABELS
  // could not succeed.
  fs::remove(labels());
  fs::create_directories(root / "C" / "Jobs" / "labels");
  put(root / "C" / "Jobs" / "labels" / "Old.lb2", "X\r\n");
  // Mode 0640 differs from the 0644 that new files commonly get, so the check after the save shows
  // that the old file's mode was carried over.
  fs::permissions(root / "C" / "Jobs" / "labels" / "Old.lb2", fs::perms(0640));
  // Drive, directory and file name all differ in case from the mount and from the names on the
  // host.
  DataDirectory jobs{'c', "JOBS\\LABELS"};

  std::vector<std::string> back;
  EXPECT_EQ(store.readRecords(jobs, "OLD.LB2", 1, back), 0);
  EXPECT_EQ(back, std::vector<std::string>{"X"});

  // A replaced file keeps its host spelling and permissions; no second copy.
  ASSERT_EQ(store.writeRecords(jobs, "old.LB2", {"Y"}), 0);
  fs::path old = root / "C" / "Jobs" / "labels" / "Old.lb2";
  EXPECT_EQ(bytesOf(old), "Y\r\n");
  EXPECT_EQ(fs::status(old).permissions(), fs::perms(0640));
  // A save that ignored the existing spelling would leave OLD.LB2 beside Old.lb2 and make this
  // two.
  EXPECT_EQ(std::distance(fs::directory_iterator(old.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(PosixLabelStoreTest, NamesWithHighCodesAppearOnTheHostAsUtf8) {
  ASSERT_EQ(store.writeRecords(where, "\x90t\xe1.LB3", {"A"}), 0);  // ÉTß
  EXPECT_TRUE(fs::exists(labels() / "\xc3\x89T\xc3\x9f.LB3"));
  // The listing turns the UTF-8 name back into code page 437, so a listed name can be handed
  // straight to a read or a save.
  EXPECT_EQ(listed(".LB3"), std::vector<std::string>{"\x90T\xe1.LB3"});
}

// The letters of code page 437 with both cases are made capitals as A to Z
// are, and matched ignoring their case.
TEST_F(PosixLabelStoreTest, LettersWithBothCasesAreMadeCapitals) {
  struct Pair {
    const char* small;    // code page 437
    const char* capital;  // code page 437
    const char* hostCapital;
  };
  const Pair pairs[] = {
      {"\x84", "\x8e", "\xc3\x84"}, {"\x82", "\x90", "\xc3\x89"}, {"\x87", "\x80", "\xc3\x87"},
      {"\x86", "\x8f", "\xc3\x85"}, {"\x91", "\x92", "\xc3\x86"}, {"\xa4", "\xa5", "\xc3\x91"},
      {"\x94", "\x99", "\xc3\x96"}, {"\x81", "\x9a", "\xc3\x9c"},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.hostCapital);
    // Each pair starts with an empty directory, so that entries() shows just the file made for
    // this pair.
    fs::remove_all(labels());
    fs::create_directories(labels());
    ASSERT_EQ(store.writeRecords(where, std::string("x") + p.small + ".lb1", {"A"}), 0);
    EXPECT_EQ(entries(), std::vector<std::string>{std::string("X") + p.hostCapital + ".LB1"});
    std::vector<std::string> back;
    // The file was saved under the small letter and is read here under the capital one: both must
    // lead to the same host file.
    EXPECT_EQ(store.readRecords(where, std::string("X") + p.capital + ".LB1", 1, back), 0);
    EXPECT_EQ(listed(".LB1"), std::vector<std::string>{std::string("X") + p.capital + ".LB1"});
  }
  // A host name in small letters is found by its capitals, and kept.
  put(labels() / "\xc3\xa4pfel.lb1", "OLD\r\n");
  // The capital 0x8e has to match the small letter in the host's name; otherwise a second file
  // would appear and the old one would keep "OLD".
  ASSERT_EQ(store.writeRecords(where, "\x8ePFEL.LB1", {"NEW"}), 0);
  EXPECT_EQ(bytesOf(labels() / "\xc3\xa4pfel.lb1"), "NEW\r\n");
  // Letters with one case only stay as they are.
  ASSERT_EQ(store.writeRecords(where, "\xe1\x83.LB1", {"A"}), 0);  // ß â
  EXPECT_TRUE(fs::exists(labels() / "\xc3\x9f\xc3\xa2.LB1"));
}

// One file's content, the number of records asked for, and what the read must give. The records
// are checked on failure too: those read before the failure stay in the result.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::size_t count;
  int result;
  std::vector<std::string> records;
};

TEST_F(PosixLabelStoreTest, ReadsEveryLineFormAndStopsWhereTheFileEnds) {
  // The longest record is 32767 bytes. One byte more fails the read at that line, keeping "A" and
  // never reaching "C", while an overlong line after the last wanted record does no harm. The
  // literals are split after \x1a because a following B or C would be taken as another hex digit
  // of the escape.
  const ReadCase cases[] = {
      {"CR LF", "A\r\nB\r\n", 2, 0, {"A", "B"}},
      {"LF only", "A\nB\n", 2, 0, {"A", "B"}},
      {"last line without line end", "A\r\nB", 2, 0, {"A", "B"}},
      {"lines after the last record ignored", "A\r\nB\r\nC\r\n", 2, 0, {"A", "B"}},
      {"empty lines are empty records", "\r\n\r\n", 2, 0, {"", ""}},
      {"a CR inside a line is kept", "A\rB\r\n", 1, 0, {"A\rB"}},
      {"end-of-file mark after the records",
       "A\r\nB\r\n\x1a"
       "C\r\n",
       2,
       0,
       {"A", "B"}},
      {"end-of-file mark ends a last line", "A\r\nB\x1a\r\n", 2, 0, {"A", "B"}},
      {"end-of-file mark cuts the file short",
       "A\r\n\x1a"
       "B\r\n",
       2,
       failures::InputPastEnd,
       {"A"}},
      {"fewer lines", "A\r\n", 3, failures::InputPastEnd, {"A"}},
      {"a record as long as a record can be",
       std::string(32767, 'A') + "\r\n",
       1,
       0,
       {std::string(32767, 'A')}},
      {"a record longer than that",
       "A\r\n" + std::string(32768, 'B') + "\r\nC\r\n",
       3,
       failures::InputPastEnd,
       {"A"}},
      {"a last line longer than that",
       "A\n" + std::string(32768, 'B'),
       2,
       failures::InputPastEnd,
       {"A"}},
      {"a long line after the last record is not read",
       "A\r\n" + std::string(100000, 'B'),
       1,
       0,
       {"A"}},
      {"empty file", "", 1, failures::InputPastEnd, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    put(labels() / "F.LB1", c.bytes);
    std::vector<std::string> back;
    EXPECT_EQ(store.readRecords(where, "F.LB1", c.count, back), c.result);
    EXPECT_EQ(back, c.records);
  }
}

TEST_F(PosixLabelStoreTest, ListsOnlyUsableNamesOfTheTypeInCapitalsSorted) {
  // Three of these belong in the list. The others are of another type, hold a blank, have more
  // than eight characters before the dot, are a save's temporary name, name a device, or carry a
  // further extension.
  for (const char* n : {"zeta.lb1", "ALPHA.LB1", "Mid.Lb1", "OTHER.LB2", "my label.lb1",
                        "TOOLONGNAME.LB1", ".quillory-save-abc123", "CON.LB1", "ALPHA.LB1.BAK"})
    put(labels() / n, "");
  // The name is a usable one, so it is only being a directory that keeps it out of the list.
  fs::create_directory(labels() / "DIR.LB1");
  // Links count as what they point to.
  fs::create_symlink("zeta.lb1", labels() / "LINK.LB1");
  fs::create_symlink("DIR.LB1", labels() / "LDIR.LB1");
  // Neither a link to a directory nor one to nothing is listed. LINK.LB1 leads to a file and is
  // listed under its own name, not its target's.
  fs::create_symlink("NOWHERE", labels() / "DANGLE.LB1");
  // Whole names in byte order: "AB!" sorts before "AB" because "!" comes before ".".
  put(labels() / "AB.LB1", "");
  put(labels() / "AB!.LB1", "");

  EXPECT_EQ(listed(".LB1"), (std::vector<std::string>{"AB!.LB1", "AB.LB1", "ALPHA.LB1", "LINK.LB1",
                                                      "MID.LB1", "ZETA.LB1"}));
}

// The peak memory of the process grows by far less than the file, however
// long its lines.
TEST_F(PosixLabelStoreTest, AHugeFileIsReadInBoundedMemory) {
  // Picks one figure out of the process status, such as 5120 from "VmHWM:     5120 kB": stol skips
  // the blanks before the number and stops at the unit. A missing field gives -1.
  auto kib = [](const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field)));
    return -1L;
  };
  {
    std::ofstream out(labels() / "JUNK.LB1", std::ios::binary);
    // The block has no line end, so the 64 blocks form a single line of 64 MiB. A reader that
    // collected the whole line before checking its length would show up in the peak figure.
    std::string block(1024 * 1024, '\xe9');
    for (int i = 0; i < 64; ++i) out << block;
  }
  // Peak memory counts from here (Linux: writing 5 to clear_refs resets VmHWM).
  if (!(std::ofstream("/proc/self/clear_refs") << "5") || kib("VmHWM:") < 0)
    GTEST_SKIP() << "no peak memory figure here";
  // Resetting the peak brings it down to the memory in use now, so this is the base from which the
  // growth is measured.
  const long before = kib("VmRSS:");
  std::vector<std::string> back;
  EXPECT_EQ(store.readRecords(where, "JUNK.LB1", 15, back), failures::InputPastEnd);
  EXPECT_TRUE(back.empty());
  // 2048 KiB is a thirty-second of the file's 65536 KiB, which leaves room for buffers but not for
  // the line.
  EXPECT_LT(kib("VmHWM:") - before, 2048) << "KiB beyond the memory in use before";
}

TEST_F(PosixLabelStoreTest, CreateEmptyReplacesAnEarlierFileWithNothing) {
  put(labels() / "intal.lb1", "OLD\r\n");
  ASSERT_EQ(store.createEmpty(where, "INTAL.LB1"), 0);
  // The replacement takes over the host's spelling, not the capitals that were asked for.
  EXPECT_EQ(entries(), std::vector<std::string>{"intal.lb1"});
  EXPECT_EQ(bytesOf(labels() / "intal.lb1"), "");
}

// The drive-test file is replaced as a directory entry: nothing a link
// points to and no other name of the same file is written.
TEST_F(PosixLabelStoreTest, CreateEmptyNeverWritesThroughALink) {
  enum class Earlier { LinkToAFile, DanglingLink, LinkToADirectory, HardLink };
  // Lies beside drive C's directory and not in it, so any change here means that the store
  // followed the link.
  const fs::path outside = root / "OUTSIDE";
  for (Earlier earlier : {Earlier::LinkToAFile, Earlier::DanglingLink, Earlier::LinkToADirectory,
                          Earlier::HardLink}) {
    SCOPED_TRACE(static_cast<int>(earlier));
    // Spelled unlike the name asked for, so the store has to find the link by ignoring case and
    // then replace that very entry.
    const fs::path intal = labels() / "Intal.lb1";
    fs::remove_all(outside);
    fs::remove_all(labels());
    fs::create_directories(labels());
    switch (earlier) {
      case Earlier::LinkToAFile:
        put(outside, "OUTSIDE");
        fs::create_symlink(outside, intal);
        break;
      case Earlier::DanglingLink:
        fs::create_symlink(outside, intal);
        break;
      case Earlier::LinkToADirectory:
        fs::create_directory(outside);
        put(outside / "INSIDE", "KEPT");
        fs::create_symlink(outside, intal);
        break;
      case Earlier::HardLink:
        put(labels() / "OTHER.LB1", "OTHER\r\n");
        fs::create_hard_link(labels() / "OTHER.LB1", intal);
        break;
    }
    ASSERT_EQ(store.createEmpty(where, "INTAL.LB1"), 0);

    // symlink_status looks at the entry itself. A link left in place would fail here, even one
    // that leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(intal)));
    EXPECT_EQ(bytesOf(intal), "");
    // One link means that the entry has a file of its own and no longer shares one with OTHER.LB1.
    EXPECT_EQ(fs::hard_link_count(intal), 1u);
    switch (earlier) {
      case Earlier::LinkToAFile:
        EXPECT_EQ(bytesOf(outside), "OUTSIDE");
        break;
      case Earlier::DanglingLink:
        // Opening the link for writing would have created its missing target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        break;
      case Earlier::LinkToADirectory:
        EXPECT_EQ(bytesOf(outside / "INSIDE"), "KEPT");
        break;
      case Earlier::HardLink:
        EXPECT_EQ(bytesOf(labels() / "OTHER.LB1"), "OTHER\r\n");
        break;
    }
  }
}

// The new file of a save whose program was killed is removed by the next
// data path check; one of a program still running, or not named as a save's
// new file, stays.
TEST_F(PosixLabelStoreTest, TheDataPathCheckRemovesNewFilesOfProgramsThatAreGone) {
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its process number still counts
  // as existing.
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  // A save's new file is named by the process number and a further number. Of the four names
  // below, this alone has both parts and belongs to a process that is gone.
  const std::string stale = ".quillory-save-" + std::to_string(gone) + "-1";
  // The parent of the test process stands in for another program that is still running and may be
  // in the middle of a save.
  const std::string running = ".quillory-save-" + std::to_string(getppid()) + "-1";
  for (const std::string& n : {stale, running, std::string(".quillory-save-x-1"),
                               std::string(".quillory-save-" + std::to_string(gone))})
    put(labels() / n, "PART");

  EXPECT_EQ(listed(".LB1"), std::vector<std::string>{});
  ASSERT_EQ(store.createEmpty(where, "INTAL.LB1"), 0);
  std::vector<std::string> kept = {".quillory-save-" + std::to_string(gone), running,
                                   ".quillory-save-x-1", "INTAL.LB1"};
  // Where the names fall in the order depends on the process numbers, so the expected list is
  // sorted as entries() sorts its own.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(entries(), kept);
  EXPECT_EQ(listed(".LB1"), std::vector<std::string>{"INTAL.LB1"});
}

// A signal that ends the program in the middle of a save removes the new
// file: here the file-size limit's signal stands for any moment of the write.
TEST_F(PosixLabelStoreTest, AnEndingSignalInTheMiddleOfASaveRemovesItsNewFile) {
  put(labels() / "KEEP.LB1", "OLD\r\n");
  // The save runs in a child because the signal handlers and the size limit hold for a whole
  // process, and because the signal is meant to end it.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The cleanup is registered and the ending signals are hooked before the save starts, so the
    // SIGTERM raised below finds both in place.
    terminal_signals::addEndingCleanup(removeSaveInProgress);
    terminal_signals::install();
    struct sigaction sa {};
    // The write that passes 4096 bytes brings SIGXFSZ, and this handler turns it into SIGTERM
    // while the new file is only partly written.
    sa.sa_handler = [](int) { raise(SIGTERM); };
    sigaction(SIGXFSZ, &sa, nullptr);
    rlimit r{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &r);
    store.writeRecords(where, "KEEP.LB1", bigRecords());
    // Reached only when no signal ended the child, which the parent then sees as a normal exit.
    // Returning instead would run the fixture's teardown in the child and remove the files the
    // parent still has to check.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The cleanup must not hide the signal: the child still has to die of SIGTERM and not exit
  // normally.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(entries(), std::vector<std::string>{"KEEP.LB1"});
  EXPECT_EQ(bytesOf(labels() / "KEEP.LB1"), "OLD\r\n");
}

TEST_F(PosixLabelStoreTest, FailuresOfPlacesAndNames) {
  put(root / "C" / "FILE", "");
  fs::create_directory(labels() / "SUB.LB1");
  struct Case {
    const char* what;
    char drive;
    const char* dir;
    std::string name;
    int result;
  };
  // In the first five cases the place fails, in the sixth the name belongs to a directory, and in
  // the rest the name itself is refused although its directory exists. "LABELS\..\.." steps back
  // to the drive's root and then above it, which counts as a path not found.
  const Case cases[] = {
      {"drive without a mount", 'D', "LABELS", "A.LB1", failures::DiskNotReady},
      {"no drive at all", '\0', "", "A.LB1", failures::DiskNotReady},
      {"data directory missing", 'C', "NOPE", "A.LB1", failures::PathNotFound},
      {"a file on the way", 'C', "FILE\\X", "A.LB1", failures::PathNotFound},
      {"leaving the drive", 'C', "LABELS\\..\\..", "A.LB1", failures::PathNotFound},
      {"a directory of that name", 'C', "LABELS", "SUB.LB1", failures::PathFileAccessError},
      {"separator", 'C', "LABELS", "..\\A.LB1", failures::BadFileName},
      {"dots", 'C', "LABELS", "..", failures::BadFileName},
      {"slash", 'C', "LABELS", "../A.LB1", failures::BadFileName},
      {"drive in the name", 'C', "LABELS", "C:A.LB1", failures::BadFileName},
      {"wild card", 'C', "LABELS", "*.LB1", failures::BadFileName},
      {"blank", 'C', "LABELS", "A B.LB1", failures::BadFileName},
      {"control byte", 'C', "LABELS", "A\x07.LB1", failures::BadFileName},
      {"device", 'C', "LABELS", "lpt1.LB1", failures::BadFileName},
      {"longer than 8", 'C', "LABELS", "ABCDEFGHI.LB1", failures::BadFileName},
      {"empty name", 'C', "LABELS", ".LB1", failures::BadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataDirectory place{c.drive, c.dir};
    std::vector<std::string> out;
    EXPECT_EQ(store.writeRecords(place, c.name, {"X"}), c.result);
    EXPECT_EQ(store.readRecords(place, c.name, 1, out), c.result);
    // Only failures of the place go on to these checks. With a bad name the directory is still
    // good, so the listing would succeed and give no number.
    if (c.result != failures::BadFileName && c.result != failures::PathFileAccessError) {
      EXPECT_EQ(store.createEmpty(place, c.name), c.result);
      EXPECT_EQ(listed(".LB1", place), std::vector<std::string>{std::to_string(c.result)});
    }
  }
  // Nothing was written anywhere but where it belonged.
  EXPECT_EQ(entries(), std::vector<std::string>{"SUB.LB1"});
  // The two are LABELS and FILE: no missing directory was created on the way to a failed save.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "C"), fs::directory_iterator()), 2);

  std::vector<std::string> out;
  EXPECT_EQ(store.readRecords(where, "MISSING.LB1", 1, out), failures::FileNotFound);
  // A mounted drive whose host directory does not exist counts as not ready, the same as a drive
  // without a mount, and not as a missing path.
  PosixLabelStore gone{{{'C', (root / "NOWHERE").string()}}};
  EXPECT_EQ(gone.createEmpty(where, "INTAL.LB1"), failures::DiskNotReady);
}

// A data directory or a label file that nobody may write is write-protected
// for whoever runs the program, the superuser too: the data path check fails,
// nothing is created, and the marked file keeps its bytes.
TEST_F(PosixLabelStoreTest, ADirectoryOrFileMarkedReadOnlyIsNeverWritten) {
  put(labels() / "KEEP.LB1", "OLD\r\n");
  // The host lets the superuser write whatever the mode bits say, so the refusals below cannot
  // rest on a failed host call alone.
  fs::permissions(labels(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(store.createEmpty(where, "INTAL.LB1"), failures::PathFileAccessError);
  EXPECT_EQ(store.writeRecords(where, "NEW.LB1", {"NEW"}), failures::PathFileAccessError);
  // KEEP.LB1 itself is still writable here; the directory's mode alone has to stop the save.
  EXPECT_EQ(store.writeRecords(where, "KEEP.LB1", {"NEW"}), failures::PathFileAccessError);
  EXPECT_EQ(entries(), std::vector<std::string>{"KEEP.LB1"});
  std::vector<std::string> back;
  EXPECT_EQ(store.readRecords(where, "KEEP.LB1", 1, back), 0);
  EXPECT_EQ(back, std::vector<std::string>{"OLD"});
  EXPECT_EQ(listed(".LB1"), std::vector<std::string>{"KEEP.LB1"});

  // Gives the owner write permission back, both for the second half of the test and for the
  // fixture's removal of the tree.
  fs::permissions(labels(), fs::perms::owner_write, fs::perm_options::add);
  // Sets the mode to read-only for everyone. The directory is writable again, so the host would
  // allow the entry to be replaced, and the store has to heed the mode of the old file.
  fs::permissions(labels() / "KEEP.LB1",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(store.writeRecords(where, "KEEP.LB1", {"NEW"}), failures::PathFileAccessError);
  EXPECT_EQ(bytesOf(labels() / "KEEP.LB1"), "OLD\r\n");
  // The directory itself is writable again: the check and other saves work.
  EXPECT_EQ(store.createEmpty(where, "INTAL.LB1"), 0);
  EXPECT_EQ(store.writeRecords(where, "NEW.LB1", {"NEW"}), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"INTAL.LB1", "KEEP.LB1", "NEW.LB1"}));
}

TEST(FailureFromErrno, MapsHostErrorsToFailureNumbers) {
  struct Case {
    int err;
    bool ofFile;
    int number;
  };
  // The same error can mean two things: ENOENT is 53 for a file but 76 for a place. ENOTDIR is 76
  // even for a file, since a part of its path is at fault. An error without a number of its own
  // gives 1000 plus its errno, so it cannot be mistaken for one of the others.
  const Case cases[] = {
      {ENOENT, true, 53},
      {ENOENT, false, 76},
      {ENOTDIR, true, 76},
      {ENOSPC, true, 61},
      {EDQUOT, true, 61},
      {EROFS, false, 70},
      {EACCES, true, 75},
      {EPERM, false, 75},
      {EISDIR, true, 75},
      {EIO, true, 57},
      {ENAMETOOLONG, true, 64},
      {EFBIG, true, failures::DiskFull},
      {EMFILE, false, 1000 + EMFILE},
  };
  for (const Case& c : cases) EXPECT_EQ(failureFromErrno(c.err, c.ofFile), c.number) << c.err;
}

TEST_F(PosixLabelStoreTest, AFailedWriteLeavesTheOldFileAndNoPartialFile) {
  put(labels() / "KEEP.LB1", "OLD\r\n");
  {
    // The limit holds for the whole process, so it is kept to this block and the checks after it
    // run without it.
    FileSizeLimit limit(4096);
    EXPECT_EQ(store.writeRecords(where, "KEEP.LB1", bigRecords()), failures::DiskFull);
    // With no earlier file of this name, nothing at all may remain, neither NEW.LB1 nor a
    // temporary file.
    EXPECT_EQ(store.writeRecords(where, "NEW.LB1", bigRecords()), failures::DiskFull);
  }
  EXPECT_EQ(bytesOf(labels() / "KEEP.LB1"), "OLD\r\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"KEEP.LB1"});
}

TEST_F(PosixLabelStoreTest, ADiskThatFillsUpDuringASaveGivesDiskFullAndKeepsTheOldFile) {
  if (!ScratchMount::available()) GTEST_SKIP() << "mounting is not allowed here";
  // The mount covers the LABELS directory made by the fixture, so KEEP.LB1 has to be written after
  // it to be on the small disk.
  ScratchMount disk = ScratchMount::tmpfs(labels(), 64 * 1024);
  ASSERT_TRUE(disk.ok());
  put(labels() / "KEEP.LB1", "OLD\r\n");
  {  // Fill the disk, then give back one page, so the save gets part way.
    std::ofstream fill(labels() / "FILL", std::ios::binary);
    std::string block(4096, 'F');
    // Flushing after each block brings the full disk to light at once; otherwise the stream's
    // buffer could hold back the failure.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  // One free page of 4096 bytes lets the save create its file and begin writing, but its 15030
  // bytes need four pages.
  fs::resize_file(labels() / "FILL", fs::file_size(labels() / "FILL") - 4096);

  EXPECT_EQ(store.writeRecords(where, "KEEP.LB1", bigRecords()), failures::DiskFull);
  EXPECT_EQ(bytesOf(labels() / "KEEP.LB1"), "OLD\r\n");
  // The part that was written must be gone too, or the disk would stay full after the failed save.
  EXPECT_EQ(entries(), (std::vector<std::string>{"FILL", "KEEP.LB1"}));
}

TEST_F(PosixLabelStoreTest, AWriteProtectedDiskRefusesEveryWrite) {
  if (!ScratchMount::available()) GTEST_SKIP() << "mounting is not allowed here";
  // Has to be written before the drive is made read-only.
  put(labels() / "KEEP.LB1", "OLD\r\n");
  ScratchMount disk = ScratchMount::readOnly(root / "C");
  ASSERT_TRUE(disk.ok());
  // A read-only file system gives a different number from a read-only mode on a directory or file,
  // which is PathFileAccessError. Reading goes on working in both cases.
  EXPECT_EQ(store.createEmpty(where, "INTAL.LB1"), failures::PermissionDenied);
  EXPECT_EQ(store.writeRecords(where, "KEEP.LB1", {"NEW"}), failures::PermissionDenied);
  std::vector<std::string> back;
  EXPECT_EQ(store.readRecords(where, "KEEP.LB1", 1, back), 0);
  EXPECT_EQ(back, std::vector<std::string>{"OLD"});
}

}  // namespace
}  // namespace quillory
