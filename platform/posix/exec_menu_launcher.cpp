// Starting the next program with execv.
#include "platform/posix/exec_menu_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillory {

// Replaces the process image: startMenu runs its hook first, then execProgram builds the
// null-ended argument array; exec returns only when it fails, which becomes HandOverFailed.
void execProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) throw HandOverFailed("no program to start");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Exec discards text still in stdio buffers, so all output streams are flushed first.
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
