// An installation fault (a missing or broken screen library, a command that
// does not parse): the program restores the terminal and stops with one line
// on standard error and exit status 2. Never used for what a user types.
#pragma once
#include <stdexcept>
#include <string>

namespace quillory {

class FatalError : public std::runtime_error {
 public:
  explicit FatalError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillory
