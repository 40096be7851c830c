// Namespace lookups as a table: a document, a node in it, and the namespace URI, local
// name and prefix that node has. The model's tests check Kelp against the table; the
// comparison with libxml2 checks the table against libxml2's own parse, so the answers
// here are libxml2's wherever it gives one.
#ifndef KELP_TESTS_MODEL_NAMESPACE_CASES_H_
#define KELP_TESTS_MODEL_NAMESPACE_CASES_H_

namespace kelp_test {

struct NamespaceCase {
  const char* name;
  const char* xml;
  // The element: the path of child-element indexes from the root element, from 0, as
  // "" (the root), "0", "0/1"...; then, when `attribute` is set, that attribute of it.
  const char* element;
  const char* attribute;
  const char* uri;  // null: in no namespace
  const char* local;
  const char* prefix;
  // False where libxml2 answers otherwise on purpose: an undeclared prefix stays part of
  // its name there, while Kelp splits it off (with a null URI all the same).
  bool libxml2_agrees;
};

const NamespaceCase kNamespaceCases[] = {
    {"NoNamespace", "<a><b/></a>", "0", nullptr, nullptr, "b", "", true},
    {"DefaultOnTheRoot", "<a xmlns='urn:d'/>", "", nullptr, "urn:d", "a", "", true},
    {"DefaultInherited", "<a xmlns='urn:d'><b><c/></b></a>", "0/0", nullptr, "urn:d", "c", "",
     true},
    {"DefaultRebound", "<a xmlns='urn:1'><b xmlns='urn:2'><c/></b><d/></a>", "0/0", nullptr,
     "urn:2", "c", "", true},
    {"DefaultBackInTheSibling", "<a xmlns='urn:1'><b xmlns='urn:2'/><d/></a>", "1", nullptr,
     "urn:1", "d", "", true},
    {"DefaultUndeclared", "<a xmlns='urn:d'><b xmlns=''><c/></b></a>", "0/0", nullptr, nullptr, "c",
     "", true},
    {"Prefixed", "<p:a xmlns:p='urn:p'/>", "", nullptr, "urn:p", "a", "p", true},
    {"PrefixDeclaredOnTheElementItself", "<a><p:b xmlns:p='urn:p'/></a>", "0", nullptr, "urn:p",
     "b", "p", true},
    {"PrefixReboundInAChild", "<p:a xmlns:p='urn:1'><p:b xmlns:p='urn:2'><p:c/></p:b><p:d/></p:a>",
     "0/0", nullptr, "urn:2", "c", "p", true},
    {"PrefixBackAfterTheRebinding",
     "<p:a xmlns:p='urn:1'><p:b xmlns:p='urn:2'><p:c/></p:b><p:d/></p:a>", "1", nullptr, "urn:1",
     "d", "p", true},
    {"PrefixedUnderADefault", "<a xmlns='urn:d' xmlns:p='urn:p'><p:b/><c/></a>", "0", nullptr,
     "urn:p", "b", "p", true},
    {"UnprefixedBesidePrefixed", "<a xmlns='urn:d' xmlns:p='urn:p'><p:b/><c/></a>", "1", nullptr,
     "urn:d", "c", "", true},
    {"UndeclaredPrefix", "<a><q:b/></a>", "0", nullptr, nullptr, "b", "q", false},
    {"XmlPrefixOnAnElement", "<a><xml:b/></a>", "0", nullptr,
     "http://www.w3.org/XML/1998/namespace", "b", "xml", true},
    {"UnprefixedAttributeInNoNamespace", "<a xmlns='urn:d' x='1'/>", "", "x", nullptr, "x", "",
     true},
    {"PrefixedAttribute", "<a xmlns:p='urn:p' p:x='1'/>", "", "p:x", "urn:p", "x", "p", true},
    {"PrefixedAttributeFromAnAncestor", "<a xmlns:p='urn:p'><b><c p:x='1'/></b></a>", "0/0", "p:x",
     "urn:p", "x", "p", true},
    {"AttributePrefixRebound", "<a xmlns:p='urn:1'><b xmlns:p='urn:2' p:x='1'/></a>", "0", "p:x",
     "urn:2", "x", "p", true},
    {"XmlLang", "<a xml:lang='en'/>", "", "xml:lang", "http://www.w3.org/XML/1998/namespace",
     "lang", "xml", true},
    {"XmlSpaceBelowADefault", "<a xmlns='urn:d'><b xml:space='preserve'/></a>", "0", "xml:space",
     "http://www.w3.org/XML/1998/namespace", "space", "xml", true},
    {"UndeclaredAttributePrefix", "<a q:x='1'/>", "", "q:x", nullptr, "x", "q", false},
};

}  // namespace kelp_test

#endif  // KELP_TESTS_MODEL_NAMESPACE_CASES_H_
