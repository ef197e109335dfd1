// Runs a program of the suite on the real terminal: answers --help and
// --version and refuses options it does not know, reads the hand-over file
// named on the command line, sets up the terminal face with the screen
// library beside the executable, and turns every way out into the exit
// status of the contract with the terminal back in its normal mode.
//
// A label program (stripa, stripb, stripc) gets every platform part and the
// HandoverBlock (all slots empty without a file); the menu program (label,
// qlry, qlryx) gets the console and the keys, and names the label program
// that replaces it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/handover_file.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace quillory {

// Exit statuses shared by the commands.
constexpr int StatusWrongUse = 1;        // an unknown option, an extra operand
constexpr int StatusHandOverFailed = 1;  // the program to hand over to did not start
constexpr int StatusFatal = 2;           // a bad hand-over file, an installation fault

// How a command introduces itself in --help and in the answer to wrong use.
struct CommandHelp {
  std::string_view name;      // the command's name when argv[0] gives none
  std::string_view synopsis;  // the usage line after the name
  std::string_view text;      // the rest of --help: what it does, options, statuses
};

// The name the command was started under (the last part of argv[0]), so that
// qlry and qlryx answer as themselves.
std::string commandName(int argc, char** argv, std::string_view fallback);

// "Usage: NAME SYNOPSIS" and the help text on standard output; status 0.
int answerHelp(const std::string& name, const CommandHelp& help);
// "NAME (Quillory) VERSION", the copyright and the licence on standard
// output; status 0.
int answerVersion(const std::string& name);
// "NAME: WHAT" and the usage line on standard error; status StatusWrongUse.
int answerWrongUse(const std::string& name, const std::string& what, const CommandHelp& help);

// The command line of a command with at most one operand and only --help
// and --version: "--" ends the options, a lone "-" is an operand (a file
// of that name), anything else starting with "-" is wrong use.
struct CommandLine {
  std::string name;
  std::optional<std::string> operand;
  std::optional<int> exitStatus;  // set when the command has answered and ends
};
CommandLine readCommandLine(int argc, char** argv, const CommandHelp& help);

// A file name as the single operand of the next program: one that starts
// with "-" gets "./" in front, so that it is not taken for an option.
std::string asOperand(const std::string& path);

using ProgramBody = std::function<int(Platform&, const HandoverBlock&)>;

// What a label program's --help says of it alone; the rest (how it is
// started, the options, the exit statuses) is the same for all three.
struct LabelProgramHelp {
  std::string_view name;     // "stripa"
  std::string_view summary;  // what it lays out, ending in a blank line
  std::string_view manual;   // where the full documentation is, ending in a line end
};

int hostLabelProgram(int argc, char** argv, const LabelProgramHelp& help, const ProgramBody& body);

// The menu program's body: the label program (an executable beside this
// one) to start with the hand-over file, or nothing to end with status 0.
using MenuBody =
    std::function<std::optional<std::string>(Console&, Keyboard&, const HandoverBlock&)>;
// The hand-over file to use when none is named; throws FatalError when it
// cannot be had.
using DefaultHandover = std::function<std::string()>;

int hostMenuProgram(int argc, char** argv, const CommandHelp& help,
                    const DefaultHandover& defaultHandover, const MenuBody& body);

}  // namespace quillory
