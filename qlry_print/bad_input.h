// Bad input to qlry-print (hand-over file, label file, data file): one line
// naming the file and what is wrong with it; the run ends with status 2
// before anything is printed.
#pragma once
#include <stdexcept>
#include <string>

namespace quillory::qprint {

class BadInput : public std::runtime_error {
 public:
  explicit BadInput(const std::string& what) : std::runtime_error(what) {}
};

// "out of paper (27)", "file not found (53)", "failure 1013": a failure
// number in words, for a line on standard error.
std::string failureText(int failureNumber);

}  // namespace quillory::qprint
