// The executable's directory from /proc/self/exe.
#include "platform/posix/executable_path.h"

#include <system_error>

#include "platform/fatal_error.h"

namespace quillory {

// Takes the parent of the path that /proc/self/exe links to; shareDir builds on it and passes its
// FatalError on.
std::filesystem::path executableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty())
    throw FatalError("cannot find the program's own directory (/proc/self/exe): " +
                     error.message());
  return exe.parent_path();
}

std::filesystem::path shareDir() {
  // Works on the text alone: /usr/bin/../share/quillory becomes /usr/share/quillory, whether or
  // not it exists.
  return (executableDir() / ".." / "share" / "quillory").lexically_normal();
}

}  // namespace quillory
