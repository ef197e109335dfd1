// The whole test face in one object: the screen model with the real screen
// manager and library, scripted keys, the test clock, tone log, printer
// capture, menu hand-over record, and label files in a temporary directory
// (drive C mounted there, with the data directory LABELS) behind a fault
// injector. Every screen-manager command is logged.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/handover_file.h"
#include "platform/pages/cairo_pages.h"
#include "platform/platform.h"
#include "platform/posix/posix_label_store.h"
#include "platform/screen_manager.h"
#include "platform/screen_model.h"
#include "platform/testing/fault_injecting_store.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_keyboard.h"

namespace quillory {

class TestPlatform {
 public:
  // `libraryDir` holds the screen library files (QLRY.screens).
  explicit TestPlatform(const std::filesystem::path& libraryDir);
  ~TestPlatform();
  TestPlatform(const TestPlatform&) = delete;
  TestPlatform& operator=(const TestPlatform&) = delete;

  Platform platform() {
    return Platform{console, keyboard, clock, tone, store, printer, launcher, pages};
  }
  // The host directory of drive C, and of C:\LABELS.
  std::filesystem::path driveC() const { return root_ / "C"; }
  std::filesystem::path labelsDir() const { return root_ / "C" / "LABELS"; }
  std::filesystem::path root() const { return root_; }

  // A HandoverBlock as LABEL gives it by default: drive C, directory LABELS,
  // printer LPT1 with the caption PRINTER 1.
  static HandoverBlock defaultBlock();

  ScreenModel screen;
  ScreenManager manager;
  Console console;
  TestKeyboard keyboard;
  TestClock clock;
  TestTone tone{clock};
  TestPrinter printer;
  TestMenuLauncher launcher;
  CairoPageMaker pages;
  std::vector<std::string> commands;  // every screen-manager command, in order

 private:
  std::filesystem::path root_;

 public:
  PosixLabelStore files;
  FaultInjectingStore store{files};
};

}  // namespace quillory
