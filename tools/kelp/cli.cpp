// The command table and its help texts, and the one option parser every command uses.
// Messages go to standard error as "kelp CMD: ..." so that a script's log says which
// invocation complained.
#include "cli.h"

#include <stdio.h>
#include <string.h>

#include "commands.h"

namespace kelp_tool {

namespace {

// PrintToolHelp and PrintCommandHelp both pass this through %s, so a percent sign in it would
// print as it stands. It ends in a line feed because the text after it starts on a line of its
// own.
const char kInputNote[] =
    "FILE is plain or gzip-compressed XML (detected from its content), or - for\n"
    "standard input (plain or gzip-compressed too). On a terminal, reading, parsing\n"
    "and writing an input over 100 MB show their progress on standard error.\n";

// The values ParseArguments lets through for --encoding; case counts, so UTF8 is turned down. The
// names are also spelled out in the option's help and in two error messages, which have to change
// with this list.
const char* const kEncodings[] = {"utf8", "legacy", "auto"};

// Compares whole strings with the command's own flags: -n is known to get but not to check, and
// --strict=1 matches nothing.
bool FindFlag(const Command& command, const std::string& arg) {
  for (const Flag& flag : command.flags)
    if (arg == flag.name) return true;
  return false;
}

}  // namespace

// Built on the first call and constant from then on, so the references and pointers handed out
// here and by FindCommand stay good while the program runs. Entries fill the fields of Command by
// position: the bare true or false is takes_output, which turns on -o in both the parser and the
// help, while the synopsis has to be kept in step with it by hand.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"check",
       "[--strict] FILE...",
       "report where each file is broken",
       "Loads each FILE and reports every one that does not parse, as\n"
       "  FILE:ROW:COL: error: MESSAGE\n"
       "followed by the offending line and a caret under the column (columns count tab\n"
       "stops of 4; the caret line copies the line's tabs, so it lines up at any tab\n"
       "width). After the library's message come the names of a mismatched end tag and\n"
       "of the element it fails to close, with where that one opened; the name of a\n"
       "repeated attribute; and, for input that ends too soon, the element it ends\n"
       "inside and where that opened, the error then placed at the end of the input.\n"
       "An error without a position is reported as FILE: error: MESSAGE. Files that\n"
       "load print nothing.\n",
       false,
       RunCheck,
       {{"--strict",
         "also report the first thing in a file that loads\n"
         "which XML 1.0 forbids, at its row and column: a\n"
         "second root element, text after the root, an\n"
         "unquoted attribute value, a name that is not an\n"
         "XML name, a bare '&', bad UTF-8, a forbidden\n"
         "character, '--' in a comment, a misplaced XML\n"
         "declaration, an undeclared entity, a repeated\n"
         "attribute, and every other rule of well-formed\n"
         "XML; entities declared in the internal DTD subset\n"
         "are checked where they are used, external ones\n"
         "are not read"}}},
      {"format",
       "FILE [-o OUT]",
       "write the indented layout",
       "Writes FILE in the indented layout that a saved document has: four spaces per\n"
       "level, one node per line. A byte-order mark the input had is kept.\n",
       true,
       RunFormat,
       {{"--keep-space",
         "refused: the indented layout writes white space of its own;\n"
         "use compact --keep-space"}}},
      {"compact",
       "[--keep-space] FILE [-o OUT]",
       "write the compact layout",
       "Writes FILE in the compact layout: no indentation and no line breaks between\n"
       "nodes, followed by one final line feed. A byte-order mark the input had is kept.\n",
       true,
       RunCompact,
       {{"--keep-space",
         "keep every byte of white space in text, blank text between\n"
         "elements included, instead of condensing it (line breaks and\n"
         "tabs in text are written as character references)"}}},
      {"get",
       "[--all | --count] [-n] FILE PATH",
       "print what a path selects: text, attribute values, XML",
       "Prints what PATH selects in FILE, followed by a line feed: the first match, or\n"
       "with --all every match, one per line, in document order. An element prints its\n"
       "text, or its compact XML when it holds elements; an attribute its value; text()\n"
       "the text itself. Values are printed as stored, with entities decoded.\n"
       "\n"
       "PATH is a small part of XPath, starting at the document:\n"
       "  NAME         child elements of that name (the first step names the root)\n"
       "  *            child elements of any name\n"
       "  /            between steps: the children of what the step before selected\n"
       "  //           at the start or between steps: at any depth below\n"
       "  STEP[N]      the N-th of what the step selects for each parent, from 1\n"
       "  STEP[@A]     those with an attribute A\n"
       "  STEP[@A='V'] those whose attribute A is V (quoted with ' or \")\n"
       "  /@A          the attribute A of each element selected (also NAME@A)\n"
       "  /text()      the text nodes of each element selected\n"
       "Predicates apply in turn: book[@lang][2] is the second book with a lang.\n"
       "  catalog/book[2]/title    //book[@lang='fr']/@id    //title/text()\n"
       "Exits with status 1 when the path selects nothing.\n",
       false,
       RunGet,
       {{"--all", "print every match, one per line"},
        {"--count", "print the number of matches instead (0, with status 1, for none)"},
        {"-n", "begin each line with FILE:ROW:COL: of the match"}}},
      {"stats",
       "FILE",
       "count the nodes and time the load",
       "Prints the numbers of elements, attributes, text and CDATA sections, comments,\n"
       "declarations and unknown nodes, the deepest element nesting (the root element\n"
       "is at depth 1), the input size, and the time the load took with its throughput\n"
       "in bytes of XML text per second.\n",
       false,
       RunStats,
       {}},
  };
  return commands;
}

