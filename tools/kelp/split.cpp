// kelp split: every element a path selects written out as a document of its own, one
// file per part named by a pattern that numbers them. A path one pass can answer is
// run over the reader's events, each selected element read whole (ReadElement) and
// written at once, so that a file of any size splits in the memory of its largest part;
// any other path loads the tree. Each part is headed by the XML declaration and the
// document type declaration of the document it came from, carries the namespace
// declarations in scope where it stood (without them its prefixes would mean nothing),
// and is written as format writes a file (or as compact does, with --compact).
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "output.h"
#include "path_args.h"
#include "path_stream.h"
#include "streamed_input.h"

namespace kelp_tool {

namespace {

bool IsNamespaceDeclaration(const std::string& name) {
  return name == "xmlns" || name.compare(0, 6, "xmlns:") == 0;
}

// The names of the parts: PATTERN with its one %d (flags and width allowed: %06d)
// replaced by the part's number, and %% by %.
class PartNames {
 public:
  // False with the reason when the pattern holds no %d, or more than one conversion.
  bool Read(const std::string& pattern, std::string* reason) {
    bool found = false;
    std::string* side = &prefix_;
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != '%') {
        *side += pattern[i];
        continue;
      }
      if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
        *side += '%';
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < pattern.size() && strchr("-0+ #", pattern[j])) ++j;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') ++j;
      if (j >= pattern.size() || pattern[j] != 'd' || found || j - i > 8) {
        *reason = "the pattern '" + pattern +
                  "' must hold one %d (such as %06d) to number the parts, and no other '%' "
                  "but %%";
        return false;
      }
      format_ = pattern.substr(i, j - i) + "lld";
      found = true;
      side = &suffix_;
      i = j;
    }
    if (!found) {
      *reason = "the pattern '" + pattern + "' must hold a %d (such as %06d) to number the parts";
      return false;
    }
    return true;
  }

  std::string Name(long long number) const {
    char digits[64];
    snprintf(digits, sizeof digits, format_.c_str(), number);
    return prefix_ + digits + suffix_;
  }

 private:
  std::string prefix_, suffix_, format_;
};

// What heads a part: the declarations of the document it came from.
struct Prolog {
  std::unique_ptr<KelpDeclaration> declaration;
  std::string doctype;  // the unknown markup's text, "!DOCTYPE ..."; empty for none

  void Clear() {
    declaration.reset();
    doctype.clear();
  }
};

class PartWriter {
 public:
  // For a source found in `form`, its text read with `encoding`; `bom` when it began
  // with a UTF-8 byte-order mark.
  PartWriter(const PartNames& names, const kelp::TextForm& form, KelpEncoding encoding, bool bom,
             bool compact, const std::string& display)
      : names_(names),
        form_(form),
        encoding_(encoding),
        bom_(bom),
        compact_(compact),
        display_(display) {}

  // Writes `element` (taken over) as the next part, with the namespace declarations
  // `namespaces` (name, value) added where it lacks them. kExitOk, or the failure
  // reported.
  int Write(KelpElement* element, const Prolog& prolog,
            const std::vector<std::pair<std::string, std::string>>& namespaces) {
    KelpDocument part;
    part.SetFileEncoding(form_.encoding, form_.mark, form_.codePage.c_str());
    // Parsed from the source's start, so that the part settles its encoding (and so
    // what the writer escapes) and its byte-order mark as the source did.
    std::string start = bom_ ? "\xEF\xBB\xBF" : "";
    if (prolog.declaration) start << *prolog.declaration;
    start += "<r/>";
    part.Parse(start.c_str(), nullptr, encoding_);
    if (part.RootElement()) part.RemoveChild(part.RootElement());
    if (part.Error() || (prolog.declaration && !part.FirstChild())) {
      part.Clear();
      if (prolog.declaration) part.LinkEndChild(prolog.declaration->Clone());
    }
    if (!prolog.doctype.empty()) {
      KelpUnknown* doctype = new KelpUnknown;
      doctype->SetValue(prolog.doctype);
      part.LinkEndChild(doctype);
    }
    for (const auto& declaration : namespaces)
      if (!element->Attribute(declaration.first.c_str()))
        element->SetAttribute(declaration.first.c_str(), declaration.second.c_str());
    part.LinkEndChild(element);
    std::string name = names_.Name(written_ + 1);
    int status = RefuseUnencodable(display_, part);
    if (status == kExitOk) {
      std::string compact_text;
      status = Emit(name, compact_ ? CompactEmitter(part, &compact_text) : IndentedEmitter(part));
    }
    if (status == kExitOk) {
      ++written_;
      last_ = name;
    }
    return status;
  }

