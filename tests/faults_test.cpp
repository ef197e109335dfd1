// Faults met by a whole program, with nothing lost: a disk that fills up in
// the middle of a save, a data directory removed or write-protected between
// two saves or between the data path check and the write, printer targets
// that fail (/dev/full, FIFOs, a command killed mid-job), and label files
// replaced by junk, huge lines, NUL bytes or a directory. Each case ends at
// the screen its step gives, keeps the files and the label in memory, and
// the next action works once the fault is gone. A run that pauses or sounds
// tones again and again without looking at the keyboard counts as hung.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "core/disk_failures.h"
#include "core/label_file_format.h"
#include "core/screen_commands.h"
#include "core/startup.h"
#include "platform/posix/posix_printer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_harness.h"
#include "tests/support/scratch_mount.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using namespace std::chrono_literals;
using testing::ScratchMount;

using testing::bytesOf;
using testing::put;

// A key script item that stands for "the fault comes or goes here": an
// extended key that no keyboard sends. It takes no look of its own.
constexpr std::string_view Change = "{s:250}";
constexpr Key ChangeKey = Key::scan(250);

struct Hung : std::runtime_error {
  Hung() : std::runtime_error("the program pauses and sounds without ever reading a key") {}
};

// The screen as it stood at one pause or tone: what the user had in front
// of them meanwhile.
struct Moment {
  std::int64_t pauseMs;  // 0 for a tone
  std::vector<std::string> rows;
  std::string lastCommand;  // the screen-manager command sent last before it
  std::string text(int row, int col, int count) const {
    return rows[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(col - 1),
                                                          static_cast<std::size_t>(count));
  }
};

// The clock and tone of a run, watched: every pause and tone keeps the
// screen of its moment, and too many of them without a look at the
// keyboard in between is a hang.
class Watch : public Clock, public Tone {
 public:
  Watch(TestClock& clock, TestTone& tone, const ScreenModel& screen,
        const std::vector<std::string>& commands)
      : clock_(clock), tone_(tone), screen_(screen), commands_(commands) {}

  std::int64_t nowMs() override { return clock_.nowMs(); }
  void pause(std::int64_t ms) override {
    note(ms);
    clock_.pause(ms);
  }
  void sound(int hertz, int ticks) override {
    note(0);
    tone_.sound(hertz, ticks);
  }
  void looked() { sinceLook_ = 0; }

  // The `nth` pause of `ms` milliseconds; with 0, the `nth` tone.
  const Moment& during(std::int64_t ms, int nth = 0) const {
    for (const Moment& m : moments)
      if (m.pauseMs == ms && nth-- == 0) return m;
    throw std::out_of_range("no such pause");
  }
  std::size_t pausesOf(std::int64_t ms) const {
    return static_cast<std::size_t>(std::count(clock_.pauses.begin(), clock_.pauses.end(), ms));
  }

  std::vector<Moment> moments;

 private:
  void note(std::int64_t ms) {
    if (++sinceLook_ > MostWithoutALook) throw Hung();
    Moment m{ms, {}, commands_.empty() ? std::string() : commands_.back()};
    for (int row = 1; row <= ScreenModel::Rows; ++row) m.rows.push_back(screen_.rowText(row));
    moments.push_back(std::move(m));
  }

  static constexpr int MostWithoutALook = 20;
  TestClock& clock_;
  TestTone& tone_;
  const ScreenModel& screen_;
  const std::vector<std::string>& commands_;
  int sinceLook_ = 0;
};

// The scripted keys; at each change key the next change runs.
class ChangingKeyboard : public Keyboard {
 public:
  ChangingKeyboard(TestKeyboard& keys, Watch& watch) : keys_(keys), watch_(watch) {}

  std::optional<KeyInput> takeInput() override {
    for (;;) {
      watch_.looked();
      std::optional<KeyInput> k = keys_.takeInput();
      if (!k || k->key != ChangeKey) return k;
      change();
    }
  }
  KeyInput waitInput() override {
    for (;;) {
      watch_.looked();
      KeyInput k = keys_.waitInput();
      if (k.key != ChangeKey) return k;
      change();
    }
  }

