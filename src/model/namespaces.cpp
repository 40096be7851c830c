// Namespaces, resolved on demand from the xmlns attributes in scope: names stay stored
// as written, and a lookup walks from the element up through its ancestors to the
// nearest declaration of the prefix. Nothing here allocates except Prefix(), which
// returns a string of its own; URIs point into the declaring attribute's value.
//
// An attribute reaches its element through its set's sentinel, which every element
// marks with itself (KelpElement::MarkAttributeOwner): the set is a ring, so walking
// the ring from any attribute meets the sentinel.
#include "model/namespaces.h"

#include <string.h>

#include <new>

#include "kelpdll.h"

namespace kelp {

const char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
const char kXmlnsNamespace[] = "http://www.w3.org/2000/xmlns/";

size_t PrefixLength(const char* name, size_t length) {
  const void* colon = memchr(name, ':', length);
  if (!colon) return 0;
  size_t at = static_cast<size_t>(static_cast<const char*>(colon) - name);
  // ":a" and "a:" are names without a prefix, not an empty prefix or local name.
  return at == 0 || at + 1 == length ? 0 : at;
}

bool IsNamespaceDeclaration(const KELP_STRING& name) {
  return name.compare(0, 5, "xmlns") == 0 && (name.size() == 5 || name[5] == ':');
}

const char* LookupNamespace(const KelpElement* element, const char* prefix, size_t length) {
  if (length == 3 && memcmp(prefix, "xml", 3) == 0) return kXmlNamespace;
  if (length == 5 && memcmp(prefix, "xmlns", 5) == 0) return kXmlnsNamespace;
  for (const KelpNode* node = element; node && node->Type() == KelpNode::ELEMENT;
       node = node->Parent()) {
    for (const KelpAttribute* a = static_cast<const KelpElement*>(node)->FirstAttribute(); a;
         a = a->Next()) {
      const KELP_STRING& name = a->NameString();
      bool declares = length == 0
                          ? name.size() == 5 && name.compare(0, 5, "xmlns") == 0
                          : name.size() == 6 + length && name.compare(0, 6, "xmlns:") == 0 &&
                                name.compare(6, length, prefix, length) == 0;
      // An empty value takes the binding away (xmlns="" for the default namespace).
      if (declares) return a->ValueStr().empty() ? nullptr : a->Value();
    }
  }
  return nullptr;
}

const char* AttributeNamespace(const KelpElement* owner, const KelpAttribute& attribute) {
  const KELP_STRING& name = attribute.NameString();
  if (IsNamespaceDeclaration(name)) return kXmlnsNamespace;
  size_t length = PrefixLength(name.data(), name.size());
  if (length == 0) return nullptr;
  if (length == 3 && name.compare(0, 3, "xml") == 0) return kXmlNamespace;
  return owner ? LookupNamespace(owner, name.data(), length) : nullptr;
}

bool SameUri(const char* found, const char* wanted) {
  if (!wanted || !*wanted) return found == nullptr;
  return found && strcmp(found, wanted) == 0;
}

bool ElementIs(const KelpElement& element, const char* uri, const char* localName) {
  return strcmp(element.LocalName(), localName) == 0 && SameUri(element.NamespaceURI(), uri);
}

}  // namespace kelp

const char* KelpElement::NamespaceURI() const {
  size_t length = kelp::PrefixLength(value.data(), value.size());
  return kelp::LookupNamespace(this, value.data(), length);
}

const char* KelpElement::LocalName() const {
  size_t length = kelp::PrefixLength(value.data(), value.size());
  return value.c_str() + (length ? length + 1 : 0);
}

KELP_STRING KelpElement::Prefix() const {
  try {
    return value.substr(0, kelp::PrefixLength(value.data(), value.size()));
  } catch (const std::bad_alloc&) {
    return KELP_STRING();  // a prefix too long for the small-string buffer
  }
}

const KelpAttribute* KelpElement::FindAttributeNS(const char* uri, const char* localName) const {
  if (!localName) return nullptr;
  for (const KelpAttribute* a = FirstAttribute(); a; a = a->Next())
    if (strcmp(a->LocalName(), localName) == 0 &&
        kelp::SameUri(kelp::AttributeNamespace(this, *a), uri))
      return a;
  return nullptr;
}

const char* KelpElement::AttributeNS(const char* uri, const char* localName) const {
  const KelpAttribute* a = FindAttributeNS(uri, localName);
  return a ? a->Value() : nullptr;
}

const char* KelpAttribute::NamespaceURI() const {
  const KelpElement* owner = nullptr;
  for (const KelpAttribute* a = next; a && a != this; a = a->next) {
    if (a->location.row == KelpElement::kOwnerMark && a->name.empty() && a->value.empty()) {
      owner = static_cast<const KelpElement*>(a->userData);
      break;
    }
  }
  return kelp::AttributeNamespace(owner, *this);
}

const char* KelpAttribute::LocalName() const {
  size_t length = kelp::PrefixLength(name.data(), name.size());
  return name.c_str() + (length ? length + 1 : 0);
}

KELP_STRING KelpAttribute::Prefix() const {
  try {
    return name.substr(0, kelp::PrefixLength(name.data(), name.size()));
  } catch (const std::bad_alloc&) {
    return KELP_STRING();
  }
}

const KelpElement* KelpNode::FirstChildElementNS(const char* uri, const char* localName) const {
  if (!localName) return nullptr;
  for (const KelpElement* e = FirstChildElement(); e; e = e->NextSiblingElement())
    if (kelp::ElementIs(*e, uri, localName)) return e;
  return nullptr;
}

const KelpElement* KelpNode::NextSiblingElementNS(const char* uri, const char* localName) const {
  if (!localName) return nullptr;
  for (const KelpElement* e = NextSiblingElement(); e; e = e->NextSiblingElement())
    if (kelp::ElementIs(*e, uri, localName)) return e;
  return nullptr;
}
