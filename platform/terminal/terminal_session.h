// The terminal session: the keyboard, the clock and the tone of a label
// program on a real terminal. It takes the terminal over (raw mode, the
// alternate screen) when the program first reads a key, pauses or
// sounds a tone, and keeps the display up to date before every wait.
// Bytes typed are read as they come, also during pauses and tones, and
// decoded into keys that wait in order until they are taken. Waits sleep in
// poll(): an idle program uses no processor time. Bracketed paste is on
// while the program has the terminal; ESCDELAY sets the Esc time-out.
//
// Between the programs of the suite the terminal is handed over by exec:
// the alternate screen stays up, and the keys typed ahead go with it (see
// typed_ahead.h), so that none is lost on the way.
#pragma once
#include <poll.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/posix/posix_printer.h"
#include "platform/screen_model.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_render.h"
#include "platform/tone.h"

namespace quillory {

class TerminalSession : public Keyboard, public Clock, public Tone, public DeviceWaits {
 public:
  explicit TerminalSession(ScreenModel& screen);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  std::optional<KeyInput> takeInput() override;
  KeyInput waitInput() override;
  void readTyped() override;
  std::optional<KeyInput> takeReadInput() override;
  // The printer's waits: the screen shown, then one poll on `fd`, the
  // keyboard and window changes, ending by `untilMs` or when an unfinished
  // key (a lone Esc) is due.
  bool waitFor(int fd, short events, std::int64_t untilMs) override;
  std::int64_t nowMs() override;
  void pause(std::int64_t ms) override;
  void sound(int hertz, int ticks) override;

  // Puts the terminal back in its normal mode and normal screen. Nothing
  // happens when it is already back or was never taken over.
  void restore();
  // Readies the terminal for the program that replaces this one by exec:
  // the terminal in its normal mode and on its normal screen, the last
  // screen (the leaving box) painted there, and the keys typed and not taken
  // handed over in the environment. restore() after it (the exec failed)
  // takes the keys back.
  void handOver();
  // Ends the session leaving the last screen painted on the terminal's
  // normal screen, the cursor where the model has it (the refusal notice).
  void restoreLeavingScreen();

 private:
  void start();
  // What takes the terminal back to its normal screen.
  std::string leavingScreen() const;
  void refresh();
  void refreshNowAndThen();
  // Waits up to `timeoutMs` (-1: no limit) for typed bytes or a window
  // change, or for `also` (a descriptor and poll events) to be ready, and
  // takes in what was typed; true when `also` was ready.
  bool readInput(int timeoutMs, pollfd also = {-1, 0, 0});
  int decoderWaitMs();
  void takeResize();
  void takeWindowSize();

  ScreenModel& screen_;
  LocaleGlyphs glyphs_;
  KeyDecoder decoder_;
  TerminalCapabilities caps_;
  std::unique_ptr<TerminalDisplay> display_;  // made when the terminal is first taken over
  termios normalModes_{};
  int modesFd_ = -1;
  bool running_ = false;  // the program has the terminal
  // The keys the program before this one left, until the terminal is taken over.
  std::optional<KeyDecoder::Backlog> handedIn_;
  std::int64_t lastRefreshMs_ = 0;
};

}  // namespace quillory
