// Paths on the command line: compiling a PATH operand with the prefixes bound by -N, and
// reporting a path the library cannot read as a usage error that says where.
#ifndef KELP_TOOLS_KELP_PATH_ARGS_H_
#define KELP_TOOLS_KELP_PATH_ARGS_H_

#include <string>
#include <vector>

#include "cli.h"
#include "kelpdll.h"

namespace kelp_tool {

// The -N P=URI options of `args`, in order, as prefix and URI. False (the usage error
// reported, its status in *status) for a value that is not P=URI with P a name without
// a colon, or that binds xmlns, or xml to another URI.
bool ReadNamespaceOptions(const Command& command, const Arguments& args,
                          std::vector<std::pair<std::string, std::string>>* bindings, int* status);

// Compiles `text` into *path with `bindings`. False (the usage error reported, as
// "bad path 'TEXT' at character N: MESSAGE", its status in *status) when it is not a
// path.
bool CompilePath(const Command& command, const std::string& text,
                 const std::vector<std::pair<std::string, std::string>>& bindings, KelpPath* path,
                 int* status);

// What a match holds as text: an attribute's value; a text node's, comment's or unknown
// markup's text; an element's compact XML when it holds elements, else its text (its
// text children joined).
std::string ValueOf(const KelpMatch& match);

// Reports on standard error that the path `text` found nothing in the input `display`;
// returns kExitFailed.
int NothingAt(const std::string& display, const std::string& text);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_PATH_ARGS_H_