// Gives null for a name that is not in the table. ExpectOperands dereferences the result
// unchecked, so the command name passed to it must be a real entry.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

void PrintToolHelp() {
  printf(
      "Usage: kelp COMMAND [ARGUMENTS]\n"
      "       kelp --help | --version\n"
      "\n"
      "Check, reformat and query XML files.\n"
      "\n"
      "Commands:\n");
  // Usages longer than this go on a line of their own, the summary on the next.
  const int kUsageWidth = 22;
  for (const Command& command : Commands()) {
    // "format FILE [-o OUT]" is 20 characters and shares its line with the summary. The usage of
    // check comes to 24, over the 22 allowed, so it stands alone, and an empty string padded to 22
    // puts its summary in the same column on the next line.
    std::string usage = std::string(command.name) + " " + command.synopsis;
    if (usage.size() > kUsageWidth)
      printf("  %s\n  %-*s %s\n", usage.c_str(), kUsageWidth, "", command.summary);
    else
      printf("  %-*s %s\n", kUsageWidth, usage.c_str(), command.summary);
  }
  printf(
      "\n"
      "%s"
      "OUT is a file, written only once complete and compressed when its name ends\n"
      "in .gz; without -o the result goes to standard output.\n"
      "\n"
      "Exit status: 0 on success, 1 when a file does not parse or get finds nothing,\n"
      "2 on a usage or I/O error.\n"
      "Run 'kelp COMMAND --help' for more on a command.\n",
      kInputNote);
}

void PrintCommandHelp(const Command& command) {
  printf("Usage: kelp %s %s\n\n%s\n%s", command.name, command.synopsis, command.help, kInputNote);
  printf(
      "\nOptions:\n"
      "  --encoding ENC    read FILE as utf8, as legacy (a single-byte encoding), or\n"
      "                    auto (the default: as its byte-order mark and declaration say)\n");
  // The same condition under which ParseArguments accepts -o, so the help of get or stats does not
  // offer an option that would be refused as unknown.
  if (command.takes_output) {
    printf(
        "  -o, --output OUT  write to OUT instead of standard output; OUT is replaced only\n"
        "                    once it is completely written, and compressed when its name\n"
        "                    ends in .gz\n");
  }
  // A flag's help may run over several lines; each continues under the first.
  for (const Flag& flag : command.flags) {
    // Two spaces, sixteen for the name and two more make the 20 columns by which continuation
    // lines are indented; a longer name would push its first line out of step.
    printf("  %-16s  ", flag.name);
    for (const char* line = flag.help; *line;) {
      const char* end = strchr(line, '\n');
      if (!end) end = line + strlen(line);
      printf("%s%.*s\n", line == flag.help ? "" : "                    ",
             static_cast<int>(end - line), line);
      // Steps over the line feed, but stays on the terminator when the last line has none, so that
      // the loop ends there instead of reading beyond the string.
      line = *end ? end + 1 : end;
    }
  }
}

