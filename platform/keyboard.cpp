// What the keyboard does with the keys a face gives: questions take typed
// keys only, and keys refused together share one reject tone.
#include "platform/keyboard.h"

namespace quillory {

template <typename Next>
std::optional<Key> Keyboard::typedKey(Next next) {
  for (;;) {
    std::optional<KeyInput> k = next();
    if (!k) return std::nullopt;
    if (!k->pasted) return k->key;
    refuse(*k);
  }
}

std::optional<Key> Keyboard::takeKey() {
  return typedKey([this] { return takeInput(); });
}

Key Keyboard::waitKey() {
  // waitInput() always gives a key, so a typed one comes in the end.
  return *typedKey([this] { return std::optional<KeyInput>(waitInput()); });
}

std::optional<Key> Keyboard::takeReadKey() {
  return typedKey([this] { return takeReadInput(); });
}

void Keyboard::refuse(const KeyInput& k) {
  const bool toned = lastRefused_ == k.arrival;
  lastRefused_ = k.arrival;
  if (!toned && rejectTone_) rejectTone_->sound(RejectToneHz, RejectToneTicks);
}

}  // namespace quillory