  std::deque<std::function<void()>> changes;

 private:
  void change() {
    if (changes.empty()) throw std::logic_error("a change key without its change");
    auto c = std::move(changes.front());
    changes.pop_front();
    c();
  }

  TestKeyboard& keys_;
  Watch& watch_;
};

// Ends the test process with a message when a run is stuck where no watch
// can see it (a blocking open, read or write of a file or printer): far
// longer than any run takes, so it never fires on a slow machine.
class HangGuard {
 public:
  HangGuard() {
    std::signal(SIGALRM, [](int) {
      constexpr char Message[] = "\nthe program hung in a file or printer operation\n";
      [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, Message, sizeof Message - 1);
      _exit(1);
    });
    alarm(Seconds);
  }
  ~HangGuard() { alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  static constexpr unsigned Seconds = 120;
};

// One run of STRIPA from its entry on the test face, with the real label
// files and, where given, a real printer face.
class FaultRun {
 public:
  explicit FaultRun(PrinterDevice* printer = nullptr)
      : platform{t.console,  keyboard, watch, watch, t.files, printer ? *printer : t.printer,
                 t.launcher, t.pages} {
    keyboard.refuseWith(watch);  // refused keys tone as every other tone of the run
  }

  // Runs until the script runs dry; each change key runs the next change.
  void run(std::string_view keys, std::vector<std::function<void()>> changes = {}) {
    for (auto& c : changes) keyboard.changes.push_back(std::move(c));
    t.keyboard.type(keys);
    session = std::make_unique<Session>(platform, block, program);
    HangGuard guard;
    try {
      runLabelProgram(*session);
    } catch (const ScriptEnded&) {
      scriptEnded = true;
    } catch (const Hung& h) {
      ADD_FAILURE() << h.what();
      return;
    }
    EXPECT_TRUE(scriptEnded) << "the program ended before its keys did";
    EXPECT_TRUE(keyboard.changes.empty()) << "changes left over";
  }

  std::string text(int row, int col, int count) const { return t.screen.text(row, col, count); }
  const LabelDesign& design() const { return session->design; }
  std::size_t countSent(const ScreenCommand& command) const {
    return static_cast<std::size_t>(
        std::count(t.commands.begin(), t.commands.end(), command.text()));
  }

  // The menu bar, drawn whole and waiting for a key on its first item.
  void expectMenuBar() const {
    ASSERT_FALSE(t.commands.empty());
    EXPECT_EQ(t.commands.back(), program.screens.menu);
    EXPECT_EQ(text(12, 4, 16), "ENTER NEW LABEL ");
    EXPECT_EQ(t.screen.cell(12, 4).colours, (Colours{0, 15}));
    EXPECT_EQ(text(24, 29, 24), " DATA FILES - C:\\LABELS\\");
  }
  // The label screen with text entry at line 1.
  void expectLabelScreen() const {
    EXPECT_EQ(t.commands.back(), "~X:S=100/");
    EXPECT_EQ(text(1, 30, 23), " DATA FILES - C:LABELS\\");
  }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(t.labelsDir())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestPlatform t{testing::sourceLibraryDir()};
  Watch watch{t.clock, t.tone, t.screen, t.commands};
  ChangingKeyboard keyboard{t.keyboard, watch};
  Platform platform;
  HandoverBlock block = TestPlatform::defaultBlock();
  const ProgramProfile& program = stripaProfile();
  std::unique_ptr<Session> session;
  bool scriptEnded = false;
};

constexpr ToneEvent FailureTone{37, 50};

// Menu bar keys: each from the first item, where the menu bar always begins.
const std::string Load = "{Right}{Enter}";
const std::string Save = "{Right}{Right}{Enter}";
// A new label of the smallest stock with one line, confirmed at the review:
// the print screen follows.
const std::string NewLabelToPrint = "{Enter}{Enter}{Enter}yHELLO{Enter}Y";

std::string fileOf(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";
  return bytes;
}

// The records of a STRIPA label file of `d`.
std::vector<std::string> fileRecords(const LabelDesign& d) {
  return recordsOf(d, stripaProfile().records);
}

// A STRIPA label of the smallest stock whose text lines all hold `text`.
std::vector<std::string> labelOf(const std::string& text) {
  std::vector<std::string> r(15, text);
  r[13] = "1";
  r[14] = "23";
  return r;
}

// A label larger than a page of the disk.
std::vector<std::string> bigLabel() {
  return labelOf(std::string(400, 'B'));
}

// Fills the disk under `dir` to the last byte.
void fillUp(const fs::path& dir) {
  std::ofstream fill(dir / "FILL", std::ios::binary);
  std::string block(4096, 'F');
  while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
  }
}

