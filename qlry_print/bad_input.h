// Bad input to qlry-print (hand-over file, label file, data file): one line
// naming the file and what is wrong with it; the run ends with status 2
// before anything is printed.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillory::qprint {

class BadInput : public std::runtime_error {
 public:
  explicit BadInput(const std::string& what) : std::runtime_error(what) {}
};

// "out of paper (27)", "file not found (53)", "failure 1013": a failure
// number in words, for a line on standard error.
std::string failureText(int failureNumber);

// `text` as it may go to a terminal: printable UTF-8 as it is; every byte
// of anything else (control characters, which could start an escape
// sequence, invisible marks that reorder or hide text, bytes that are not
// UTF-8) as \xHH. Names and values from the inputs reach messages so.
std::string shownSafely(std::string_view text);

}  // namespace quillory::qprint
