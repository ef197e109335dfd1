// The screen manager: draws stored screens of the loaded library into the
// screen model on "~X:" commands, and keeps one saved copy of the screen.
//
//   ~X:L=LIB/                      load the library LIB
//   ~X:S=NAME/                     a whole stored screen
//   ~X:S=NAME,(r1,c1),(r2,c2)/     rows r1..r2, columns c1..c2 in their own place
//   ~X:S=NAME,(r1,c1),(r2,c2),(r3,c3)/   the same part with its top left at r3,c3
//   ~X:B=#1/                       save the screen
//   ~X:S=#1/                       restore the saved screen
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_library.h"
#include "platform/screen_model.h"

namespace quillory {

// One screen-manager command, built in code (the factories below) or read
// from its text. Its text (text()) is what the command log shows.
struct ScreenCommand {
  enum class Kind { LoadLibrary, WholeScreen, Part, SaveScreen, RestoreScreen };
  // A row and column of the 25 x 80 screen, counted from 1.
  struct Place {
    int row = 0, col = 0;
  };

  Kind kind = Kind::WholeScreen;
  // The library or screen name; for a command read from text, a view into
  // that text.
  std::string_view name = {};
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  int r3 = 0, c3 = 0;  // where the part goes; r1, c1 when drawn in place
  // The part's place is written out, also where it is its own.
  bool placed = false;

  static constexpr ScreenCommand loadLibrary(std::string_view library) {
    return {.kind = Kind::LoadLibrary, .name = library};
  }
  static constexpr ScreenCommand saveScreen() { return {.kind = Kind::SaveScreen}; }
  static constexpr ScreenCommand restoreScreen() { return {.kind = Kind::RestoreScreen}; }
  static constexpr ScreenCommand whole(std::string_view screen) {
    return {.kind = Kind::WholeScreen, .name = screen};
  }
  // Rows and columns `from` to `to` of `screen` in their own place.
  static constexpr ScreenCommand part(std::string_view screen, Place from, Place to) {
    return {Kind::Part, screen, from.row, from.col, to.row, to.col, from.row, from.col, false};
  }
  // The same part with its top left at `at`.
  static constexpr ScreenCommand part(std::string_view screen, Place from, Place to, Place at) {
    return {Kind::Part, screen, from.row, from.col, to.row, to.col, at.row, at.col, true};
  }

  // The command as the screen manager reads it: "~X:S=PRTMEN,(11,1),(14,80)/".
  std::string text() const;

  friend bool operator==(const ScreenCommand&, const ScreenCommand&) = default;
  // Whether `text` is this command written out (the command log holds text).
  friend bool operator==(const ScreenCommand& c, std::string_view text) { return c.text() == text; }
};

// Parses a command; nothing when the text is not one of the forms above or a
// rectangle does not fit the 25 x 80 screen. `error` tells what is wrong.
// The command's name is a view into `text`.
std::optional<ScreenCommand> parseScreenCommand(std::string_view text,
                                                std::string* error = nullptr);

class ScreenManager {
 public:
  ScreenManager(ScreenModel& screen, std::filesystem::path libraryDir);

  // Carries out a command; throws FatalError for a library that cannot be
  // loaded, a screen the library lacks or a part that does not fit the
  // screen.
  void execute(const ScreenCommand& command);
  // The same for the command's text; a text that does not parse is a
  // FatalError too.
  void execute(std::string_view command);

  const ScreenLibrary* library() const { return library_ ? &*library_ : nullptr; }
  static std::filesystem::path libraryFile(const std::filesystem::path& dir, std::string_view name);

 private:
  const StoredScreen& screenNamed(const ScreenCommand& command) const;

  ScreenModel& screen_;
  std::filesystem::path libraryDir_;
  std::optional<ScreenLibrary> library_;
  std::optional<ScreenModel::Grid> saved_;
};

}  // namespace quillory