// A big label is loaded and saved over KEEP while the disk fills up part way
// through the file; then the disk has room again and the same save works.
TEST(DiskFull, MidSaveKeepsTheOldFileAndTheNextSaveWorks) {
  enum class Disk { SmallTmpfs, FileSizeLimit };
  struct Case {
    const char* what;
    Disk disk;
    std::string failureLine;
  };
  const Case cases[] = {
      {"a small disk", Disk::SmallTmpfs, "ERROR  61 IN LINE 11"},
      {"a file size limit", Disk::FileSizeLimit, failureLine(failureFromErrno(EFBIG, true), 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.disk == Disk::SmallTmpfs && !ScratchMount::available()) {
      std::cout << "[  SKIPPED ] " << c.what << ": mounting is not allowed here\n";
      continue;
    }
    FaultRun run;
    std::optional<ScratchMount> disk;
    if (c.disk == Disk::SmallTmpfs) {
      disk.emplace(ScratchMount::tmpfs(run.t.labelsDir(), 64 * 1024));
      ASSERT_TRUE(disk->ok());
    }
    const fs::path keep = run.t.labelsDir() / "KEEP.LB1";
    put(keep, "OLD\r\n");
    put(run.t.labelsDir() / "BIG.LB1", fileOf(bigLabel()));
    std::optional<FileSizeLimit> limit;

    auto fault = [&] {
      if (c.disk == Disk::FileSizeLimit) {
        limit.emplace(4096);
      } else {
        // Full, then one page given back: the save gets part way.
        fillUp(run.t.labelsDir());
        fs::resize_file(run.t.labelsDir() / "FILL",
                        fs::file_size(run.t.labelsDir() / "FILL") - 4096);
      }
    };
    auto cure = [&] {
      EXPECT_EQ(bytesOf(keep), "OLD\r\n");
      EXPECT_EQ(run.files(),
                c.disk == Disk::SmallTmpfs
                    ? (std::vector<std::string>{"BIG.LB1", "FILL", "INTAL.LB1", "KEEP.LB1"})
                    : (std::vector<std::string>{"BIG.LB1", "INTAL.LB1", "KEEP.LB1"}));
      EXPECT_EQ(fileRecords(run.design()), bigLabel());
      limit.reset();
      fs::remove(run.t.labelsDir() / "FILL");
    };
    // Load BIG, leave the label screen with Esc, save over KEEP twice.
    run.run(Load + "BIG{Enter}{Esc}" + std::string(Change) + Save + "KEEP{Enter}" +
                std::string(Change) + Save + "KEEP{Enter}",
            {fault, cure});
    limit.reset();

    // The save's catch-all over the save screen, for 3 seconds, then the menu bar.
    ASSERT_EQ(run.watch.pausesOf(3000), 1u);
    const Moment& m = run.watch.during(3000);
    EXPECT_EQ(m.text(8, 15, static_cast<int>(c.failureLine.size())), c.failureLine);
    EXPECT_EQ(m.text(10, 15, 31), " RETURNING TO START OF PROGRAM ");
    EXPECT_EQ(m.text(22, 10, 39), "FILE BEING SAVED TO DISK FILE KEEP.LB1 ");
    EXPECT_EQ(run.t.tone.log, std::vector<ToneEvent>{FailureTone});
    run.expectMenuBar();
    // The second save wrote the label that stayed in memory.
    EXPECT_EQ(bytesOf(keep), fileOf(bigLabel()));
    EXPECT_EQ(run.files(), (std::vector<std::string>{"BIG.LB1", "INTAL.LB1", "KEEP.LB1"}));
  }
}

enum class DirFault { Removed, WriteProtected };

// Makes the data directory go away or read-only, and come back empty or
// writable again.
class DataDirectoryFault {
 public:
  DataDirectoryFault(FaultRun& run, DirFault kind) : run_(run), kind_(kind) {}
  void come() {
    if (kind_ == DirFault::Removed) {
      fs::remove_all(run_.t.labelsDir());
    } else {
      disk_.emplace(ScratchMount::readOnly(run_.t.labelsDir()));
      ASSERT_TRUE(disk_->ok());
    }
  }
  void go() {
    if (kind_ == DirFault::Removed) fs::create_directory(run_.t.labelsDir());
    disk_.reset();
  }

 private:
  FaultRun& run_;
  DirFault kind_;
  std::optional<ScratchMount> disk_;
};

bool mountingRefused(DirFault fault) {
  if (fault != DirFault::WriteProtected || ScratchMount::available()) return false;
  std::cout << "[  SKIPPED ] write-protected: mounting is not allowed here\n";
  return true;
}

// Between two saves: the data path check of the next save and load fails,
// the label stays in memory, and once the directory is back a save works.
TEST(DataDirectory, GoneOrWriteProtectedBetweenTwoSaves) {
  for (DirFault kind : {DirFault::Removed, DirFault::WriteProtected}) {
    SCOPED_TRACE(kind == DirFault::Removed ? "removed" : "write-protected");
    if (mountingRefused(kind)) continue;
    FaultRun run;
    DataDirectoryFault fault(run, kind);
    std::string first;
    run.run(NewLabelToPrint + "{Esc}" + Save + "ONE{Enter}" + std::string(Change) + Save + Load +
                std::string(Change) + Save + "TWO{Enter}",
            {[&] {
               first = bytesOf(run.t.labelsDir() / "ONE.LB1");
               fault.come();
             },
             [&] { fault.go(); }});

    // Each check: the message over the save or load screen for 3 seconds, no tone.
    ASSERT_EQ(run.watch.pausesOf(3000), 2u);
    for (int nth : {0, 1}) {
      EXPECT_EQ(run.watch.during(3000, nth).text(17, 10, 23), "DISK OR DRIVE NOT READY");
    }
    EXPECT_EQ(run.watch.during(3000, 0).text(21, 10, 26), "NAME OF FILE TO BE SAVED ?");
    EXPECT_EQ(run.watch.during(3000, 1).text(2, 5, 18), "DATA DRIVE\\PATH = ");
    EXPECT_TRUE(run.t.tone.log.empty());
    run.expectMenuBar();
    EXPECT_EQ(run.design().lines[0], "HELLO");
    const std::string bytes = fileOf(fileRecords(run.design()));
    EXPECT_EQ(first, bytes);
    if (kind == DirFault::WriteProtected) {
      EXPECT_EQ(bytesOf(run.t.labelsDir() / "ONE.LB1"), bytes);
    }
    EXPECT_EQ(bytesOf(run.t.labelsDir() / "TWO.LB1"), bytes);
  }
}

// Between the data path check and the write: the save's table, and then a
// save that works once the directory is back.
TEST(DataDirectory, GoneWhileTheSavesNameIsTyped) {
  FaultRun run;
  DataDirectoryFault fault(run, DirFault::Removed);
  run.run(NewLabelToPrint + "{Esc}" + Save + std::string(Change) + "TWO{Enter}" +
              std::string(Change) + Save + "TWO{Enter}",
          {[&] { fault.come(); }, [&] { fault.go(); }});

  // " PATH NOT FOUND " on the save screen while the retry's listing fails
  // the same way (the second tone); that ends the step at the menu bar.
  EXPECT_EQ(run.t.tone.log, (std::vector<ToneEvent>{FailureTone, FailureTone}));
  EXPECT_EQ(run.watch.during(0, 1).text(18, 20, 16), " PATH NOT FOUND ");
  EXPECT_EQ(run.watch.during(0, 1).text(2, 5, 11), "DATA PATH: ");
  EXPECT_EQ(run.watch.pausesOf(3000), 0u);
  run.expectMenuBar();
  EXPECT_EQ(run.design().lines[0], "HELLO");
  EXPECT_EQ(bytesOf(run.t.labelsDir() / "TWO.LB1"), fileOf(fileRecords(run.design())));
}

TEST(DataDirectory, WriteProtectedWhileTheSavesNameIsTyped) {
  if (mountingRefused(DirFault::WriteProtected)) GTEST_SKIP();
  FaultRun run;
  DataDirectoryFault fault(run, DirFault::WriteProtected);
  const std::string old = fileOf(labelOf("OLD"));
  put(run.t.labelsDir() / "ONE.LB1", old);
  std::vector<std::string> asked;
  auto atSpaceBar = [&] {
    for (int row = 1; row <= ScreenModel::Rows; ++row) asked.push_back(run.t.screen.rowText(row));
    EXPECT_EQ(bytesOf(run.t.labelsDir() / "ONE.LB1"), old);
    fault.go();
  };
  // Other keys do nothing at the Space-bar wait; after it a new name is asked.
  run.run(NewLabelToPrint + "{Esc}" + Save + std::string(Change) + "ONE{Enter}x{Esc}" +
              std::string(Change) + "{Space}ONE{Enter}",
          {[&] { fault.come(); }, atSpaceBar});

  const Moment wait{0, asked, {}};
  ASSERT_EQ(asked.size(), 25u);
  EXPECT_EQ(wait.text(18, 20, 21), " DISK WRITE PROTECTED");
  EXPECT_EQ(wait.text(10, 20, 21), "DISK DRIVE NOT READY ");
  EXPECT_EQ(wait.text(12, 20, 26), "ENTER SPACE BAR WHEN READY");
  EXPECT_EQ(run.t.tone.log, std::vector<ToneEvent>{FailureTone});
  run.expectMenuBar();
  EXPECT_EQ(bytesOf(run.t.labelsDir() / "ONE.LB1"), fileOf(fileRecords(run.design())));
}

TEST(DataDirectory, GoneWhileTheLoadsNameIsTyped) {
  FaultRun run;
  DataDirectoryFault fault(run, DirFault::Removed);
  const std::string one = fileOf(labelOf("ONE"));
  put(run.t.labelsDir() / "ONE.LB1", one);
  run.run(NewLabelToPrint + "{Esc}" + Load + std::string(Change) + "ONE{Enter}" +
              std::string(Change) + Load + "ONE{Enter}",
          {[&] { fault.come(); },
           [&] {
             EXPECT_EQ(run.design().lines[0], "HELLO");
             fault.go();
             put(run.t.labelsDir() / "ONE.LB1", one);
           }});

  // " PATH NOT FOUND " for 2 seconds on the load screen; the retry's listing
  // fails the same way and the step ends at the menu bar.
  ASSERT_EQ(run.watch.pausesOf(2000), 2u);
  for (int nth : {0, 1}) {
    EXPECT_EQ(run.watch.during(2000, nth).text(18, 20, 16), " PATH NOT FOUND ");
  }
  EXPECT_EQ(run.t.tone.log, (std::vector<ToneEvent>{FailureTone, FailureTone}));
  EXPECT_EQ(run.countSent(run.program.screens.menu), 3u);
  // Then the load works: the label screen with the loaded line.
  run.expectLabelScreen();
  EXPECT_EQ(run.design().lines[0], "ONE");
}

// The printer target of LPT1 changes under a running program: a test label
// goes to a file, then a job of three copies meets the fault, then, with
// the fault gone, a job of two copies works.
struct PrinterCase {
  const char* what;
  std::string target;  // the device line of LPT1; "@" stands for the targets' directory
  ScreenCommand notice;
  std::string job;  // keys of the failing try, with change keys where things change
  std::chrono::milliseconds stallLimit = PosixPrinter::DefaultStallLimit;
};

// The targets: LPT a symlink that starts at PRINTER.PRN, FIFO, and
// printer.sh for a command target, which starts as an appending cat.
class PrinterBench {
 public:
  explicit PrinterBench(const PrinterCase& c)
      : dir_(makeDir()), printer_(devicesFor(c.target, dir_), c.stallLimit), run(&printer_) {
    fs::create_symlink(out(), lpt());
    put(script(), "cat >>" + out().string() + "\n");
    EXPECT_EQ(mkfifo(fifo().c_str(), 0600), 0);
  }
  ~PrinterBench() {
    closeReaders();
    fs::remove_all(dir_);
  }
  PrinterBench(const PrinterBench&) = delete;
  PrinterBench& operator=(const PrinterBench&) = delete;

  fs::path out() const { return dir_ / "PRINTER.PRN"; }
  fs::path fifo() const { return dir_ / "FIFO"; }
  fs::path script() const { return dir_ / "printer.sh"; }

  void pointTo(const fs::path& target) {
    fs::remove(lpt());
    fs::create_symlink(target, lpt());
  }
  void openFifoReader() { readers_.push_back(::open(fifo().c_str(), O_RDONLY | O_NONBLOCK)); }
  void closeReaders() {
    for (int fd : readers_) ::close(fd);
    readers_.clear();
  }
  // Puts bytes into the FIFO until it takes no more.
  void fillFifo() {
    int w = ::open(fifo().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    for (std::size_t size : {4096u, 1u}) {
      std::string chunk(size, 'Z');
      while (::write(w, chunk.data(), chunk.size()) > 0) {
      }
    }
    ::close(w);
  }
  // Everything as it was at the start.
  void mend() {
    closeReaders();
    pointTo(out());
    put(script(), "cat >>" + out().string() + "\n");
  }

 private:
  static fs::path makeDir() {
    std::string tmpl = (fs::temp_directory_path() / "quillory-faults-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary directory");
    return tmpl;
  }
  static std::vector<std::pair<std::string, std::string>> devicesFor(std::string target,
                                                                     const fs::path& dir) {
    for (std::size_t at; (at = target.find('@')) != std::string::npos;)
      target.replace(at, 1, dir.string());
    return {{"LPT1", target}};
  }
  fs::path lpt() const { return dir_ / "LPT"; }

  fs::path dir_;
  PosixPrinter printer_;
  std::vector<int> readers_;

 public:
  FaultRun run;
};

std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(PrinterFaults, EachEndsInItsNoticeAndTheNextJobWorks) {
  using Changes = std::vector<std::function<void()>>;
  const std::string change(Change);
  const std::string threeCopies = change + "3{Enter}{none}{none}{none}";
  struct Row {
    PrinterCase c;
    std::function<Changes(PrinterBench&)> faults;  // the mend follows them
  };
  const Row rows[] = {
      {{"becomes /dev/full", "@/LPT", screens::FaultNotice, threeCopies},
       [](PrinterBench& b) { return Changes{[&b] { b.pointTo("/dev/full"); }}; }},
      {{"becomes a FIFO without a reader", "@/LPT", screens::TimeoutNotice, threeCopies},
       [](PrinterBench& b) { return Changes{[&b] { b.pointTo(b.fifo()); }}; }},
      {{"a FIFO whose reader leaves after the first label", "@/LPT", screens::TimeoutNotice,
        change + "3{Enter}" + change + "{none}{none}{none}"},
       [](PrinterBench& b) {
         return Changes{[&b] {
                          b.openFifoReader();
                          b.pointTo(b.fifo());
                        },
                        [&b] { b.closeReaders(); }};
       }},
      // One more look at the keyboard: the one the wait for the reader makes.
      {{"a FIFO whose reader stops reading", "@/LPT", screens::TimeoutNotice,
        threeCopies + "{none}", 100ms},
       [](PrinterBench& b) {
         return Changes{[&b] {
           b.openFifoReader();
           b.fillFifo();
           b.pointTo(b.fifo());
         }};
       }},
      {{"a command killed in the middle of the job", "|sh @/printer.sh", screens::FaultNotice,
        threeCopies},
       [](PrinterBench& b) { return Changes{[&b] { put(b.script(), "read x; kill -9 $$\n"); }}; }},
  };
  const std::string label = "HELLO\r\n\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.c.what);
    PrinterBench b(row.c);
    const std::size_t descriptors = openDescriptors();
    Changes changes = row.faults(b);
    changes.push_back([&b] { b.mend(); });
    b.run.run(NewLabelToPrint + "0{Enter}" + row.c.job + change + "2{Enter}", changes);

    // The notice over the saved screen for 3 seconds, then the print screen afresh.
    const std::vector<std::string>& sent = b.run.t.commands;
    auto at = std::find(sent.begin(), sent.end(), row.c.notice);
    ASSERT_NE(at, sent.end());
    ASSERT_LT(at + 3, sent.end());
    EXPECT_EQ(b.run.countSent(screens::TimeoutNotice) + b.run.countSent(screens::FaultNotice), 1u);
    EXPECT_EQ(*(at - 1), screens::SaveScreen);
    EXPECT_EQ(*(at + 1), screens::RestoreScreen);
    EXPECT_EQ(*(at + 2), screens::PrintScreen);
    EXPECT_EQ(*(at + 3), screens::PrintingPanel);
    ASSERT_EQ(b.run.watch.pausesOf(3000), 1u);
    EXPECT_EQ(b.run.watch.during(3000).text(17, 8, 4), "LPT1");
    EXPECT_TRUE(b.run.t.tone.log.empty());

    // The test label before and the two copies after reached the printer
    // whole; the label in memory is the same; the menu bar follows the job.
    EXPECT_EQ(bytesOf(b.out()), label + label + label);
    EXPECT_EQ(b.run.design().lines[0], "HELLO");
    b.run.expectMenuBar();
    EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor outlived its job";
    EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0) << "a printer command was left unreaped";
  }
}