  // Says what is left after a fault: the parts written, and the last of them.
  void ReportStop() const {
    if (written_ == 0)
      fprintf(stderr, "kelp split: stopped; no part was written\n");
    else
      fprintf(stderr, "kelp split: stopped; %lld part%s written, the last %s\n", written_,
              written_ == 1 ? " was" : "s were", last_.c_str());
  }

  long long written() const { return written_; }

 private:
  const PartNames& names_;
  kelp::TextForm form_;
  KelpEncoding encoding_;
  bool bom_;
  bool compact_;
  std::string display_;
  long long written_ = 0;
  std::string last_;
};

// The namespace declarations in scope at `node`, from its parent up to `top` (excluded;
// null: the whole tree), the nearest first.
void DeclarationsAbove(const KelpNode* node, const KelpNode* top,
                       std::vector<std::pair<std::string, std::string>>* out) {
  for (const KelpNode* up = node->Parent(); up && up != top; up = up->Parent()) {
    const KelpElement* element = up->ToElement();
    if (!element) continue;
    for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
      if (IsNamespaceDeclaration(a->NameString()))
        out->emplace_back(a->NameString(), a->ValueStr());
  }
}

// A path one pass cannot answer: the tree loaded whole.
int SplitTree(const std::string& file, const KelpPath& path, const PartNames& names, bool compact) {
  KelpDocument doc;
  LoadInfo info;
  int status = LoadDocument(file, &doc, &info);
  if (status != kExitOk) return status;
  std::vector<KelpMatch> matches;
  if (!doc.SelectNodes(path, &matches)) return OutOfMemory(info.display);
  kelp::TextForm form;
  form.encoding = doc.FileEncoding();
  form.mark = doc.FileEncodingMark();
  form.codePage = doc.FileCodePage();
  PartWriter writer(names, form, InputEncoding(), doc.UseBom(), compact, info.display);
  for (const KelpMatch& match : matches) {
    const KelpElement* element = match.attribute ? nullptr : match.node->ToElement();
    if (!element) continue;
    // The prolog of the document the element is in: what stands before its top-level
    // element, back to the element before that.
    const KelpNode* top = element;
    while (top->Parent() && top->Parent() != &doc) top = top->Parent();
    Prolog prolog;
    for (const KelpNode* n = top->PreviousSibling(); n && !n->ToElement();
         n = n->PreviousSibling()) {
      if (n->ToDeclaration() && !prolog.declaration)
        prolog.declaration.reset(static_cast<KelpDeclaration*>(n->Clone()));
      else if (n->ToUnknown() && prolog.doctype.empty() &&
               n->ValueStr().compare(0, 8, "!DOCTYPE") == 0)
        prolog.doctype = n->ValueStr();
    }
    std::vector<std::pair<std::string, std::string>> namespaces;
    DeclarationsAbove(element, nullptr, &namespaces);
    KelpNode* copy = element->Clone();
    if (!copy) return OutOfMemory(info.display);
    status = writer.Write(copy->ToElement(), prolog, namespaces);
    if (status != kExitOk) {
      writer.ReportStop();
      return status;
    }
  }
  if (writer.written() == 0) return NothingAt(info.display, path.Text());
  return kExitOk;
}

