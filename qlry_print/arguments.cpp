// Reading qlry-print's command line with getopt_long: every option has a
// long form, --opt=VALUE and --opt VALUE both work, short options bundle
// (-tq) and take their value attached or as the next argument (-n5, -n 5),
// options and LABEL may come in any order, and "--" ends the options.
#include "qlry_print/arguments.h"

#include <getopt.h>
#include <iconv.h>

#include <string_view>
#include <vector>

#include "platform/help_text.h"
#include "programs/program_list.h"

namespace quillory::qprint {
namespace {

// Long options without a short form.
enum LongOnly {
  // Starting at 256 keeps these codes apart from the short options, whose codes are single
  // characters; optionName relies on that border.
  PagesOption = 256,
  DelimiterOption,
  EncodingOption,
  TransliterateOption,
  SqueezeOption,
  RecordsOption,
  FromRecordOption,
  SerialOption,
  PreviewOption,
  HelpOption,
  VersionOption,
};

// The last field of each row is the code that getopt_long returns, which ties a long option to its
// short form, and the row of nulls ends the table. The value of --preview is optional, so it
// counts only when joined with "=": in "--preview x.png" the file name is left over as an operand.
const option kLongOptions[] = {
    {"handover", required_argument, nullptr, 'H'},
    {"copies", required_argument, nullptr, 'n'},
    {"test", no_argument, nullptr, 't'},
    {"printer", required_argument, nullptr, 'p'},
    {"destination", required_argument, nullptr, 'd'},
    {"pages", required_argument, nullptr, PagesOption},
    {"merge", required_argument, nullptr, 'm'},
    {"delimiter", required_argument, nullptr, DelimiterOption},
    {"encoding", required_argument, nullptr, EncodingOption},
    {"transliterate", no_argument, nullptr, TransliterateOption},
    {"squeeze", no_argument, nullptr, SqueezeOption},
    {"records", required_argument, nullptr, RecordsOption},
    {"from-record", required_argument, nullptr, FromRecordOption},
    {"serial", required_argument, nullptr, SerialOption},
    {"preview", optional_argument, nullptr, PreviewOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};
// A leading ":" tells a missing value from an unknown option.
constexpr const char* kShortOptions = ":H:n:tp:d:m:q";

// The option `code` as the user may have typed it: "-n" or "--copies".
std::string optionName(int code, bool asLong) {
  // Code 'n' gives "--copies" when `asLong` is set and "-n" otherwise, while codes from 256 up
  // have no short form and come out long either way. The test of `o.name` skips the closing row.
  for (const option& o : kLongOptions)
    if (o.name && o.val == code && (asLong || code >= 256)) return std::string("--") + o.name;
  return "-" + std::string(1, static_cast<char>(code));
}

// How the LABEL operand chooses its program: "(LB1 STRIPA, LB2 STRIPB)".
std::string programsByFileType() {
  std::string text;
  for (const ProgramEntry* p : programList()) {
    text += text.empty() ? "(" : ", ";
    // Drops the dot of the file type: ".LB1" is shown as "LB1".
    text += std::string(p->fileType.substr(1)) + " " + std::string(p->name);
  }
  return text + ")";
}

std::optional<char> delimiterOf(std::string_view text) {
  if (text == "," || text == "comma") return ',';
  if (text == ";" || text == "semicolon") return ';';
  if (text == "tab" || text == "\t") return '\t';
  return std::nullopt;
}

// The character set is one that iconv knows.
bool knownEncoding(const std::string& name) {
  // Opening a conversion to UTF-8 is the test itself, so the descriptor is closed again at once.
  // Failure is reported as -1 cast to iconv_t, not as a null pointer.
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv_close(cd);
  return true;
}

std::optional<PictureKind> pictureKindOf(std::string_view file) {
  auto endsWith = [file](std::string_view end) {
    // A name that is nothing but the ending, such as ".png", is refused too.
    if (file.size() <= end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
      char c = file[file.size() - end.size() + i];
      // Folds only A to Z, whatever the locale, so the endings passed in must be in lower case:
      // "RUN.PDF" matches ".pdf".
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != end[i]) return false;
    }
    return true;
  };
  if (endsWith(".png")) return PictureKind::Png;
  if (endsWith(".svg")) return PictureKind::Svg;
  if (endsWith(".pdf")) return PictureKind::Pdf;
  return std::nullopt;
}

// What a value of `code` means for `o`; a message when it is wrong.
std::optional<std::string> take(Options& o, int code, const std::string& name,
                                const std::string& value) {
  auto quoted = [&] { return "\"" + value + "\""; };
  switch (code) {
    case 'H':
      o.handover = value;
      break;
    case 'n':
      // {QTY} stores the field name QTY. The size test sends "{}" on to the number check, which
      // refuses it.
      if (value.size() > 2 && value.front() == '{' && value.back() == '}') {
        o.copiesField = value.substr(1, value.size() - 2);
      } else if (auto n = copiesOf(value, false); n && value.find(' ') == std::string::npos) {
        // copiesOf ignores spaces around a number, so the extra search for a space is what refuses
        // " 5" on the command line.
        o.copies = *n;
      } else {
        return "copies must be a number from 1 to 9999 or {FIELD}, not " + quoted();
      }
      // Records that -n was used at all, so that checkTogether can tell "-n 1" from the default of
      // one copy.
      o.copiesGiven = true;
      break;
    case 'p':
    case 'd':
      // Both options fill the same field, so a second printer is refused whichever of the two
      // gives it.
      if (o.target) return "give one printer: -p or -d, once";
      // -d is shorthand: "-d office" is stored as "cups:office", just as -p would take it.
      o.target = code == 'd' ? "cups:" + value : value;
      break;
    case PagesOption:
      if (value == "pdf")
        o.printerKind = PrinterKind::Pages;
      else if (value == "raw")
        o.printerKind = PrinterKind::Raw;
      else
        return name + " takes pdf or raw, not " + quoted();
      break;
    case 'm':
      o.dataFile = value;
      break;
    case DelimiterOption:
      o.delimiter = delimiterOf(value);
      if (!o.delimiter) return name + " takes \",\", \";\" or tab, not " + quoted();
      break;
    case EncodingOption:
      if (!knownEncoding(value))
        return name + ": " + quoted() + " is no character set iconv knows (iconv -l lists them)";
      o.encoding = value;
      break;
    case RecordsOption:
    case FromRecordOption: {
      // --records and --from-record share this field, so either one after the other, or the same
      // one twice, is refused.
      if (o.records) return "give the records once: --records or --from-record";
      std::optional<RecordList> list =
          code == RecordsOption ? RecordList::parse(value) : RecordList::parse(value + "-");
      // --from-record=5 is parsed as the open range "5-". The search for "," and "-" is needed
      // because a value like "2,5" would turn into "2,5-", a list that --records takes.
      if (!list || (code == FromRecordOption && value.find_first_of(",-") != std::string::npos))
        return code == RecordsOption
                   ? name + " takes record numbers and ranges such as 2-50,75,90-, not " + quoted()
                   : name + " takes a record number, not " + quoted();
      o.records = std::move(list);
      break;
    }
    case SerialOption:
      o.serial = Serial::parse(value);
      if (!o.serial) return name + " takes a number of digits such as 1 or 0001, not " + quoted();
      break;
    case PreviewOption: {
      // The ending of the file name alone decides the kind of picture; the file is not opened
      // here.
      const auto kind = pictureKindOf(value);
      if (!kind) return name + "=FILE: FILE ends in .png, .svg or .pdf, not " + quoted();
      o.picture = value;
      o.pictureKind = *kind;
      break;
    }
    // Options without a value do not get this far, as parseArguments deals with them itself.
    default:
      break;
  }
  return std::nullopt;
}

// What only makes sense with other options.
std::optional<std::string> checkTogether(const Options& o) {
  // These checks wait until all options are read, because options may come in any order and -m may
  // follow the ones that need it.
  if (o.testLabel && o.copiesGiven) return "-t prints one test label: it takes no -n";
  if (o.copiesField && !o.dataFile) return "-n {FIELD} takes each record's copies: it needs -m";
  if (!o.dataFile) {
    if (o.records) return "--records and --from-record choose records of a data file: give -m";
    // Pairs each data file setting with its name, so the message names the first one given, in the
    // order of this list.
    for (auto [given, name] :
         {std::pair{o.delimiter.has_value(), "--delimiter"},
          std::pair{o.encoding.has_value(), "--encoding"},
          std::pair{o.transliterate, "--transliterate"}, std::pair{o.squeeze, "--squeeze"}})
      if (given) return std::string(name) + " is about the data file: give -m";
  }
  if (o.preview && o.picture) return "give one preview: --preview or --preview=FILE";
  return std::nullopt;
}

}  // namespace

// Reads a count of copies, ignoring spaces around it, and gives nothing for anything else. With
// `zeroAllowed` a 0 passes as well; the -n option does not allow it.
std::optional<long> copiesOf(std::string_view text, bool zeroAllowed) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The limit of four characters keeps `n` at 9999 or less, so the sum below cannot overflow. It
  // also refuses "00005", although its value would fit.
  if (text.empty() || text.size() > 4) return std::nullopt;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // The lower bound is 0 or 1 as the caller asks, and the upper one is MaxCopies in both cases.
  if (n < (zeroAllowed ? 0 : 1) || n > MaxCopies) return std::nullopt;
  return n;
}

