// The terminal session: a label program's hold on a real terminal, and its
// clock. It takes the terminal over (raw mode, the alternate screen) when
// the program first reads a key, pauses or sounds a tone, and keeps the
// display up to date before every wait. Bytes typed are read as they come,
// also during pauses, tones and printer waits, and decoded into keys that
// wait in order until they are taken. Waits sleep in poll(): an idle
// program uses no processor time. Bracketed paste is on while the program
// has the terminal; ESCDELAY sets the Esc time-out.
//
// The roles the program sees are small classes over the session: the
// keyboard (terminal_keyboard.h), the tone (terminal_tone.h) and the
// printer's waits (terminal_device_waits.h).
//
// Between the programs of the suite the terminal is handed over by exec as
// it stands: in the program's modes and on the alternate screen, with the
// keys typed ahead (see typed_ahead.h), so that none is lost or echoed on
// the way and the shell's screen comes back when the suite ends. Any other
// program finds the terminal as a shell leaves it, and no key of ours.
#pragma once
#include <poll.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/key.h"
#include "platform/screen_model.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_render.h"
#include "platform/terminal/typed_ahead.h"

namespace quillory {

// What the program before this one in the suite handed over by exec, taken
// out of the environment as the program starts. When it brings the
// terminal in the program's modes, an ending signal gives the terminal back
// from then on, and so does an end before a session takes it up (a
// hand-over file that went bad meanwhile).
class HandedInTerminal {
 public:
  HandedInTerminal();
  ~HandedInTerminal() { giveBack(); }
  HandedInTerminal(const HandedInTerminal&) = delete;
  HandedInTerminal& operator=(const HandedInTerminal&) = delete;

  // The terminal back in its normal modes and on its normal screen, the
  // keys dropped; nothing when no terminal came or a session took it up.
  void giveBack();
  // What came, once, for the session that takes the terminal up.
  std::optional<typed_ahead::HandedIn> take();

 private:
  std::optional<typed_ahead::HandedIn> handed_;
};

// Who runs next on the terminal after an exec.
enum class NextProgram { OfTheSuite, Other };

class TerminalSession : public Clock {
 public:
  // Takes up what `handedIn` holds; time is `hostClock`'s (the host's
  // monotonic clock, which every face measures on), pauses its own.
  TerminalSession(ScreenModel& screen, HandedInTerminal& handedIn, Clock& hostClock);
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  std::int64_t nowMs() override;
  void pause(std::int64_t ms) override;

  // Takes the terminal over unless the program has it: the first time, or
  // again after restore() (the screen then comes back whole).
  void start();
  // Shows the screen model on the terminal as it stands now.
  void refresh();
  // Shows it when it was last shown a while ago: a long job's screen keeps
  // up without a write for every key looked for.
  void refreshNowAndThen();
  // Waits up to `timeoutMs` (-1: no limit) for typed bytes or a window
  // change, or for `also` (a descriptor and poll events) to be ready, and
  // takes in what was typed; true when `also` was ready.
  bool readInput(int timeoutMs, pollfd also = {-1, 0, 0});
  // Milliseconds until an unfinished key (a lone Esc) is due; -1: none is.
  int keyDueInMs();
  // The keys read so far, decoded.
  KeyDecoder& decoder() { return decoder_; }

  // Puts the terminal back in its normal mode and normal screen. Nothing
  // happens when it is already back or was never taken over.
  void restore();
  // Readies the terminal for the program that replaces this one by exec.
  // One of the suite gets it as it stands, the last screen (the leaving
  // box) shown, with the keys typed and not taken and the modes to give it
  // back in, in the environment. Any other gets it in its normal mode, on
  // its normal screen with the last screen painted there, and the keys
  // typed ahead, read or not, are dropped. restore() after it (the exec
  // failed) gives the terminal back and takes the hand-over back.
  void handOver(NextProgram next);
  // Ends the session leaving the last screen painted on the terminal's
  // normal screen, the cursor where the model has it (the refusal notice).
  void restoreLeavingScreen();

 private:
  // The terminal in the program's modes, on the alternate screen, and the
  // signal handlers ready to give it back and take it again.
  void takeOver();
  // What takes the terminal back to its normal screen.
  std::string leavingScreen() const;
  void takeResize();
  void takeWindowSize();

  ScreenModel& screen_;
  Clock& hostClock_;
  LocaleGlyphs glyphs_;
  KeyDecoder decoder_;
  TerminalCapabilities caps_;
  std::unique_ptr<TerminalDisplay> display_;  // made when the terminal is first taken over
  termios normalModes_{};
  int modesFd_ = -1;
  // The program has the terminal: in its modes, on the alternate screen
  // (also when the program before this one handed it over so).
  bool running_ = false;
  // What the program before this one left, until the terminal is taken over.
  std::optional<typed_ahead::HandedIn> handedIn_;
  std::int64_t lastRefreshMs_ = 0;
};

}  // namespace quillory