// The label file ABC, loaded once, is replaced on disk; the next load of ABC
// either fails under the load's table (the label in memory stays, and a load
// of a good file works next) or takes the file as the format reads it (and a
// save writes back every record).
std::string junk(std::size_t size, unsigned stream, std::string_view without) {
  std::mt19937 gen(stream);
  std::string bytes;
  while (bytes.size() < size) {
    char b = static_cast<char>(gen() & 0xff);
    if (without.find(b) == std::string_view::npos) bytes += b;
  }
  return bytes;
}

std::string records(std::size_t count, const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += text + "\r\n";
  return bytes;
}

TEST(BadLabelFiles, ReplacingTheFileLosesNothing) {
  constexpr std::size_t MiB = 1024 * 1024;
  enum class Replacement { Bytes, Directory, Fifo };
  struct Case {
    const char* what;
    Replacement kind;
    std::string bytes;
    std::string message;  // empty: the file loads
  };
  const std::string pastEnd = " INPUT PAST END - FILE FORMATION ERROR";
  const std::string accessError = " PATH / FILE ACCESS ERROR ";
  const Case cases[] = {
      {"binary junk without a line end", Replacement::Bytes,
       junk(64 * 1024, 1, std::string_view("\n")), pastEnd},
      {"binary junk in lines", Replacement::Bytes, junk(64 * 1024, 2, "\x1a"), ""},
      {"one line of 1 MiB", Replacement::Bytes, std::string(MiB, 'M'), pastEnd},
      {"records as long as a record can be", Replacement::Bytes,
       records(15, std::string(32767, 'M')), ""},
      {"a record longer than any record", Replacement::Bytes,
       records(1, "A") + records(1, std::string(32768, 'M')) + records(13, "B"), pastEnd},
      {"records of 1 MiB", Replacement::Bytes, records(15, std::string(MiB, 'M')), pastEnd},
      {"NUL bytes", Replacement::Bytes, std::string(64 * 1024, '\0'), pastEnd},
      {"NUL bytes in every record", Replacement::Bytes, records(15, std::string(3, '\0')), ""},
      {"a directory of that name", Replacement::Directory, "", accessError},
      {"a FIFO of that name", Replacement::Fifo, "", accessError},
  };
  const std::vector<std::string> good = labelOf("GOOD"), better = labelOf("BETTER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultRun run;
    const fs::path abc = run.t.labelsDir() / "ABC.LB1";
    put(abc, fileOf(good));
    auto replace = [&] {
      EXPECT_EQ(fileRecords(run.design()), good);
      fs::remove(abc);
      if (c.kind == Replacement::Bytes) put(abc, c.bytes);
      if (c.kind == Replacement::Directory) {
        fs::create_directory(abc);
        put(abc / "INSIDE", "KEPT");
      }
      if (c.kind == Replacement::Fifo) {
        ASSERT_EQ(mkfifo(abc.c_str(), 0600), 0);
      }
    };
    std::vector<std::string> before;
    auto restore = [&] {
      before = fileRecords(run.design());
      if (c.kind == Replacement::Directory) {
        EXPECT_EQ(bytesOf(abc / "INSIDE"), "KEPT");
      }
      fs::remove_all(abc);
      put(abc, fileOf(better));
    };
    // Load ABC, back to the menu bar, then ABC again by an empty name (the last one).
    const std::string keys = Load + "ABC{Enter}{Esc}" + std::string(Change) + Load + "{Enter}";
    if (!c.message.empty()) {
      // After the message the listing asks again; ABC is good by then.
      run.run(keys + std::string(Change) + "{Enter}{Esc}", {replace, restore});
      ASSERT_EQ(run.watch.pausesOf(2000), 1u);
      const Moment& m = run.watch.during(2000);
      EXPECT_EQ(m.text(18, 20, static_cast<int>(c.message.size())), c.message);
      EXPECT_EQ(m.lastCommand, "~X:S=LOAD100/");
      EXPECT_EQ(run.t.tone.log, std::vector<ToneEvent>{FailureTone});
      EXPECT_EQ(before, good) << "the label in memory changed";
      EXPECT_EQ(fileRecords(run.design()), better);
    } else {
      // The file loads as the format reads it; a save of it keeps every record.
      run.run(keys + "{Esc}" + Save + "XYZ{Enter}", {replace});
      EXPECT_TRUE(run.t.tone.log.empty());
      if (c.bytes.ends_with("\r\n")) {
        // Exactly its 15 records with CR LF: the save gives back the same bytes.
        EXPECT_TRUE(fileOf(fileRecords(run.design())) == c.bytes) << "the label in memory";
        EXPECT_TRUE(bytesOf(run.t.labelsDir() / "XYZ.LB1") == c.bytes) << "the saved file";
      } else {
        std::vector<std::string> loaded, saved;
        ASSERT_EQ(run.t.files.readRecords({'C', "LABELS"}, "ABC.LB1", 15, loaded), 0);
        ASSERT_EQ(run.t.files.readRecords({'C', "LABELS"}, "XYZ.LB1", 15, saved), 0);
        EXPECT_EQ(fileRecords(run.design()), loaded);
        EXPECT_EQ(saved, loaded);
      }
    }
    run.expectMenuBar();
  }
}

