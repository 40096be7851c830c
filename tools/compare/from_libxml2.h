// Reading a file with libxml2, the reference reader, into the common tree.
#ifndef KELP_TOOLS_COMPARE_FROM_LIBXML2_H_
#define KELP_TOOLS_COMPARE_FROM_LIBXML2_H_

#include <string>

#include "tree.h"
#include "words.h"

namespace compare {

// How libxml2 reads every file: no network, no DTD loaded, no entity substituted (a
// reference to a DTD's entity stays a node, which the tree writes back as "&name;"),
// no default attributes from a DTD, CDATA sections kept as such, blank text kept (the
// tree drops it itself), large documents allowed, and its messages kept quiet.
extern const int kLibxml2Options;
extern const char kLibxml2OptionsText[];

struct Libxml2Result {
  bool wellFormed = false;
  std::string error;  // libxml2's first message and its line, when not well-formed
  std::string kind;   // the message without the names and numbers in it, for counting
  Tree tree;          // a reference to a DTD's entity as «&name;», as Kelp stores it
  Tree exactTree;     // the same, and every '&' of the text itself as «&amp;»
  Normalised normalised;
  Words words;  // every element's words, as XPath's normalize-space() gives them
};

Libxml2Result ReadWithLibxml2(const std::string& path);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_FROM_LIBXML2_H_
