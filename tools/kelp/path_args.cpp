// Paths on the command line, for get and edit alike.
#include "path_args.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace kelp_tool {

// Stops at the first bad value, leaving the bindings read before it in the vector.
bool ReadNamespaceOptions(const Command& command, const Arguments& args,
                          std::vector<std::pair<std::string, std::string>>* bindings, int* status) {
  for (const std::vector<std::string>& option : args.options) {
    if (option[0] != "-N") continue;
    const std::string& value = option[1];
    // Splits at the first '=', so "p=u?a=b" gives the prefix "p" and the URI "u?a=b". With no '=',
    // the prefix is the whole value.
    size_t equals = value.find('=');
    std::string prefix = value.substr(0, equals);
    std::string uri = equals == std::string::npos ? "" : value.substr(equals + 1);
    // BindPrefix checks the prefix as a path reads it.
    KelpPath probe;
    if (equals == std::string::npos || !probe.BindPrefix(prefix.c_str(), uri.c_str())) {
      *status = UsageError(
          command, "-N takes P=URI, with P a name without ':' (not xmlns), not '" + value + "'");
      return false;
    }
    bindings->emplace_back(prefix, uri);
  }
  return true;
}

bool CompilePath(const Command& command, const std::string& text,
                 const std::vector<std::pair<std::string, std::string>>& bindings, KelpPath* path,
                 int* status) {
  // The results go unchecked here, since ReadNamespaceOptions has already tried each pair on a
  // probe. Binding comes before Compile so that the prefixes are known when the path is read.
  for (const auto& binding : bindings)
    path->BindPrefix(binding.first.c_str(), binding.second.c_str());
  // On failure the offset, counted from 0, is reported from 1: offset 4 reads as "character 5".
  if (path->Compile(text.c_str())) return true;
  *status = UsageError(command, "bad path '" + text + "' at character " +
                                    std::to_string(path->ErrorOffset() + 1) + ": " +
                                    path->ErrorMessage());
  return false;
}

int NothingAt(const std::string& display, const std::string& text) {
  fprintf(stderr, "kelp: %s: nothing at '%s'\n", display.c_str(), text.c_str());
  return kExitFailed;
}

std::string ValueOf(const KelpMatch& match) {
  if (match.attribute) return match.attribute->ValueStr();
  const KelpElement* element = match.node->ToElement();
  std::string value;
  if (!element) {
    // A document is neither attribute nor element, so it is told apart here and printed whole as
    // markup.
    if (!match.node->ToDocument()) return match.node->ValueStr();
    return value << *match.node;
  }
  if (element->FirstChildElement()) return value << *element;
  // Only direct text children count, so "<a>x<!--c-->y</a>" gives "xy", and an element without
  // text gives an empty string.
  for (const KelpNode* child = element->FirstChild(); child; child = child->NextSibling())
    if (child->ToText()) value += child->ValueStr();
  return value;
}

}  // namespace kelp_tool
