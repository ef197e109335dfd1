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

struct ScreenCommand {
  enum class Kind { LoadLibrary, WholeScreen, Part, SaveScreen, RestoreScreen };
  Kind kind = Kind::WholeScreen;
  std::string name;  // library or screen name
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  int r3 = 0, c3 = 0;  // where the part goes; r1, c1 when drawn in place
};

// Parses a command; nothing when the text is not one of the forms above or a
// rectangle does not fit the 25 x 80 screen. `error` tells what is wrong.
std::optional<ScreenCommand> parseScreenCommand(std::string_view text,
                                                std::string* error = nullptr);

class ScreenManager {
 public:
  ScreenManager(ScreenModel& screen, std::filesystem::path libraryDir);

  // Carries out a command; throws FatalError for a command that does not parse,
  // a library that cannot be loaded or a screen the library lacks.
  void execute(std::string_view command);

  const ScreenLibrary* library() const { return library_ ? &*library_ : nullptr; }
  static std::filesystem::path libraryFile(const std::filesystem::path& dir, std::string_view name);

 private:
  const StoredScreen& screenNamed(const std::string& name, std::string_view command) const;

  ScreenModel& screen_;
  std::filesystem::path libraryDir_;
  std::optional<ScreenLibrary> library_;
  std::optional<ScreenModel::Grid> saved_;
};

}  // namespace quillory
