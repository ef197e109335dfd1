// The command line of qlry-print: options and the one LABEL, read into a
// plain value, or the one line that says what is wrong with it.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/handover_file.h"
#include "qlry_print/record_list.h"

namespace quillory::qprint {

// What --preview=FILE writes, by the file's ending.
enum class PictureKind { Png, Svg, Pdf };

struct Options {
  std::optional<std::string> handover;  // -H; the menu program's default file when unset
  long copies = 1;                      // -n, 1 to 9999
  bool copiesGiven = false;
  std::optional<std::string> copiesField;  // -n {FIELD}: each record's copies from FIELD
  bool testLabel = false;                  // -t
  std::optional<std::string> target;       // -p, or -d as cups:QUEUE
  std::optional<PrinterKind> printerKind;  // --pages
  std::optional<std::string> dataFile;     // -m
  std::optional<char> delimiter;           // --delimiter; else found from the header line
  std::optional<std::string> encoding;     // --encoding; UTF-8 when unset
  bool transliterate = false;              // --transliterate
  bool squeeze = false;                    // --squeeze
  std::optional<RecordList> records;       // --records, --from-record
  std::optional<Serial> serial;            // --serial
  bool preview = false;                    // --preview (text)
  std::optional<std::string> picture;      // --preview=FILE
  PictureKind pictureKind = PictureKind::Png;
  bool quiet = false;  // -q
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

// The synopsis line, the line that follows a wrong use, and the whole
// --help text.
std::string usageText();
std::string tryHelpText();
std::string helpText();

inline constexpr long MaxCopies = 9999;

// A copy count from the command line or a record's field: 0 to 9999 when
// `zeroAllowed`, else 1 to 9999; blanks around it are allowed.
std::optional<long> copiesOf(std::string_view text, bool zeroAllowed);

}  // namespace quillory::qprint
