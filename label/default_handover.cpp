// Finding and, on first use, making the default hand-over file.
#include "label/default_handover.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fatal_error.h"
#include "platform/handover_file.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

std::string homeDir() {
  // An empty HOME counts as unset, so the password entry of the real user is tried next.
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  throw FatalError("cannot find the home directory (HOME is not set)");
}

// Where quillory's own data lives; only an absolute XDG_DATA_HOME counts.
std::string dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  return homeDir() + "/.local/share";
}

void makeDirs(const fs::path& dir) {
  // The error_code form reports failure without throwing, so the caller sees a FatalError; folders
  // that already exist are no error.
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw FatalError("cannot create " + dir.string() + ": " + error.message());
}

}  // namespace

std::string defaultHandoverFile() {
  const std::string home = dataHome();
  const fs::path file = fs::path(home) / "quillory" / "handover";
  std::error_code error;
  // An existing file is returned untouched, so the defaults never overwrite it.
  if (fs::exists(file, error)) return file.string();
  // This also makes the quillory folder, which must exist before the partial file can be opened in
  // it.
  makeDirs(fs::path(home) / "quillory" / "C" / "LABELS");
  // Written beside the target and renamed, so a half-written file never stands under the final
  // name.
  const fs::path partial = file.string() + ".new";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << defaultHandoverText(home);
    // Closing flushes the buffer, so the test below also catches a late write failure.
    out.close();
    if (!out) {
      fs::remove(partial, error);
      throw FatalError("cannot write " + partial.string());
    }
  }
  fs::rename(partial, file, error);
  if (error) {
    // Taken first because remove() overwrites the error.
    const std::string why = error.message();
    fs::remove(partial, error);
    throw FatalError("cannot create " + file.string() + ": " + why);
  }
  return file.string();
}

}  // namespace quillory
