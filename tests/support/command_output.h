// What a shell command writes to its standard output (the tests read PDFs
// back with poppler's tools this way).
#pragma once
#include <cstdio>
#include <string>

namespace quillory::testing {

inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace quillory::testing
