// qlry-print run in-process on a captured printer: a temporary drive C with
// the data directory LABELS, a hand-over file naming it, and the streams and
// stop signal of the run kept for the test to read.
#pragma once
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/handover_file.h"
#include "platform/testing/test_devices.h"
#include "qlry_print/print_run.h"
#include "tests/support/file_bytes.h"

namespace quillory::testing {

// Forwards to the test's printer, which outlives the run; `afterWrite` lets
// a test act between two writes (a signal arriving mid-job).
class ForwardingPrinter : public PrinterDevice {
 public:
  // `whileFollowed`, when set, makes close() a spooler's: everything has
  // been sent, and it runs (a signal may come) before the cancel check is
  // asked; true from the check abandons the job instead.
  ForwardingPrinter(TestPrinter& p, std::function<void(int)> afterWrite,
                    std::function<bool()> cancelCheck, std::function<void()> whileFollowed)
      : p_(p),
        afterWrite_(std::move(afterWrite)),
        cancelCheck_(std::move(cancelCheck)),
        whileFollowed_(std::move(whileFollowed)) {}
  int open(std::string_view name) override { return p_.open(name); }
  int offer(std::string_view bytes, std::size_t& accepted) override {
    int r = p_.offer(bytes, accepted);
    if (afterWrite_) afterWrite_(p_.writes);
    return r;
  }
  int wait() override { return p_.wait(); }
  std::uint64_t delivered() override { return p_.delivered(); }
  std::size_t batchSize() const override { return p_.batchSize(); }
  int close() override {
    if (whileFollowed_ && p_.isOpen()) {
      whileFollowed_();
      if (cancelCheck_ && cancelCheck_()) return p_.abandon();
    }
    return p_.close();
  }
  int abandon() override { return p_.abandon(); }
  bool isOpen() const override { return p_.isOpen(); }

 private:
  TestPrinter& p_;
  std::function<void(int)> afterWrite_;
  std::function<bool()> cancelCheck_;
  std::function<void()> whileFollowed_;
};

struct QprintRun {
  QprintRun() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qlry-print-test-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    std::filesystem::create_directories(labelsDir());
    writeHandover(HandoverBlock{});
  }
  ~QprintRun() { std::filesystem::remove_all(root); }
  QprintRun(const QprintRun&) = delete;
  QprintRun& operator=(const QprintRun&) = delete;

  std::filesystem::path labelsDir() const { return root / "C" / "LABELS"; }
  std::string handover() const { return (root / "handover").string(); }

  // Drive C, data directory LABELS, printer LPT1: and the slots of `b` that
  // are set, as LABEL would write them.
  void writeHandover(const HandoverBlock& b) {
    std::string text = "0=C\n1=1\n3=LABELS\n6=LPT1\n15=:\n";
    for (int n : {7, 8, 9, 11}) {
      if (b.slot(n).empty()) continue;
      text += std::to_string(n) + "=";
      for (char c : b.slot(n)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        text += c >= 32 && c < 127 && c != '\\' ? std::string(1, static_cast<char>(c))
                                                : std::string(hex);
      }
      text += "\n";
    }
    text += "mount C=" + (root / "C").string() + "\n";
    put(handover(), text);
  }

  void putFile(const std::string& name, std::string_view bytes) const { put(root / name, bytes); }
  std::string path(const std::string& name) const { return (root / name).string(); }

  // Runs `args` (with -H the hand-over file unless given).
  int run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    qprint::RunContext c{
        [this](std::vector<std::pair<std::string, std::string>> d,
               std::function<bool()> cancelCheck) -> std::unique_ptr<PrinterDevice> {
          devices = std::move(d);
          return std::make_unique<ForwardingPrinter>(printer, afterWrite, std::move(cancelCheck),
                                                     whileFollowed);
        },
        [this] { return handover(); },
        out,
        err,
        terminal,
        clock,
        &stop,
    };
    return qprint::runCommand(args, c);
  }

  std::filesystem::path root;
  TestPrinter printer;
  std::vector<std::pair<std::string, std::string>> devices;  // as the run gave them
  std::function<void(int)> afterWrite;
  std::function<void()> whileFollowed;  // see ForwardingPrinter
  std::ostringstream out, err;
  bool terminal = false;
  TestClock clock;  // moved by the test alone
  volatile std::sig_atomic_t stop = 0;
};

// While it lives, the run's spools go to `dir` (TMPDIR); one that names no
// directory leaves a run no room for them.
class SpoolDirectoryAs {
 public:
  explicit SpoolDirectoryAs(const std::string& dir) {
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~SpoolDirectoryAs() {
    if (was_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", was_.c_str(), 1);
  }
  SpoolDirectoryAs(const SpoolDirectoryAs&) = delete;
  SpoolDirectoryAs& operator=(const SpoolDirectoryAs&) = delete;

 private:
  std::string was_;
};

}  // namespace quillory::testing
