// What a label program stands on: every platform interface in one bundle.
#pragma once
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/label_store.h"
#include "platform/menu_launcher.h"
#include "platform/page_writer.h"
#include "platform/printer_device.h"
#include "platform/tone.h"

namespace quillory {

struct Platform {
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Tone& tone;
  LabelStore& files;
  PrinterDevice& printer;
  MenuLauncher& menu;
  PageMaker& pages;
};

}  // namespace quillory
