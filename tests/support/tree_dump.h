// One-line pictures of a tree, so that a table row can state the whole shape it
// expects: E(name)[a=1,b=2]{children}, T'text', D'cdata', C'comment', U'unknown',
// X(version,encoding,standalone). Children of the document are joined with spaces.
#ifndef KELP_TESTS_SUPPORT_TREE_DUMP_H_
#define KELP_TESTS_SUPPORT_TREE_DUMP_H_

#include <string>

#include "kelpdll.h"

namespace kelp_test {

std::string DumpNode(const KelpNode* node);

// The attributes of `e` in order: "a=1 b=2".
std::string Attributes(const KelpElement& e);

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_TREE_DUMP_H_
