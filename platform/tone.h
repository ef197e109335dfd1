// The tone: a frequency sounded for a number of clock ticks of 1/18.2 second.
#pragma once

namespace quillory {

class Tone {
 public:
  virtual ~Tone() = default;
  // Sounds the tone and lasts its duration; keys typed meanwhile are kept.
  virtual void sound(int hertz, int ticks) = 0;
};

// The reject tone: a key that a field refuses, and pasted text that no
// question takes.
inline constexpr int RejectToneHz = 37;
inline constexpr int RejectToneTicks = 10;

// Milliseconds that a tone of `ticks` clock ticks lasts.
constexpr int toneMilliseconds(int ticks) {
  return static_cast<int>(ticks * 1000.0 / 18.2 + 0.5);
}

}  // namespace quillory
