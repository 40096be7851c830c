// kelp edit: change a document where paths point, then write it. The operations run in
// the order given, each on every node its path selects, in document order; the result
// is written only when every operation found something and none met a node of the
// wrong kind, so a failed run leaves no half-edited file behind.
//
// An operation that frees nodes (--set on an element replaces its children, --delete
// removes whole subtrees) first settles which of its matches it acts on: a match inside
// one that the operation already covers goes with it and is skipped, never touched.
// Attributes are found again by name at the moment they are changed, so rebuilding an
// element's attributes for a rename leaves no stale match behind.
#include <stdio.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "output.h"
#include "path_args.h"

namespace kelp_tool {

namespace {

struct Operation {
  std::string name;                 // "--set", ...
  std::vector<std::string> values;  // PATH and what follows it
  KelpPath path;
};

const char* KindOf(const KelpMatch& m) {
  if (m.attribute) return "an attribute";
  switch (m.node->Type()) {
    case KelpNode::DOCUMENT:
      return "the document";
    case KelpNode::ELEMENT:
      return "an element";
    case KelpNode::TEXT:
      return "a text node";
    case KelpNode::COMMENT:
      return "a comment";
    default:
      return "unknown markup";
  }
}

bool IsXmlName(const std::string& name) {
  auto start = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  if (name.empty() || !start(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  return true;
}

bool IsElement(const KelpMatch& m) { return !m.attribute && m.node->Type() == KelpNode::ELEMENT; }

KelpNode* Mutable(const KelpNode* node) { return const_cast<KelpNode*>(node); }
KelpElement* MutableElement(const KelpNode* node) {
  return const_cast<KelpNode*>(node)->ToElement();
}

// True when the node or one of its ancestors is in `covered`.
bool Covered(const KelpNode* node, const std::unordered_set<const KelpNode*>& covered) {
  for (; node; node = node->Parent())
    if (covered.count(node)) return true;
  return false;
}

int WrongKind(const Operation& op, const KelpMatch& m, const char* why) {
  fprintf(stderr, "kelp edit: %s '%s' selects %s, %s\n", op.name.c_str(), op.values[0].c_str(),
          KindOf(m), why);
  return kExitTrouble;
}

// Checks every match first: an operation either applies to all of them or to none.
int CheckKinds(const Operation& op, const std::vector<KelpMatch>& matches) {
  for (const KelpMatch& m : matches) {
    int type = m.attribute ? -1 : m.node->Type();
    if (op.name == "--set") {
      if (!m.attribute && type != KelpNode::ELEMENT && type != KelpNode::TEXT)
        return WrongKind(op, m, "which has no text or value to set");
    } else if (op.name == "--rename") {
      if (!m.attribute && type != KelpNode::ELEMENT)
        return WrongKind(op, m, "which has no name to change");
    } else if (op.name == "--delete") {
      if (type == KelpNode::DOCUMENT) return WrongKind(op, m, "which cannot be deleted");
    } else if (op.name == "--insert-before" || op.name == "--insert-after") {
      const KelpNode* parent = m.attribute ? nullptr : m.node->Parent();
      if (!parent || parent->Type() != KelpNode::ELEMENT)
        return WrongKind(op, m, "beside which no element may stand (only inside an element)");
    } else if (op.name == "--append" || op.name == "--add-attribute") {
      if (!IsElement(m)) return WrongKind(op, m, "which is not an element");
      if (op.name == "--add-attribute" && m.node->ToElement()->Attribute(op.values[1].c_str()))
        return WrongKind(op, m, ("which already has the attribute " + op.values[1]).c_str());
    }
  }
  return kExitOk;
}

// Replaces the name `from` of an attribute of `element` with `to`, keeping the order of
// the attributes. False when the element already has an attribute named `to`.
bool RenameAttribute(KelpElement* element, const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (element->Attribute(to.c_str())) return false;
  std::vector<std::pair<std::string, std::string>> all;
  for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
    all.emplace_back(a->NameString() == from ? to : a->NameString(), a->ValueStr());
  while (KelpAttribute* a = element->FirstAttribute()) element->RemoveAttribute(a->NameString());
  for (const auto& attribute : all) element->SetAttribute(attribute.first, attribute.second);
  return true;
}

int Apply(const Operation& op, KelpDocument* doc, const std::string& display) {
  std::vector<KelpMatch> matches;
  if (!doc->SelectNodes(op.path, &matches)) return IoError(display, "out of memory");
  if (matches.empty()) {
    fprintf(stderr, "kelp: %s: nothing at '%s' for %s\n", display.c_str(), op.values[0].c_str(),
            op.name.c_str());
    return kExitFailed;
  }
  int status = CheckKinds(op, matches);
  if (status != kExitOk) return status;

  const std::string value = op.values.size() > 1 ? op.values[1] : "";
  if (op.name == "--set" || op.name == "--delete") {
    // What the operation frees goes with the first match that holds it.
    std::unordered_set<const KelpNode*> covered;
    std::vector<KelpMatch> acted;
    bool deleting = op.name == "--delete";
    for (const KelpMatch& m : matches) {
      // A deleted element takes its attributes along; one whose text is set keeps them.
      const KelpNode* holder = m.attribute && deleting ? m.node : m.node->Parent();
      if (Covered(holder, covered)) continue;
      if (!m.attribute && (deleting || m.node->Type() == KelpNode::ELEMENT)) covered.insert(m.node);
      acted.push_back(m);
    }
    for (const KelpMatch& m : acted) {
      if (m.attribute) {
        KelpElement* element = MutableElement(m.node);
        if (op.name == "--delete")
          element->RemoveAttribute(m.attribute->NameString());
        else
          const_cast<KelpAttribute*>(m.attribute)->SetValue(value);
      } else if (op.name == "--delete") {
        Mutable(m.node->Parent())->RemoveChild(Mutable(m.node));
      } else if (m.node->Type() == KelpNode::TEXT) {
        Mutable(m.node)->SetValue(value);
      } else {
        KelpNode* element = Mutable(m.node);
        element->Clear();
        if (!value.empty()) element->LinkEndChild(new KelpText(value));
      }
    }
    return kExitOk;
  }
  if (op.name == "--rename") {
    std::vector<std::pair<KelpElement*, std::string>> attributes;
    for (const KelpMatch& m : matches) {
      if (m.attribute)
        attributes.emplace_back(MutableElement(m.node), m.attribute->NameString());
      else
        Mutable(m.node)->SetValue(value);
    }
    for (const auto& a : attributes) {
      if (!RenameAttribute(a.first, a.second, value)) {
        fprintf(stderr, "kelp edit: --rename '%s': <%s> already has an attribute %s\n",
                op.values[0].c_str(), a.first->Value(), value.c_str());
        return kExitTrouble;
      }
    }
    return kExitOk;
  }
  for (const KelpMatch& m : matches) {
    KelpNode* node = Mutable(m.node);
    if (op.name == "--insert-before") {
      node->Parent()->InsertBeforeChild(node, KelpElement(value));
    } else if (op.name == "--insert-after") {
      node->Parent()->InsertAfterChild(node, KelpElement(value));
    } else if (op.name == "--append") {
      node->LinkEndChild(new KelpElement(value));
    } else {
      node->ToElement()->SetAttribute(op.values[1], op.values[2]);
    }
  }
  return kExitOk;
}

// True when the file starts as gzip does.
bool IsGzipFile(const std::string& name) {
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return false;
  unsigned char magic[2] = {0, 0};
  bool gz = fread(magic, 1, 2, f) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  fclose(f);
  return gz;
}

}  // namespace

int RunEdit(const Arguments& args) {
  const Command& command = *FindCommand("edit");
  int status = kExitOk;
  if (args.operands.empty()) return UsageError(command, "missing FILE");
  if (args.operands.size() > 1)
    return UsageError(command, "unexpected argument '" + args.operands[1] +
                                   "' (operations are options: --set, --delete, ...)");
  const std::string& file = args.operands[0];
  bool inplace = args.Has("--inplace");
  if (inplace && !args.output.empty())
    return UsageError(command, "--inplace and -o exclude each other");
  if (inplace && file == "-") return UsageError(command, "--inplace needs a FILE, not -");
  bool keep_space = args.Has("--keep-space");
  bool compact = keep_space || args.Has("--compact");

  std::vector<std::pair<std::string, std::string>> bindings;
  if (!ReadNamespaceOptions(command, args, &bindings, &status)) return status;
  std::vector<Operation> operations;
  for (const std::vector<std::string>& option : args.options) {
    if (option[0] == "-N") continue;
    Operation op;
    op.name = option[0];
    op.values.assign(option.begin() + 1, option.end());
    bool named = op.name != "--set" && op.name != "--delete";
    if (named && !IsXmlName(op.values[1]))
      return UsageError(command, op.name + ": '" + op.values[1] + "' is not an XML name");
    if (!CompilePath(command, op.values[0], bindings, &op.path, &status)) return status;
    operations.push_back(std::move(op));
  }
  if (operations.empty()) return UsageError(command, "no operation given (--set, --delete, ...)");

  KelpDocument doc;
  doc.SetKeepWhiteSpace(keep_space);
  LoadInfo info;
  status = LoadDocument(file, &doc, &info);
  if (status != kExitOk) return status;
  for (const Operation& op : operations) {
    status = Apply(op, &doc, info.display);
    if (status != kExitOk) return status;
  }

  status = RefuseUnencodable(info.display, doc);
  if (status != kExitOk) return status;
  std::string compact_text;
  Emitter emitter = compact ? CompactEmitter(doc, &compact_text) : IndentedEmitter(doc);
  if (inplace) return Emit(file, emitter, IsGzipFile(file) ? 1 : 0);
  return Emit(args.output, emitter);
}

}  // namespace kelp_tool
