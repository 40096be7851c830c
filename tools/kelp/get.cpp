// kelp get: print what a path selects in a document. Values are written as stored
// (entities already decoded), so the output can go straight into a shell variable; an
// element that holds elements is written as its compact XML.
#include <stdio.h>

#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "path_args.h"

namespace kelp_tool {

namespace {

void PrintMatch(const KelpMatch& match, const LoadInfo& info, bool positions) {
  if (positions) {
    const KelpBase& base = match.attribute ? static_cast<const KelpBase&>(*match.attribute)
                                           : static_cast<const KelpBase&>(*match.node);
    printf("%s:%d:%d:", info.display.c_str(), base.Row(), base.Column());
  }
  std::string value = ValueOf(match);
  fwrite(value.data(), 1, value.size(), stdout);
  fputc('\n', stdout);
}

}  // namespace

int RunGet(const Arguments& args) {
  const Command& command = *FindCommand("get");
  int status = kExitOk;
  if (!ExpectOperands("get", args.operands, {"FILE", "PATH"}, &status)) return status;
  bool all = args.Has("--all"), count = args.Has("--count"), positions = args.Has("-n");
  if (all && count) return UsageError(command, "--all and --count exclude each other");
  std::vector<std::pair<std::string, std::string>> bindings;
  if (!ReadNamespaceOptions(command, args, &bindings, &status)) return status;
  const std::string& text = args.operands[1];
  KelpPath path;
  if (!CompilePath(command, text, bindings, &path, &status)) return status;

  KelpDocument doc;
  LoadInfo info;
  status = LoadDocument(args.operands[0], &doc, &info);
  if (status != kExitOk) return status;

  std::vector<KelpMatch> matches;
  if (!doc.SelectNodes(path, &matches)) return IoError(info.display, "out of memory");
  if (count) printf("%zu\n", matches.size());
  if (matches.empty()) {
    if (!count) fprintf(stderr, "kelp: %s: nothing at '%s'\n", info.display.c_str(), text.c_str());
    return kExitFailed;
  }
  if (!count) {
    for (const KelpMatch& match : matches) {
      PrintMatch(match, info, positions);
      if (!all) break;
    }
  }
  return kExitOk;
}

}  // namespace kelp_tool
