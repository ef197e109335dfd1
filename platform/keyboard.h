// The keyboard: keys are taken one at a time, never echoed. Keys typed ahead
// wait in order until they are taken; nothing flushes them.
//
// A face gives the keys as they came in, typed or pasted, each with its
// arrival. Pasted text is for fields alone: a question (a Y/N box, a menu,
// a wait for Esc or the Space bar, the print job's key checks) takes only
// keys typed at the keyboard, and the keys of a paste that come while it
// waits are dropped. Keys refused together (one read, one paste) get one
// reject tone between them, not one each.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/key.h"
#include "platform/tone.h"

namespace quillory {

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // The next pending key as it came in, or nothing when none is pending.
  // Never waits.
  virtual std::optional<KeyInput> takeInput() = 0;
  // The next key as it came in; sleeps until one arrives.
  virtual KeyInput waitInput() = 0;

  // For a loop that looks for keys very often (the print job): readTyped()
  // takes in what was typed since the last look, at most one system call;
  // takeReadInput() is takeInput() among the keys already taken in, with
  // no system call. A face without that cost keeps the plain takeInput().
  virtual void readTyped() {}
  virtual std::optional<KeyInput> takeReadInput() { return takeInput(); }

  // The answer to a question: the next key typed at the keyboard, pasted
  // keys before it dropped. takeKey() and takeReadKey() give nothing when
  // no typed key is pending (as takeInput() and takeReadInput()).
  std::optional<Key> takeKey();
  Key waitKey();
  std::optional<Key> takeReadKey();

  // Refuses a key: the reject tone, unless the key refused last came
  // together with this one.
  void refuse(const KeyInput& k);
  // The tone that refusing sounds (the face's own); without one, refused
  // keys go silently.
  void refuseWith(Tone& tone) { rejectTone_ = &tone; }

 private:
  // A typed key, or nothing once `next` finds none; pasted keys are refused.
  template <typename Next>
  std::optional<Key> typedKey(Next next);

  Tone* rejectTone_ = nullptr;
  std::optional<std::uint32_t> lastRefused_;  // the arrival of the key refused last
};

}  // namespace quillory
