// The command line of qlry-print: options and the one LABEL, read into a
// plain value, or the one line that says what is wrong with it.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillory::qprint {

struct Options {
  std::optional<std::string> handover;  // -H; the menu program's default file when unset
  long copies = 1;                      // -n, 1 to 9999
  bool copiesGiven = false;
  bool testLabel = false;               // -t
  std::optional<std::string> target;    // -p
  std::optional<std::string> dataFile;  // -m
  bool preview = false;                 // --preview
  bool quiet = false;                   // -q
  std::string label;
};

enum class Request { Run, Help, Version };

struct Parsed {
  Request request = Request::Run;
  Options options;
};

struct UsageError {
  std::string message;  // one line, without the program name
};

std::variant<Parsed, UsageError> parseArguments(const std::vector<std::string>& args);

// The synopsis line, and the whole --help text.
std::string usageText();
std::string helpText();

inline constexpr long MaxCopies = 9999;

}  // namespace quillory::qprint
