// kelp get: print what a path selects in a document, as the input is read when one pass
// can answer the path, from the loaded tree otherwise; the output is the same. Values
// are written as stored (entities already decoded), so the output can go straight into
// a shell variable; an element that holds elements is written as its compact XML.
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "compact_events.h"
#include "input.h"
#include "kelpdll.h"
#include "path_args.h"
#include "path_stream.h"
#include "streamed_input.h"

namespace kelp_tool {

namespace {

struct Printer {
  const std::string& display;
  bool positions;
  const StreamedInput* in = nullptr;  // streamed: the reader's positions, made the input's

  void Print(int row, int col, const std::string& value) const {
    if (positions) {
      if (in) {
        TextPosition at = in->Absolute(row, col);
        row = at.row, col = at.col;
      }
      printf("%s:%d:%d:", display.c_str(), row, col);
    }
    fwrite(value.data(), 1, value.size(), stdout);
    fputc('\n', stdout);
  }
  void Print(const KelpMatch& match) const {
    const KelpBase& base = match.attribute ? static_cast<const KelpBase&>(*match.attribute)
                                           : static_cast<const KelpBase&>(*match.node);
    Print(base.Row(), base.Column(), ValueOf(match));
  }
};

struct Options {
  bool all = false, count = false, positions = false;
};

// The tree loaded whole, for a path one pass cannot answer.
int GetFromTree(const std::string& file, const KelpPath& path, const Options& options) {
  KelpDocument doc;
  LoadInfo info;
  int status = LoadDocument(file, &doc, &info);
  if (status != kExitOk) return status;

  std::vector<KelpMatch> matches;
  if (!doc.SelectNodes(path, &matches)) return OutOfMemory(info.display);
  if (options.count) printf("%zu\n", matches.size());
  if (matches.empty()) return options.count ? kExitFailed : NothingAt(info.display, path.Text());
  if (!options.count) {
    Printer printer{info.display, options.positions};
    for (const KelpMatch& match : matches) {
      printer.Print(match);
      if (!options.all) break;
    }
  }
  return kExitOk;
}

// The input read through the reader, each match printed as it is found: any size of
// input takes the same memory, but for the elements printed whole. The rest of the
// input is read after the first match too, so that a broken file fails as it would
// loaded.
int GetStreamed(const std::string& file, PathStream* stream, const std::string& text,
                const Options& options) {
  KelpReader reader;
  StreamedInput in;
  // A terminal that shows the matches as they come needs no progress line.
  int status = in.Open(file, &reader, options.count || !isatty(fileno(stdout)));
  if (status != kExitOk) return status;
  Printer printer{in.display(), options.positions, &in};
  // Elements printed whole are written as they stand in the input's document.
  WriterContext context(in.text().form(), in.text().window().substr(0, 3),
                        in.text().decoded() ? KELP_ENCODING_UTF8 : InputEncoding());
  unsigned long long count = 0;
  bool matching = true;
  PathStream::Start start;
  std::vector<KelpMatch> inside;
  struct Attribute {
    int row, col;
    std::string value;
  };
  std::vector<Attribute> attributes;
  // Counts a match, or prints it; false once the first is printed and no more are wanted.
  auto found = [&] {
    ++count;
    return options.count || options.all;
  };
  while (matching && in.Next()) {
    switch (reader.Event()) {
      case KelpReader::START_ELEMENT: {
        stream->StartElement(reader, &start);
        if (!start.element && start.attributes.empty()) break;
        int row = reader.Row(), col = reader.Column();
        attributes.clear();
        for (int index : start.attributes) {
          const KelpAttribute* a = reader.AttributeAt(index);
          attributes.push_back({a->Row(), a->Column(), a->ValueStr()});
        }
        if (start.element && !options.count) {
          // Printed whole: its value is its content.
          KelpElement* element = in.ReadElement();
          if (!element) {
            matching = false;
            break;
          }
          context.holder()->LinkEndChild(element);  // owned there until removed below
          printer.Print(row, col, ValueOf({element, nullptr}));
          matching = found();
          for (size_t i = 0; matching && i < attributes.size(); ++i) {
            printer.Print(attributes[i].row, attributes[i].col, attributes[i].value);
            matching = found();
          }
          if (matching && start.inside) {
            stream->Inside(element, &inside);
            for (size_t i = 0; matching && i < inside.size(); ++i) {
              printer.Print(inside[i]);
              matching = found();
            }
          }
          context.holder()->RemoveChild(element);
          stream->EndElement();
          break;
        }
        if (start.element) found();
        for (size_t i = 0; matching && i < attributes.size(); ++i) {
          if (!options.count)
            printer.Print(attributes[i].row, attributes[i].col, attributes[i].value);
          matching = found();
        }
        break;
      }
      case KelpReader::END_ELEMENT:
        stream->EndElement();
        break;
      case KelpReader::TEXT:
      case KelpReader::COMMENT:
      case KelpReader::UNKNOWN:
        context.Follow(reader);
        if (stream->Leaf(reader.Event() == KelpReader::TEXT)) {
          if (!options.count) printer.Print(reader.Row(), reader.Column(), reader.ValueStr());
          matching = found();
        }
        break;
      case KelpReader::DECLARATION:
        context.Follow(reader);
        break;
      case KelpReader::END_DOCUMENT:
      case KelpReader::NONE:
        break;
    }
  }
  while (in.Next()) {
  }
  status = in.Finish();
  if (status != kExitOk) return status;
  // Text after the last document, which a load keeps at the top level.
  for (const KelpNode* node = in.Tail(); matching && node; node = node->NextSibling()) {
    if (!stream->Leaf(node->ToText() != nullptr)) continue;
    // Its place in the text read after "<r/>", which the row's first four columns hold.
    if (!options.count)
      printer.Print(node->Row(), node->Row() == 1 ? node->Column() - 4 : node->Column(),
                    node->ValueStr());
    matching = found();
  }
  if (options.count) printf("%llu\n", count);
  if (count == 0) return options.count ? kExitFailed : NothingAt(in.display(), text);
  return kExitOk;
}

}  // namespace

int RunGet(const Arguments& args) {
  const Command& command = *FindCommand("get");
  int status = kExitOk;
  if (!ExpectOperands("get", args.operands, {"FILE", "PATH"}, &status)) return status;
  Options options;
  options.all = args.Has("--all");
  options.count = args.Has("--count");
  options.positions = args.Has("-n");
  if (options.all && options.count)
    return UsageError(command, "--all and --count exclude each other");
  std::vector<std::pair<std::string, std::string>> bindings;
  if (!ReadNamespaceOptions(command, args, &bindings, &status)) return status;
  const std::string& text = args.operands[1];
  KelpPath path;
  if (!CompilePath(command, text, bindings, &path, &status)) return status;

  // Paths that one pass answers stream; the others need the tree.
  PathStream stream;
  if (!path.SinglePass() || !stream.Prepare(text, bindings))
    return GetFromTree(args.operands[0], path, options);
  const std::string display = args.operands[0] == "-" ? "<stdin>" : args.operands[0];
  try {
    return GetStreamed(args.operands[0], &stream, text, options);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(display);
  }
}

}  // namespace kelp_tool