// ParseArguments stores just the flags it found in the command's table, so asking for one the
// command does not list gives false, not an error. A flag given twice is stored twice, which makes
// no difference here.
bool Arguments::Has(const char* flag) const {
  for (const std::string& given : flags)
    if (given == flag) return true;
  return false;
}

int UsageError(const Command& command, const std::string& message) {
  fprintf(stderr, "kelp %s: %s\nTry 'kelp %s --help'.\n", command.name, message.c_str(),
          command.name);
  return kExitTrouble;
}

int IoError(const std::string& what, const std::string& reason) {
  fprintf(stderr, "kelp: %s: %s\n", what.c_str(), reason.c_str());
  return kExitTrouble;
}

// *status is written only on failure, so it means something only after false.
bool ExpectOperands(const char* command, const std::vector<std::string>& operands,
                    const std::vector<const char*>& names, int* status) {
  if (operands.size() == names.size()) return true;
  // The first name without an operand is the one reported: with FILE and PATH expected, one
  // operand gives "missing PATH", while three give "unexpected argument" with the third.
  std::string message = operands.size() < names.size()
                            ? std::string("missing ") + names[operands.size()]
                            : "unexpected argument '" + operands[names.size()] + "'";
  *status = UsageError(*FindCommand(command), message);
  return false;
}

// Goes through the arguments once, left to right, so operands and options may be mixed and a later
// -o or --encoding replaces an earlier one. The first bad option ends the parse and leaves in
// `parsed` what was stored before it, so use `parsed` only after true. The number of operands is
// not judged here; that is left to ExpectOperands or the command.
bool ParseArguments(const Command& command, const std::vector<std::string>& args, Arguments* parsed,
                    std::string* error) {
  bool options_done = false;
  bool have_output = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone - is too short to be an option and stays an operand, as does an empty argument. After
    // -- everything is an operand, which is how a file called -x.xml can be named.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      // Only noted: parsing goes on, so an unknown option further along still fails the parse.
      parsed->help = true;
    } else if (command.takes_output && (arg == "-o" || arg == "--output")) {
      if (i + 1 == args.size()) {
        *error = "option '" + arg + "' needs a file name";
        return false;
      }
      // The next argument is the name whatever it looks like: "-o --all" sets the output to --all.
      // Advancing i keeps the loop from reading it a second time as an option.
      parsed->output = args[++i];
      have_output = true;
    } else if (command.takes_output && arg.compare(0, 9, "--output=") == 0) {
      // The prefix is 9 characters long, so --output=a.xml leaves a.xml.
      parsed->output = arg.substr(9);
      have_output = true;
    } else if (arg == "--encoding" || arg.compare(0, 11, "--encoding=") == 0) {
      if (arg == "--encoding" && i + 1 == args.size()) {
        *error = "option '--encoding' needs utf8, legacy or auto";
        return false;
      }
      // Both spellings meet here, so one check serves them. The prefix is 11 characters:
      // --encoding=legacy leaves legacy, and a bare --encoding= leaves an empty name, which the
      // check rejects.
      parsed->encoding = arg == "--encoding" ? args[++i] : arg.substr(11);
      bool known = false;
      for (const char* name : kEncodings) known = known || parsed->encoding == name;
      if (!known) {
        *error = "unknown encoding '" + parsed->encoding + "' (utf8, legacy or auto)";
        return false;
      }
    } else if (FindFlag(command, arg)) {
      // Being listed is enough to be accepted. format lists --keep-space, so it passes here, and
      // the refusal its help speaks of has to be made later.
      parsed->flags.push_back(arg);
    } else {
      *error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // An empty `output` stands for standard output, so without this check --output= would quietly
  // print there. have_output tells that case from no option at all.
  if (have_output && parsed->output.empty()) {
    *error = "empty output file name";
    return false;
  }
  return true;
}

}  // namespace kelp_tool