// A save under the name of a directory or FIFO: the save's table asks for
// another name with its message still on the screen; nothing of the
// directory is touched and the other name is saved.
TEST(BadLabelFiles, SavingOverSomethingThatIsNoFileAsksForAnotherName) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    FaultRun run;
    const fs::path abc = run.t.labelsDir() / "ABC.LB1";
    if (fifo) {
      ASSERT_EQ(mkfifo(abc.c_str(), 0600), 0);
    } else {
      fs::create_directory(abc);
      put(abc / "INSIDE", "KEPT");
    }
    std::string asked;
    run.run(NewLabelToPrint + "{Esc}" + Save + "ABC{Enter}" + std::string(Change) + "ABD{Enter}",
            {[&] { asked = run.text(18, 20, 26); }});
    EXPECT_EQ(asked, " PATH / FILE ACCESS ERROR ");
    EXPECT_EQ(run.t.tone.log, std::vector<ToneEvent>{FailureTone});
    EXPECT_EQ(run.watch.pausesOf(2000) + run.watch.pausesOf(3000), 0u)
        << "the save's retry has no pause";
    run.expectMenuBar();
    if (fifo) {
      EXPECT_TRUE(fs::is_fifo(abc));
    } else {
      EXPECT_EQ(bytesOf(abc / "INSIDE"), "KEPT");
    }
    EXPECT_EQ(bytesOf(run.t.labelsDir() / "ABD.LB1"), fileOf(fileRecords(run.design())));
  }
}

}  // namespace
}  // namespace quillory