std::string usageText() {
  return "Usage: qlry-print [OPTION]... LABEL\n";
}

std::string tryHelpText() {
  return "Try 'qlry-print --help'.\n";
}

std::string helpText() {
  // The paragraphs with program names and file types are filled, since their length changes with
  // the list, while the option lines are set by hand in fixed columns. The space after each \x
  // escape must stay, because such an escape takes in every hex digit that follows it.
  return usageText() +
         fillParagraph(
             "Print a stored label without a terminal, with the bytes its label "
             "program (" +
             programNamesText() + ") would send for the same label and copies.") +
         "\n" +
         fillParagraph(
             "LABEL is a label file name in the data directory of the hand-over file "
             "(ACME, acme.lb1), matched ignoring case, or a path with a \"/\" to a " +
             fileTypesText() + " file; the file type chooses the program " + programsByFileType() +
             ".") +
         "\n"
         "  -H, --handover=FILE    the hand-over file (default: the menu program's,\n"
         "                         $XDG_DATA_HOME/quillory/handover)\n"
         "  -n, --copies=N         copies, 1 to 9999 (default 1); with -m, of each\n"
         "                         record's label\n"
         "  -n {FIELD}             with -m: each record's copies from its field FIELD\n"
         "                         (0 to 9999; 0 skips the record)\n"
         "  -t, --test             the test label instead of copies (with -m: of the\n"
         "                         first record)\n"
         "  -p, --printer=TARGET   print to TARGET (a device, a file, |COMMAND,\n"
         "                         cups:QUEUE) instead of the printer of slots 6 and 15\n"
         "  -d, --destination=QUEUE  the same as -p cups:QUEUE\n"
         "      --pages=pdf|raw    the printer takes pages (one PDF a job) or raw text\n"
         "  -m, --merge=DATA       merge: one label per record of the CSV file DATA\n"
         "                         (- is standard input; the first record names the\n"
         "                         fields); {NAME} in a label line is the field NAME\n"
         "                         (ignoring case), {{ and }} are braces\n"
         "      --delimiter=C      the field separator: , ; or tab (default: the one\n"
         "                         the header line holds)\n"
         "      --encoding=NAME    the data file's character set (WINDOWS-1252,\n"
         "                         ISO-8859-1, ...; default UTF-8)\n"
         "      --transliterate    a character code page 437 lacks becomes its nearest\n"
         "                         form (\xC5\x81 L, \xC5\x92 OE) instead of an error\n"
         "      --squeeze          empty lines of a merged label close up\n"
         "      --records=LIST     only these records, by their line numbers (2-50,75,90-)\n"
         "      --from-record=N    the records from N on: resumes a stopped run\n"
         "      --serial=START     {#} in a label line is the label's number, from START\n"
         "                         (default 1), with at least START's digits (0001)\n"
         "      --preview          write the labels as text to standard output instead\n"
         "                         of printing (control strings left out)\n"
         "      --preview=FILE     a picture of the run instead of printing: FILE.png or\n"
         "                         FILE.svg the first labels on their stock, FILE.pdf\n"
         "                         every label as a page printer prints it\n"
         "  -q, --quiet            no progress on standard error\n"
         "      --help             display this help and exit\n"
         "      --version          output version information and exit\n"
         "\n"
         "Exit status: 0 printed; 1 wrong use; 2 bad input (hand-over, label or data\n"
         "file); 3 a printer failure; 130 or 143 stopped by SIGINT or SIGTERM.\n"
         "Every check is made before the first byte is printed.\n"
         "\n"
         "Full documentation: man qlry-print\n";
}

