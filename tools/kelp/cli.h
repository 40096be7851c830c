// Command-line plumbing shared by the kelp commands: exit statuses, the command table,
// option parsing and the two kinds of complaint (usage, I/O).
#ifndef KELP_TOOLS_KELP_CLI_H_
#define KELP_TOOLS_KELP_CLI_H_

#include <string>
#include <vector>

namespace kelp_tool {

// Exit statuses: a command either did its job, found the input wanting (a file that does
// not parse, a path that addresses nothing), or could not run at all.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitTrouble = 2 };

struct Arguments;

// An on/off option of one command, such as --strict.
struct Flag {
  const char* name;  // as typed: "--strict", "-n"
  const char* help;  // its line in the command's help
};

// An option that takes values, such as -N P=URI or --set PATH VALUE; it may be given
// more than once, and the values are kept in the order given.
struct ValueOption {
  const char* name;      // as typed: "-N", "--set"
  int values;            // how many arguments follow it
  const char* metavars;  // its arguments, for the help: "PATH VALUE"
  const char* help;      // its line in the command's help
};

struct Command {
  const char* name;
  const char* synopsis;  // the arguments after the name, for the usage lines
  const char* summary;   // one line for the tool's help
  const char* help;      // the rest of the command's --help text
  bool takes_output;     // accepts -o OUT
  int (*run)(const Arguments& args);
  std::vector<Flag> flags;                // the on/off options it accepts
  std::vector<ValueOption> options = {};  // the options with values it accepts
  const char* output_help = nullptr;      // what -o names, when it is not the result's file
};

// Every command, in the order the help lists them.
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

void PrintToolHelp();
void PrintCommandHelp(const Command& command);

// Reports a misuse of `command` on standard error with a pointer to its help; returns
// kExitTrouble.
int UsageError(const Command& command, const std::string& message);

// Reports that `what` (a file name, or "<stdout>") could not be read or written; returns
// kExitTrouble.
int IoError(const std::string& what, const std::string& reason);

// Reports "WHAT: error: Memory allocation failed." (the library's message for it);
// returns kExitFailed. Every command ends so when memory runs out, never in an abort.
int OutOfMemory(const std::string& what);

// Checks that `operands` holds exactly the operands named in `names` (such as
// {"FILE", "PATH"}); otherwise reports the usage error, stores its status in *status and
// returns false.
bool ExpectOperands(const char* command, const std::vector<std::string>& operands,
                    const std::vector<const char*>& names, int* status);

// Splits a command's arguments into operands and its options. Handles -h/--help,
// -o OUT/--output OUT/--output=OUT when the command takes them, --encoding ENC and
// --max-size SIZE (every command reads a FILE), the command's flags,
// "--" and "-" (an operand). Returns false with `error` set for an unknown or
// incomplete option.
struct Arguments {
  std::vector<std::string> operands;
  std::string output;  // empty: standard output
  bool help = false;
  std::vector<std::string> flags;  // the flags given, by the names the command lists
  std::string encoding = "auto";   // --encoding: "utf8", "legacy" or "auto"
  // The value options given, in order: the name as the command lists it, then its values.
  std::vector<std::vector<std::string>> options;
  size_t max_size = 0;  // --max-size, in bytes; 0: none

  bool Has(const char* flag) const;
};
bool ParseArguments(const Command& command, const std::vector<std::string>& args, Arguments* parsed,
                    std::string* error);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_CLI_H_
