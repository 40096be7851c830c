// Namespace resolution shared by the element and attribute accessors and the paths.
#ifndef KELP_SRC_MODEL_NAMESPACES_H_
#define KELP_SRC_MODEL_NAMESPACES_H_

#include <stddef.h>

#include <string>

class KelpElement;
class KelpAttribute;

namespace kelp {

extern const char kXmlNamespace[];    // the prefix "xml", always bound
extern const char kXmlnsNamespace[];  // the namespace of xmlns declarations

// The length of the prefix of the name `name` (`length` bytes); 0 when it has none.
size_t PrefixLength(const char* name, size_t length);

// True for "xmlns" and "xmlns:..." names: declarations, not attributes, to a path.
bool IsNamespaceDeclaration(const std::string& name);

// The URI bound to the prefix (`length` bytes; 0 for the default namespace) in scope at
// `element`, or null when it is not bound.
const char* LookupNamespace(const KelpElement* element, const char* prefix, size_t length);

// The namespace URI of `attribute`, an attribute of `owner` (which may be null).
const char* AttributeNamespace(const KelpElement* owner, const KelpAttribute& attribute);

// True when the URI found (null: none) is `wanted` (null or empty: none).
bool SameUri(const char* found, const char* wanted);

}  // namespace kelp

#endif  // KELP_SRC_MODEL_NAMESPACES_H_