int SplitStreamed(const std::string& file, PathStream* stream, const std::string& text,
                  const PartNames& names, bool compact) {
  KelpReader reader;
  StreamedInput in;
  int status = in.Open(file, &reader);
  if (status != kExitOk) return status;
  const kelp::TextForm& form = in.text().form();
  PartWriter writer(names, form, in.text().decoded() ? KELP_ENCODING_UTF8 : InputEncoding(),
                    form.encoding == KELP_FILE_UTF8 && form.mark, compact, in.display());
  Prolog prolog;
  // The namespace declarations of the open elements, with the depth each was made at.
  struct Declared {
    int depth;
    std::string name, value;
  };
  std::vector<Declared> declared;
  std::vector<std::pair<std::string, std::string>> namespaces;
  std::vector<KelpMatch> inside;
  PathStream::Start start;
  auto leave = [&](int depth) {
    while (!declared.empty() && declared.back().depth >= depth) declared.pop_back();
  };
  bool failed = false;
  while (!failed && in.Next()) {
    switch (reader.Event()) {
      case KelpReader::START_ELEMENT: {
        int depth = reader.Depth();
        stream->StartElement(reader, &start);
        if (!start.element) {
          for (int i = 0; i < reader.AttributeCount(); ++i) {
            const KelpAttribute* a = reader.AttributeAt(i);
            if (IsNamespaceDeclaration(a->NameString()))
              declared.push_back({depth, a->NameString(), a->ValueStr()});
          }
          break;
        }
        std::unique_ptr<KelpElement> element(in.ReadElement());
        if (!element) {
          failed = true;
          break;
        }
        namespaces.clear();
        for (size_t i = declared.size(); i-- > 0;)
          namespaces.emplace_back(declared[i].name, declared[i].value);
        // What lies inside is found before the element goes into its part; the
        // declarations around it are on it then, for the names inside.
        for (const auto& declaration : namespaces)
          if (!element->Attribute(declaration.first.c_str()))
            element->SetAttribute(declaration.first.c_str(), declaration.second.c_str());
        inside.clear();
        if (start.inside) stream->Inside(element.get(), &inside);
        std::vector<std::unique_ptr<KelpNode>> copies;
        std::vector<std::vector<std::pair<std::string, std::string>>> copy_namespaces;
        for (const KelpMatch& match : inside) {
          if (match.attribute || !match.node->ToElement()) continue;
          copies.emplace_back(match.node->Clone());
          if (!copies.back()) throw std::bad_alloc();
          copy_namespaces.emplace_back();
          DeclarationsAbove(match.node, nullptr, &copy_namespaces.back());
        }
        stream->EndElement();
        leave(depth);
        status = writer.Write(element.release(), prolog, {});
        for (size_t i = 0; status == kExitOk && i < copies.size(); ++i)
          status = writer.Write(copies[i].release()->ToElement(), prolog, copy_namespaces[i]);
        if (status != kExitOk) {
          writer.ReportStop();
          return status;
        }
        break;
      }
      case KelpReader::END_ELEMENT:
        stream->EndElement();
        leave(reader.Depth());
        break;
      case KelpReader::TEXT:
      case KelpReader::COMMENT:
        stream->Leaf(reader.Event() == KelpReader::TEXT);  // positions count every kind
        break;
      case KelpReader::UNKNOWN:
        if (reader.Depth() == 1 && prolog.doctype.empty() &&
            reader.ValueStr().compare(0, 8, "!DOCTYPE") == 0)
          prolog.doctype = reader.ValueStr();
        stream->Leaf(false);
        break;
      case KelpReader::DECLARATION:
        if (reader.Depth() == 1 && !prolog.declaration)
          prolog.declaration.reset(
              new KelpDeclaration(reader.Version(), reader.Encoding(), reader.Standalone()));
        break;
      case KelpReader::END_DOCUMENT:
        prolog.Clear();  // the next document has a prolog of its own
        break;
      case KelpReader::NONE:
        break;
    }
  }
  status = in.Finish();
  if (status != kExitOk) {
    writer.ReportStop();
    return status;
  }
  if (writer.written() == 0) return NothingAt(in.display(), text);
  return kExitOk;
}

}  // namespace

int RunSplit(const Arguments& args) {
  const Command& command = *FindCommand("split");
  int status = kExitOk;
  if (!ExpectOperands("split", args.operands, {"PATH", "FILE"}, &status)) return status;
  if (args.output.empty() || args.output == "-")
    return UsageError(command, "missing -o PATTERN (such as part-%06d.xml)");
  PartNames names;
  std::string reason;
  if (!names.Read(args.output, &reason)) return UsageError(command, reason);
  std::vector<std::pair<std::string, std::string>> bindings;
  if (!ReadNamespaceOptions(command, args, &bindings, &status)) return status;
  const std::string& text = args.operands[0];
  const std::string& file = args.operands[1];
  KelpPath path;
  if (!CompilePath(command, text, bindings, &path, &status)) return status;
  bool compact = args.Has("--compact");
  const std::string display = file == "-" ? "<stdin>" : file;
  try {
    PathStream stream;
    if (!path.SinglePass() || !stream.Prepare(text, bindings))
      return SplitTree(file, path, names, compact);
    return SplitStreamed(file, &stream, text, names, compact);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(display);
  }
}

}  // namespace kelp_tool
