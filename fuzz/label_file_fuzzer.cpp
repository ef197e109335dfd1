// Fuzzes the label file reader of one program (FUZZ_FILE_TYPE: the type of
// its label files, each program of the list its own target) the way a user
// meets a file: the load step reads the bytes as the program's label file,
// the label screen shows what was loaded, the review sends it to the print
// step and one copy is printed. Whatever the bytes, the program ends up
// waiting for a key; a file that loads puts exactly its records into the
// LabelDesign, none longer than a record may be, and those records saved and
// read again come back the same.
//
// The label files live in memory where the system has a tmpfs: written,
// flushed, renamed and listed on a disk for every input, they would make
// the run several times slower.
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/label_file_format.h"
#include "core/screen_commands.h"
#include "core/session.h"
#include "core/startup.h"
#include "fuzz/fuzz_check.h"
#include "platform/testing/test_platform.h"
#include "programs/program_registry.h"

namespace {

using namespace quillory;

// Makes temporary directories go to the tmpfs of shared memory, when there
// is one to write to, until restore().
class TemporaryInMemory {
 public:
  TemporaryInMemory() {
    constexpr const char* Shared = "/dev/shm";
    struct statfs fs {};
    if (::statfs(Shared, &fs) != 0 || fs.f_type != TMPFS_MAGIC) return;
    if (::access(Shared, W_OK | X_OK) != 0) return;
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    ::setenv("TMPDIR", Shared, 1);
    set_ = true;
  }
  void restore() {
    if (!set_) return;
    set_ = false;
    if (was_)
      ::setenv("TMPDIR", was_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  bool set_ = false;
  std::optional<std::string> was_;
};

// One test face for the whole run, with the screen library loaded once and
// the label files in memory.
struct Face {
  TemporaryInMemory temporary;
  TestPlatform t{std::filesystem::path(QUILLORY_SOURCE_DIR) / "share" / "quillory"};
  Platform platform = t.platform();
  HandoverBlock block = TestPlatform::defaultBlock();
  const ProgramProfile& program = *programForFileType(FUZZ_FILE_TYPE);
  DataDirectory where{'C', "LABELS"};
  Face() {
    temporary.restore();
    t.console.command(screens::LoadLibrary);
  }
};

// Empties the keys and the logs of the test face after each input, so that
// no input depends on the one before and the memory an input leaves behind
// stays flat (libFuzzer looks for leaks otherwise).
struct ForgetRun {
  Face& face;
  ~ForgetRun() {
    while (face.t.keyboard.pending() > 0) face.t.keyboard.takeKey();
    face.t.commands.clear();
    face.t.clock.pauses.clear();
    face.t.tone.log.clear();
    face.t.printer.bytes.clear();
    face.t.printer.jobs.clear();
    face.t.printer.opened.clear();
  }
};

// Runs the steps from `next` until a wait for a key finds the key script dry.
void runUntilKeysEnd(Session& s, Next next) {
  try {
    runSteps(s, next);
  } catch (const ScriptEnded&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Face face;
  ForgetRun forget{face};
  const ProgramProfile& profile = face.program;
  const std::string fileName = "FUZZ" + std::string(profile.fileType);
  {
    std::ofstream out(face.t.labelsDir() / fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::string> records;
  const bool readable =
      face.t.files.readRecords(face.where, fileName, profile.records.size(), records) == 0;
  if (readable) {
    FUZZ_CHECK(records.size() == profile.records.size());
    for (const std::string& r : records) FUZZ_CHECK(r.size() <= LabelStore::MaxRecordSize);
    std::vector<std::string> again;
    FUZZ_CHECK(face.t.files.writeRecords(face.where, "ROUND" + std::string(profile.fileType),
                                         records) == 0);
    FUZZ_CHECK(face.t.files.readRecords(face.where, "ROUND" + std::string(profile.fileType),
                                        records.size(), again) == 0);
    FUZZ_CHECK(again == records);
  }

  Session s(face.platform, face.block, face.program);
  face.t.keyboard.type("FUZZ{Enter}");
  Next next;
  try {
    next = runStep(s, Next::to(Step::LoadLabel));
  } catch (const ScriptEnded&) {
    // The load refused the file and asks for a name again.
    FUZZ_CHECK(!readable);
    return 0;
  }
  FUZZ_CHECK(readable == (next.step == Step::OpenLabelScreen));
  if (!readable) return 0;
  FUZZ_CHECK(recordsOf(s.design, profile.records) == records);
  // The label screen with the loaded label, the review, one copy printed.
  face.t.keyboard.type("{Ins}Y1{Enter}");
  runUntilKeysEnd(s, next);
  return 0;
}
