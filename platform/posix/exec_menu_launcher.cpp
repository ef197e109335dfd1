// Starting the next program with execv, and telling the suite's own
// programs from any other.
#include "platform/posix/exec_menu_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/posix/executable_path.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// The file the exec of a name without "/" starts: the first executable
// file of that name in a directory of PATH.
fs::path foundOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const fs::path candidate = fs::path(dir.empty() ? "." : std::string(dir)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

}  // namespace

bool isProgramOfTheSuite(const std::string& program) {
  if (program.empty()) return false;
  const fs::path file =
      program.find('/') != std::string::npos ? fs::path(program) : foundOnPath(program);
  if (file.empty()) return false;
  const fs::path here = executableDir();
  std::error_code error;
  for (const char* name : {"label", "stripa", "stripb", "stripc"})
    if (fs::equivalent(file, here / name, error)) return true;
  return false;
}

void execProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) throw HandOverFailed("no program to start");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::fflush(nullptr);
  if (argv[0].find('/') != std::string::npos) {
    ::execv(args[0], args.data());
  } else {
    ::execvp(args[0], args.data());
  }
  throw HandOverFailed("cannot start " + argv[0] + ": " + std::strerror(errno));
}

void ExecMenuLauncher::startMenu() {
  if (beforeExec_) beforeExec_();
  execProgram(argv_);
}

}  // namespace quillory
