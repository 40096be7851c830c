// The command table and its help texts, and the one option parser every command uses.
// Messages go to standard error as "kelp CMD: ..." so that a script's log says which
// invocation complained.
#include "cli.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "commands.h"

namespace kelp_tool {

namespace {

// Both help printers pass this text through a "%s" argument, so it is printed as it stands. It has
// to end in a line feed, because the text that follows it starts on a fresh line.
const char kInputNote[] =
    "FILE is plain or gzip-compressed XML (detected from its content), or - for\n"
    "standard input (plain or gzip-compressed too), and may hold several documents\n"
    "one after another. check, compact, stats, split and get read it as it comes, in\n"
    "memory that does not grow with it. On a terminal, reading, parsing and writing\n"
    "an input over 100 MB show their progress on standard error.\n";

// ParseArguments accepts exactly these spellings, lower case only. The names are also written out
// by hand in its two error messages and in PrintCommandHelp, so a new entry here needs those texts
// changed too.
const char* const kEncodings[] = {"utf8", "legacy", "auto"};

// A size in bytes, with an optional K, M or G (times 1024, 1024^2, 1024^3); false when
// it is none or does not fit.
bool ParseSize(const std::string& text, size_t* size) {
  // *size is written only on success, so a refused text leaves the caller's value as it was.
  // Signs, blanks and fractions are refused, since the scan takes nothing but the digits 0 to 9.
  size_t digits = 0, value = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    size_t digit = static_cast<size_t>(text[digits] - '0');
    // Tested before the multiplication, because size_t would wrap silently: value * 10 + digit
    // fits exactly when value is at most (SIZE_MAX - digit) / 10.
    if (value > (SIZE_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  // At least one digit is needed and at most one character may follow, so "K" and "10KB" both fail
  // here while "10K" goes on to the unit.
  if (digits == 0 || text.size() > digits + 1) return false;
  int shift = 0;
  if (text.size() == digits + 1) {
    const char* units = "KMG";
    const char* unit = strchr(units, toupper(static_cast<unsigned char>(text[digits])));
    // strchr also finds the terminating NUL of "KMG" when asked for a NUL character, so a match on
    // the terminator has to be turned down as well as a null result.
    if (!unit || !*unit) return false;
    // The position in "KMG" gives the power of 1024: K is at 0 and shifts by 10, M by 20, G by 30.
    // "2m" thus becomes 2 << 20, which is 2097152.
    shift = 10 * static_cast<int>(unit - units + 1);
  }
  // Bits shifted out at the top would be lost without notice, so the largest value that survives
  // the shift is the bound. With a 32-bit size_t, SIZE_MAX >> 30 is 3, so "3G" passes and "4G" is
  // refused. Without a unit the shift is 0 and the test cannot fail.
  if (value > (SIZE_MAX >> shift)) return false;
  *size = value << shift;
  return true;
}

// Only a whole argument matches: short flags cannot be run together, and a flag followed by
// "=value" is not found.
bool FindFlag(const Command& command, const std::string& arg) {
  for (const Flag& flag : command.flags)
    if (arg == flag.name) return true;
  return false;
}

// The result points into the command's own option list, so it stays valid only as long as that
// list is neither changed nor destroyed. Null means the command has no such option.
const ValueOption* FindValueOption(const Command& command, const std::string& arg) {
  for (const ValueOption& option : command.options)
    if (arg == option.name) return &option;
  return nullptr;
}

// Prints a help text of several lines, each continued under the first.
void PrintHelpLines(const char* help) {
  // The first line gets no indent because the caller has already filled the option column; later
  // lines are indented to start under it. A line feed at the very end of the help adds no blank
  // line, since the loop stops at the terminator behind it.
  for (const char* line = help; *line;) {
    const char* end = strchr(line, '\n');
    if (!end) end = line + strlen(line);
    // The precision in "%.*s" prints just this line out of the longer string, with no copy made.
    printf("%s%.*s\n", line == help ? "" : "                    ", static_cast<int>(end - line),
           line);
    line = *end ? end + 1 : end;
  }
}

}  // namespace

// This one table drives both the help output and the parser: a flag or option listed here is
// accepted by ParseArguments and shown by PrintCommandHelp with no further code there. What it
// does is up to the command's run function.
const std::vector<Command>& Commands() {
  // Built on the first call and constant from then on, so the pointers FindCommand hands out stay
  // good while the program runs. Entries are filled by position in the order of the Command
  // struct; the four leading strings share one type, so swapping two of them would still compile.
  static const std::vector<Command> commands = {
      {"check",
       "[--strict] FILE...",
       "report where each file is broken",
       "Reads each FILE and reports every one that does not parse, as\n"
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
       "[--all | --count] [-n] [-N P=URI]... FILE PATH",
       "print what a path selects: text, attribute values, XML",
       "Prints what PATH selects in FILE, followed by a line feed: the first match, or\n"
       "with --all every match, one per line, in document order. An element prints its\n"
       "text, or its compact XML when it holds elements; an attribute its value; a text\n"
       "node, comment or unknown markup its text. Values are printed as stored, with\n"
       "entities decoded.\n"
       "\n"
       "PATH is XPath 1.0 location paths, read from the document:\n"
       "  NAME  P:NAME  *  P:*   child elements by name (the first step names the root)\n"
       "  text()  node()        child text nodes; every child node\n"
       "  @NAME  @*             attributes\n"
       "  /  //  .  ..          children, any depth, the node itself, its parent\n"
       "  PATH | PATH           the nodes of both\n"
       "  STEP[N]  STEP[last()] the N-th (the last) of what the step selects per parent\n"
       "  STEP[EXPR]            those for which EXPR holds: paths ([@a], [name]),\n"
       "                        = != < <= > >= with 'strings' and numbers, and, or,\n"
       "                        not(), contains(), starts-with(), name(), local-name()\n"
       "  catalog/book[2]/title    //book[@lang='fr']/@id    //title/text()\n"
       "  //book[ price > 10 and not(@lang = 'en') ]    //*[starts-with(name(), 'x')]\n"
       "An unprefixed name matches the name as written in the file, in whatever\n"
       "namespace; a prefix bound with -N matches by namespace. Other axes, functions\n"
       "and arithmetic are not supported. A PATH that is not a path is a usage error\n"
       "(status 2) that says where it goes wrong; one that selects nothing exits with\n"
       "status 1.\n",
       false,
       RunGet,
       {{"--all", "print every match, one per line"},
        {"--count", "print the number of matches instead (0, with status 1, for none)"},
        {"-n", "begin each line with FILE:ROW:COL: of the match"}},
       {{"-N", 1, "P=URI",
         "bind the prefix P to the namespace URI for PATH:\n"
         "P:NAME then matches NAME in that namespace"}}},
      {"edit",
       "[-N P=URI]... [--compact | --keep-space] [--inplace | -o OUT] FILE OPERATION...",
       "change what paths select, and write the result",
       "Loads FILE, applies each OPERATION in the order given, each to every node its\n"
       "PATH selects (as for get), and writes the result: to standard output, to OUT,\n"
       "or over FILE with --inplace (compressed again when FILE was). The layout is the\n"
       "indented one of format, or with --compact that of compact.\n"
       "\n"
       "Nothing is written when a PATH selects nothing (status 1), when a PATH is not\n"
       "a path or an operation meets a node of the wrong kind (status 2).\n"
       "  kelp edit in.xml --set '//book[1]/price' 12 --delete '//book/@draft'\n"
       "  kelp edit --inplace in.xml.gz --append /catalog book --set '//book[last()]' New\n",
       true,
       RunEdit,
       {{"--inplace", "replace FILE with the result (it must be a file)"},
        {"--compact", "write the compact layout"},
        {"--keep-space",
         "keep every byte of white space in text, as compact\n"
         "--keep-space does; implies --compact"}},
       {{"-N", 1, "P=URI", "bind the prefix P to the namespace URI for the PATHs"},
        {"--set", 2, "PATH VALUE",
         "an element's content becomes the one text VALUE; an\n"
         "attribute or a text node takes the value VALUE"},
        {"--rename", 2, "PATH NAME", "elements and attributes take the name NAME"},
        {"--delete", 1, "PATH", "remove the nodes and attributes, with what they hold"},
        {"--insert-before", 2, "PATH NAME",
         "insert an empty element NAME before each node\n"
         "(inside an element)"},
        {"--insert-after", 2, "PATH NAME", "the same after each node"},
        {"--append", 2, "PATH NAME", "add an empty element NAME as the last child of each element"},
        {"--add-attribute", 3, "PATH NAME VALUE",
         "add the attribute NAME=\"VALUE\" to each element, as\n"
         "its last; an element that has it already is an error"}}},
      {"split",
       "[--compact] [-N P=URI]... PATH FILE -o PATTERN",
       "write each element a path selects as a document of its own",
       "Writes every element PATH selects in FILE (as for get; other nodes are passed\n"
       "over) to a file of its own, named by PATTERN with its %d replaced by the part's\n"
       "number, from 1 (flags and a width are allowed: %06d gives 000001); a PATTERN\n"
       "ending in .gz writes compressed parts. Each part is a document: the XML\n"
       "declaration and the document type declaration of the document the element\n"
       "stands in, then the element, with the namespace declarations in scope there,\n"
       "in the indented layout of format. A path that one pass over the input can\n"
       "answer is run as the input is read, so any size of FILE splits in the memory\n"
       "of its largest part; another path loads the whole tree first.\n"
       "\n"
       "Nothing selected exits with status 1 and writes nothing. When the input turns\n"
       "out broken, or a part cannot be written, the parts already written stay and\n"
       "the last of them is named.\n"
       "  kelp split '/dump/record' dump.xml.gz -o 'record-%06d.xml.gz'\n",
       true,
       RunSplit,
       {{"--compact", "write the parts in the compact layout of compact"}},
       {{"-N", 1, "P=URI", "bind the prefix P to the namespace URI for PATH"}},
       "  -o, --output PATTERN  the parts' file names: PATTERN with its %d numbering them;\n"
       "                    compressed when it ends in .gz\n"},
      {"stats",
       "FILE",
       "count the nodes and time the read",
       "Prints the numbers of elements, attributes, text and CDATA sections, comments,\n"
       "declarations and unknown nodes, the deepest element nesting (the root element\n"
       "is at depth 1), the input size, and the time the read took with its throughput\n"
       "in bytes of XML text per second. The input is read as it comes, in memory that\n"
       "does not grow with it.\n",
       false,
       RunStats,
       {}},
  };
  return commands;
}

// The name must match exactly, and an unknown one gives null. ExpectOperands dereferences the
// result directly, so the name passed there must be one from the table.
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
      "Check, reformat, query and edit XML files.\n"
      "\n"
      "Commands:\n");
  // Usages longer than this go on a line of their own, the summary on the next.
  const int kUsageWidth = 22;
  // Summaries start in the same column either way: two spaces, 22 for the usage, one more space.
  // "format FILE [-o OUT]" has 20 characters and shares its line with the summary; "check
  // [--strict] FILE..." has 24, so its summary moves to the next line behind 22 columns of
  // padding.
  for (const Command& command : Commands()) {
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
      "Exit status: 0 on success, 1 when a file does not parse or a path selects\n"
      "nothing, 2 on a usage or I/O error.\n"
      "Run 'kelp COMMAND --help' for more on a command.\n",
      kInputNote);
}

void PrintCommandHelp(const Command& command) {
  // The command's texts are arguments and never the format itself. The help of split contains "%d"
  // and "%06d", which printf would otherwise take as conversions.
  printf("Usage: kelp %s %s\n\n%s\n%s", command.name, command.synopsis, command.help, kInputNote);
  printf(
      "\nOptions:\n"
      "  --encoding ENC    read FILE as utf8, as legacy (a single-byte encoding), or\n"
      "                    auto (the default: as its byte-order mark and declaration say)\n"
      "  --max-size SIZE   refuse a FILE whose text (gzip undone) is longer than SIZE\n"
      "                    bytes; K, M or G after the number count 1024, 1024^2, 1024^3\n");
  // A command's own output_help replaces the general -o text, as for split, whose -o takes a
  // pattern and not a single file. A command that has neither output_help nor takes_output shows
  // no -o entry.
  if (command.output_help) {
    printf("%s", command.output_help);
  } else if (command.takes_output) {
    printf(
        "  -o, --output OUT  write to OUT instead of standard output; OUT is replaced only\n"
        "                    once it is completely written, and compressed when its name\n"
        "                    ends in .gz\n");
  }
  for (const Flag& flag : command.flags) {
    // Two spaces, 16 for the name and two more make the 20 columns that PrintHelpLines indents by,
    // so the widths must change together. A name over 16 characters is not cut; it would push its
    // first help line to the right.
    printf("  %-16s  ", flag.name);
    PrintHelpLines(flag.help);
  }
  for (const ValueOption& option : command.options) {
    std::string usage = std::string(option.name) + " " + option.metavars;
    // "--set PATH VALUE" is exactly 16 characters and still fits beside its help. "--rename PATH
    // NAME" has 18, so it takes a line of its own and the help begins on the next, behind 20
    // spaces.
    if (usage.size() > 16)
      printf("  %s\n                    ", usage.c_str());
    else
      printf("  %-16s  ", usage.c_str());
    PrintHelpLines(option.help);
  }
}

// Finds only what ParseArguments put into flags. Help, output, encoding, size and the options with
// values are kept in other fields and are not found here.
bool Arguments::Has(const char* flag) const {
  for (const std::string& given : flags)
    if (given == flag) return true;
  return false;
}

// Returning the status lets a caller report and leave in one statement, as RunCheck does for a
// missing FILE.
int UsageError(const Command& command, const std::string& message) {
  fprintf(stderr, "kelp %s: %s\nTry 'kelp %s --help'.\n", command.name, message.c_str(),
          command.name);
  return kExitTrouble;
}

// No command is passed in, so the message starts with plain "kelp:". The status is 2, which
// outranks a broken file's 1 where RunCheck takes the maximum.
int IoError(const std::string& what, const std::string& reason) {
  fprintf(stderr, "kelp: %s: %s\n", what.c_str(), reason.c_str());
  return kExitTrouble;
}

// The line begins with the input's name and not with "kelp", in the same FILE: error: MESSAGE form
// that check documents for errors without a position. The status is 1, so in check an I/O error on
// another file still outranks it.
int OutOfMemory(const std::string& what) {
  fprintf(stderr, "%s: error: Memory allocation failed.\n", what.c_str());
  return kExitFailed;
}

bool ExpectOperands(const char* command, const std::vector<std::string>& operands,
                    const std::vector<const char*>& names, int* status) {
  // On a match *status is left untouched, so a caller may read it only after a false return.
  if (operands.size() == names.size()) return true;
  // Both indexes are in range because the counts differ. With names FILE and PATH, one operand
  // gives "missing PATH"; three operands name the third, operands[2], as unexpected.
  std::string message = operands.size() < names.size()
                            ? std::string("missing ") + names[operands.size()]
                            : "unexpected argument '" + operands[names.size()] + "'";
  *status = UsageError(*FindCommand(command), message);
  return false;
}

// One pass from left to right, in which options and operands may be mixed freely. Results are
// appended to *parsed, so it should start out fresh, and after a false return it may be partly
// filled. The number of operands is not checked here; that is left to the command, for example
// through ExpectOperands.
bool ParseArguments(const Command& command, const std::vector<std::string>& args, Arguments* parsed,
                    std::string* error) {
  bool options_done = false;
  // An empty output string already means standard output, so this separate mark is needed to tell
  // an -o with an empty name from no -o at all.
  bool have_output = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The size test comes first so that an empty argument, like a lone "-", becomes an operand
    // before arg[0] is looked at. After "--" everything lands here, which is how a file name
    // starting with a dash can be given.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      parsed->operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      // Parsing goes on after a help request, so a bad option later on the line still makes the
      // whole call fail.
      parsed->help = true;
    } else if (command.takes_output && (arg == "-o" || arg == "--output")) {
      if (i + 1 == args.size()) {
        *error = "option '" + arg + "' needs a file name";
        return false;
      }
      // The next argument is taken whatever it looks like: "-o --help" names a file "--help". When
      // the option is repeated, the last name wins.
      parsed->output = args[++i];
      have_output = true;
    } else if (command.takes_output && arg.compare(0, 9, "--output=") == 0) {
      // 9 is the length of "--output=", and what follows may be empty, which the check after the
      // loop catches. There is no joined short form: "-oOUT" ends up as an unknown option.
      parsed->output = arg.substr(9);
      have_output = true;
    } else if (arg == "--encoding" || arg.compare(0, 11, "--encoding=") == 0) {
      // Only the two-word form needs another argument. The test has to come before ++i, which
      // would otherwise step past the end of args.
      if (arg == "--encoding" && i + 1 == args.size()) {
        *error = "option '--encoding' needs utf8, legacy or auto";
        return false;
      }
      // 11 is the length of "--encoding=". The name is stored before it is checked, so after a
      // failure the field can hold an unknown name.
      parsed->encoding = arg == "--encoding" ? args[++i] : arg.substr(11);
      bool known = false;
      for (const char* name : kEncodings) known = known || parsed->encoding == name;
      if (!known) {
        *error = "unknown encoding '" + parsed->encoding + "' (utf8, legacy or auto)";
        return false;
      }
    } else if (arg == "--max-size" || arg.compare(0, 11, "--max-size=") == 0) {
      if (arg == "--max-size" && i + 1 == args.size()) {
        *error = "option '--max-size' needs a size in bytes";
        return false;
      }
      std::string size = arg == "--max-size" ? args[++i] : arg.substr(11);
      // Zero is refused, "0K" included, because max_size 0 stands for no limit and would lift the
      // bound instead of setting it.
      if (!ParseSize(size, &parsed->max_size) || parsed->max_size == 0) {
        *error = "invalid size '" + size + "' (bytes, or a number with K, M or G)";
        return false;
      }
    } else if (FindFlag(command, arg)) {
      // The command's own flags are looked up only after the options above, so a table entry named
      // like one of those would never be reached. A flag given twice is stored twice, which makes
      // no difference to Has.
      parsed->flags.push_back(arg);
    } else if (const ValueOption* option = FindValueOption(command, arg)) {
      // The values sit at i + 1 to i + option->values, and the last of these must be a valid
      // index. For --set with two values at index 0, two arguments in all are too few (0 + 2 >= 2)
      // and three are enough.
      if (i + static_cast<size_t>(option->values) >= args.size()) {
        *error = "option '" + arg + "' needs " + option->metavars;
        return false;
      }
      std::vector<std::string> given(1, arg);
      // Values are taken as they stand, even with a leading dash, and i moves past them so that
      // the loop does not read them again as options. "--set //a 12" is kept as the three strings
      // "--set", "//a", "12".
      for (int k = 0; k < option->values; ++k) given.push_back(args[++i]);
      // All options with values share one list and are not grouped by name, which preserves their
      // order across different names. The help of edit promises that operations are applied in the
      // order given.
      parsed->options.push_back(given);
    } else {
      *error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // Checked after the loop, so both spellings are covered and only the last name given counts.
  // Without this, "--output=" would quietly send the result to standard output.
  if (have_output && parsed->output.empty()) {
    *error = "empty output file name";
    return false;
  }
  return true;
}

}  // namespace kelp_tool
