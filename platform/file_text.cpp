// Reading a whole file with open, fstat and read.
#include "platform/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillory {

bool readFileText(const char* path, std::string& text) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  // One byte more than the size, so that the end shows in the same read;
  // a file that grew since fstat is read on in larger pieces.
  text.resize((ok && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0) + 1);
  std::size_t done = 0;
  while (ok) {
    if (done == text.size()) text.resize(text.size() * 2);
    ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(ok ? done : 0);
  return ok;
}

}  // namespace quillory
