// A compiled path: location paths made of steps, and the expressions of their
// predicates. The reader (compile.cpp) builds it; the evaluator (evaluate.cpp) runs it.
#ifndef KELP_SRC_QUERY_PROGRAM_H_
#define KELP_SRC_QUERY_PROGRAM_H_

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

namespace kelp {
namespace query {

// "//" is descendant-or-self::node() followed by the next step, as XPath defines it; the
// evaluator fuses the pair into one walk where it can.
enum class Axis : unsigned char { kChild, kDescendantOrSelf, kSelf, kParent, kAttribute };

enum class Test : unsigned char {
  kName,        // a name, prefixed or not
  kAnyName,     // *
  kPrefixName,  // p:*
  kText,        // text()
  kNode,        // node()
};

// A name test. Unprefixed, or with a prefix nobody bound, it compares the stored name
// with `qname`; with a bound prefix, the local name with `local` and the namespace with
// `uri`.
struct NameTest {
  std::string qname;
  std::string local;
  std::string prefix;
  std::string uri;
  bool by_uri = false;
};

struct Expr;

struct Step {
  Axis axis = Axis::kChild;
  Test test = Test::kNode;
  NameTest name;
  std::vector<Expr> predicates;
  bool positional = false;  // a predicate needs the position or the size of the group
};

struct LocationPath {
  bool absolute = false;
  std::vector<Step> steps;  // empty for "/" alone
};

enum class Kind : unsigned char {
  kOr,
  kAnd,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kNumber,
  kString,
  kPath,
  kLast,
  kNot,
  kContains,
  kStartsWith,
  kLocalName,
  kName,
};

enum class Type : unsigned char { kNodeSet, kString, kNumber, kBoolean };

struct Expr {
  Kind kind = Kind::kNumber;
  Type type = Type::kNumber;
  double number = 0;
  std::string text;        // kString
  std::vector<Expr> args;  // operands and function arguments
  LocationPath path;       // kPath
};

struct Program {
  std::string text;
  std::vector<std::pair<std::string, std::string>> bindings;  // prefix, URI
  std::vector<LocationPath> paths;                            // the members of the union
  bool compiled = false;
  std::string error;
  int error_offset = -1;
  bool single_pass = false;
};

// Compiles program->text with program->bindings, setting `paths`, `compiled`,
// `single_pass` or the error. May throw std::bad_alloc.
void Compile(Program* program);

}  // namespace query
}  // namespace kelp

#endif  // KELP_SRC_QUERY_PROGRAM_H_
