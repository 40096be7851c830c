// Parses arbitrary bytes as a document in every encoding, then prints the result
// through every printer and clones it, comparing the clone's layout with the original.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz_support.h"
#include "kelpdll.h"

namespace {

// Two trees hold the same nodes, values and attributes. Values are compared as C
// strings, the form in which copies take them.
bool SameTree(const KelpNode* a, const KelpNode* b) {
  if (a->Type() != b->Type() || strcmp(a->Value(), b->Value()) != 0) return false;
  switch (static_cast<KelpNode::NodeType>(a->Type())) {
    case KelpNode::ELEMENT: {
      const KelpAttribute* x = a->ToElement()->FirstAttribute();
      const KelpAttribute* y = b->ToElement()->FirstAttribute();
      for (; x && y; x = x->Next(), y = y->Next())
        if (strcmp(x->Name(), y->Name()) != 0 || strcmp(x->Value(), y->Value()) != 0) return false;
      if (x || y) return false;
      break;
    }
    case KelpNode::TEXT:
      if (a->ToText()->CDATA() != b->ToText()->CDATA()) return false;
      break;
    case KelpNode::DECLARATION:
    case KelpNode::DOCUMENT:
    case KelpNode::COMMENT:
    case KelpNode::UNKNOWN:
      break;
  }
  const KelpNode* ca = a->FirstChild();
  const KelpNode* cb = b->FirstChild();
  for (; ca && cb; ca = ca->NextSibling(), cb = cb->NextSibling())
    if (!SameTree(ca, cb)) return false;
  return !ca && !cb;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parser reads NUL-terminated text; a copy puts the terminator right after the
  // input so that AddressSanitizer sees any read beyond it.
  std::string text(reinterpret_cast<const char*>(data), size);
  static const KelpEncoding kEncodings[] = {KELP_ENCODING_UNKNOWN, KELP_ENCODING_UTF8,
                                            KELP_ENCODING_LEGACY};
  for (KelpEncoding encoding : kEncodings) {
    KelpDocument doc;
    const char* end = doc.Parse(text.c_str(), 0, encoding);
    if (end && (end < text.c_str() || end > text.c_str() + text.size()))
      kelp_fuzz::Fail("Parse returned a position outside the text");
    if (doc.Error() && (doc.ErrorId() <= 0 || doc.ErrorId() >= KELP_ERROR_STRING_COUNT))
      kelp_fuzz::Fail("error id out of range");
    kelp_fuzz::PrintEveryWay(doc);

    KelpDocument copy(doc);
    if (!SameTree(&copy, &doc)) kelp_fuzz::Fail("a copied document differs");
    if (const KelpElement* root = doc.RootElement()) {
      KelpNode* clone = root->Clone();
      if (!clone) kelp_fuzz::Fail("Clone failed with memory to spare");
      if (!SameTree(clone, root)) kelp_fuzz::Fail("a cloned element differs");
      delete clone;
    }
  }

  // Each kind parsed on its own, outside any document, as a host may call it: no
  // document records errors then, and the results must stay inside the text.
  const char* begin = text.c_str();
  const char* finish = begin + text.size();
  auto inside = [&](const char* end) {
    if (end && (end < begin || end > finish)) kelp_fuzz::Fail("a node parse left the text");
  };
  KelpElement element("");
  inside(element.Parse(begin));
  kelp_fuzz::PrintEveryWay(element);
  KelpAttribute attribute;
  inside(attribute.Parse(begin, 0, KELP_ENCODING_UTF8));
  KelpText plain("");
  inside(plain.Parse(begin));
  KelpText cdata("");
  cdata.SetCDATA(true);
  inside(cdata.Parse(begin));
  KelpComment comment;
  inside(comment.Parse(begin));
  KelpUnknown unknown;
  inside(unknown.Parse(begin));
  KelpDeclaration declaration;
  inside(declaration.Parse(begin));
  kelp_fuzz::PrintEveryWay(declaration);
  return 0;
}
