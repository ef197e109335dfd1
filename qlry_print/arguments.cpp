// Reading qlry-print's command line. Short options may be bundled (-tq) and
// take their value attached or as the next argument (-n5, -n 5); "--" ends
// the options.
#include "qlry_print/arguments.h"

#include <string_view>
#include <vector>

#include "platform/help_text.h"
#include "programs/program_list.h"

namespace quillory::qprint {
namespace {

std::optional<long> copiesOf(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > MaxCopies) return std::nullopt;
  return n;
}

// How the LABEL operand chooses its program: "(LB1 STRIPA, LB2 STRIPB)".
std::string programsByFileType() {
  std::string text;
  for (const ProgramEntry* p : programList()) {
    text += text.empty() ? "(" : ", ";
    text += std::string(p->fileType.substr(1)) + " " + std::string(p->name);
  }
  return text + ")";
}

}  // namespace

std::string usageText() {
  return "Usage: qlry-print [OPTION]... LABEL\n";
}

std::string helpText() {
  return usageText() +
         fillParagraph(
             "Print a stored label without a terminal, with the bytes its label program (" +
             programNamesText() + ") would send for the same label and copies.") +
         "\n" +
         fillParagraph(
             "LABEL is a label file name in the data directory of the hand-over file (ACME, "
             "acme.lb1), matched ignoring case, or a path with a \"/\" to a " +
             fileTypesText() + " file; the file type chooses the program " + programsByFileType() +
             ".") +
         "\n" +
         "  -H HANDOVER    the hand-over file (default: the menu program's default,\n"
         "                 $XDG_DATA_HOME/quillory/handover)\n"
         "  -n COPIES      copies to print, 1 to 9999 (default 1); with -m, copies of\n"
         "                 each record's label\n"
         "  -t             print the test label instead of copies (with -m: of the\n"
         "                 first record)\n"
         "  -p TARGET      print to TARGET (a device, a file, |COMMAND, cups:QUEUE)\n"
         "                 instead of the printer of slots 6 and 15\n"
         "  -m DATA.csv    merge: one label per record of the CSV file (first record\n"
         "                 names the fields, UTF-8); {NAME} in a label line is the\n"
         "                 field NAME (ignoring case), {{ and }} are braces\n"
         "      --preview  write the labels as text to standard output instead of\n"
         "                 printing (control strings left out)\n"
         "  -q             no progress on standard error\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 printed; 1 wrong use; 2 bad input (hand-over, label or data\n"
         "file); 3 a printer failure; 130 or 143 stopped by SIGINT or SIGTERM.\n"
         "Every check is made before the first byte is printed.\n"
         "\n"
         "Full documentation: man qlry-print\n";
}

std::variant<Parsed, UsageError> parseArguments(const std::vector<std::string>& args) {
  Parsed p;
  Options& o = p.options;
  std::vector<std::string> labels;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      labels.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a.starts_with("--")) {
      if (a == "--help")
        p.request = Request::Help;
      else if (a == "--version")
        p.request = Request::Version;
      else if (a == "--preview")
        o.preview = true;
      else
        return UsageError{"unknown option " + a};
      continue;
    }
    for (std::size_t j = 1; j < a.size(); ++j) {
      const char c = a[j];
      if (c == 't') {
        o.testLabel = true;
        continue;
      }
      if (c == 'q') {
        o.quiet = true;
        continue;
      }
      if (c != 'H' && c != 'n' && c != 'p' && c != 'm')
        return UsageError{"unknown option -" + std::string(1, c)};
      std::string value;
      if (j + 1 < a.size()) {
        value = a.substr(j + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return UsageError{"option -" + std::string(1, c) + " needs a value"};
      }
      if (value.empty()) return UsageError{"option -" + std::string(1, c) + " needs a value"};
      if (c == 'H') o.handover = value;
      if (c == 'p') o.target = value;
      if (c == 'm') o.dataFile = value;
      if (c == 'n') {
        auto n = copiesOf(value);
        if (!n) return UsageError{"copies must be a number from 1 to 9999, not \"" + value + "\""};
        o.copies = *n;
        o.copiesGiven = true;
      }
      break;
    }
  }
  if (p.request != Request::Run) return p;
  if (o.testLabel && o.copiesGiven) return UsageError{"-t prints one test label: it takes no -n"};
  if (labels.empty()) return UsageError{"no LABEL given"};
  if (labels.size() > 1) return UsageError{"one LABEL only, not " + std::to_string(labels.size())};
  o.label = labels.front();
  return p;
}

}  // namespace quillory::qprint
