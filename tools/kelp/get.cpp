// kelp get: print one value out of a document. The value is written as stored (entities
// already decoded), so the output can go straight into a shell variable.
#include <stdio.h>

#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "path.h"

namespace kelp_tool {

int RunGet(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  int status = kExitOk;
  if (!ExpectOperands("get", operands, {"FILE", "PATH"}, &status)) return status;
  Path path;
  std::string error;
  if (!ParsePath(operands[1], &path, &error))
    return UsageError(*FindCommand("get"), "bad path '" + operands[1] + "': " + error);

  KelpDocument doc;
  LoadInfo info;
  status = LoadDocument(operands[0], &doc, &info);
  if (status != kExitOk) return status;

  const KelpElement* element = FindElement(doc, path);
  const char* value = nullptr;
  if (element)
    value = path.has_attribute ? element->Attribute(path.attribute.c_str()) : element->GetText();
  if (!value) {
    fprintf(stderr, "kelp: %s: nothing at '%s'\n", info.display.c_str(), operands[1].c_str());
    return kExitFailed;
  }
  fputs(value, stdout);
  fputc('\n', stdout);
  return kExitOk;
}

}  // namespace kelp_tool
