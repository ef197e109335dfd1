// The keyboard: keys are taken one at a time, never echoed. Keys typed ahead
// wait in order until they are taken; nothing flushes them.
#pragma once
#include <optional>

#include "platform/key.h"

namespace quillory {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next pending key, or nothing when none is pending. Never waits.
  virtual std::optional<Key> takeKey() = 0;
  // The next key; sleeps until one arrives.
  virtual Key waitKey() = 0;

  // For a loop that looks for keys very often (the print job): readTyped()
  // takes in what was typed since the last look, at most one system call;
  // takeReadKey() is takeKey() among the keys already taken in, with no
  // system call. A face without that cost keeps the plain takeKey().
  virtual void readTyped() {}
  virtual std::optional<Key> takeReadKey() { return takeKey(); }
};

}  // namespace quillory