// Reads the options one by one, with flags set in the loop and values handed to take, then checks
// the combination and picks the label. The first mistake found ends the reading with a UsageError,
// and nothing is printed from here.
std::variant<Parsed, UsageError> parseArguments(const std::vector<std::string>& args) {
  Parsed p;
  Options& o = p.options;
  // getopt_long permutes its argv: it gets copies, and starts afresh.
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  // getopt_long starts reading at index 1, so a program name has to fill index 0; `args` comes
  // without one.
  copies.push_back("qlry-print");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once `copies` is complete, since growing the vector could move the
  // strings away from under them.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());
  // Zero rather than 1 makes the GNU getopt_long reset its inner state too, so a second call in
  // the same process does not go on from the first.
  optind = 0;
  // Keeps getopt_long from writing its own messages to standard error, as the errors are returned
  // to the caller instead.
  opterr = 0;
  for (;;) {
    int longIndex = -1;
    const int code = ::getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &longIndex);
    if (code == -1) break;
    // What the user typed for the option just read.
    const char* last = argv[static_cast<std::size_t>(optind - 1)];
    const std::string typed = last ? last : "";
    const bool asLong = typed.starts_with("--");
    if (code == '?') {
      if (asLong) {
        const std::string name = typed.substr(0, typed.find('='));
        // getopt_long answers '?' both for an option it does not know and for a value given to one
        // that takes none. Finding the name in the table tells them apart: "--quiet=1" is known
        // and gets its own message.
        for (const option& l : kLongOptions)
          if (l.name && name == std::string("--") + l.name && l.has_arg == no_argument)
            return UsageError{"option " + name + " takes no value"};
        return UsageError{"unknown option " + name};
      }
      return UsageError{"unknown option -" + std::string(1, static_cast<char>(optopt))};
    }
    if (code == ':') return UsageError{"option " + optionName(optopt, asLong) + " needs a value"};
    // `longIndex` stays -1 for a short option. For a long one the name comes from the table, so an
    // abbreviation such as "--cop" is reported as "--copies".
    const std::string name =
        longIndex >= 0 ? std::string("--") + kLongOptions[longIndex].name : optionName(code, false);
    // In this switch `continue` goes on to the next option, while `break` leads to the handling of
    // a value below.
    switch (code) {
      case 't':
        o.testLabel = true;
        continue;
      case 'q':
        o.quiet = true;
        continue;
      case TransliterateOption:
        o.transliterate = true;
        continue;
      case SqueezeOption:
        o.squeeze = true;
        continue;
      case HelpOption:
        // Does not return yet: a mistake in a later option is still reported, and a later
        // --version replaces this request.
        p.request = Request::Help;
        continue;
      case VersionOption:
        p.request = Request::Version;
        continue;
      case PreviewOption:
        // Without "=" there is no value, and the preview is text. With "=FILE" the value goes on
        // to take, which sets the picture instead.
        if (!optarg) {
          o.preview = true;
          continue;
        }
        break;
      default:
        break;
    }
    const std::string value = optarg ? optarg : "";
    // Refuses "--copies=" and -n with an empty argument alike, so take can count on a value that
    // is not empty.
    if (value.empty()) return UsageError{"option " + name + " needs a value"};
    if (auto wrong = take(o, code, name, value)) return UsageError{*wrong};
  }
  // Help and version skip the checks below, so they work without a LABEL and with options that do
  // not go together.
  if (p.request != Request::Run) return p;
  if (auto wrong = checkTogether(o)) return UsageError{*wrong};
  // By now getopt_long has moved the operands behind the options, so they run from `optind` to the
  // end. For "acme -n 5", argc is 4 and `optind` is 3, which leaves one label.
  const int labels = argc - optind;
  if (labels == 0) return UsageError{"no LABEL given"};
  if (labels > 1) return UsageError{"one LABEL only, not " + std::to_string(labels)};
  o.label = argv[static_cast<std::size_t>(optind)];
  return p;
}

}  // namespace quillory::qprint
