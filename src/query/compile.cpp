// Reading a path: recursive descent over the text, white space allowed between any two
// tokens as XPath allows it. The first thing that is not part of the grammar stops the
// reading with its byte offset and a message; constructs of XPath that the engine does
// not evaluate are named as such rather than reported as stray characters, so that a
// caller can tell an unsupported path from a typo.
//
// Names are NCNames as XPath reads them, with every byte from 0x80 taken as a name
// character (names are compared as stored bytes, never decoded).
#include <string.h>

#include <string>

#include "query/number.h"
#include "query/program.h"

namespace kelp {
namespace query {

namespace {

// Bind() falls back to this URI for the prefix "xml" when the program's own bindings do not name
// that prefix.
const char kXmlUri[] = "http://www.w3.org/XML/1998/namespace";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // The byte is compared as unsigned: where plain char is signed, a byte from 0x80 up would be
  // negative and fail the last test.
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}
// Since '-' and '.' continue a name, "a-1" is one name, while "a -1" is the name "a" followed by a
// refused minus.
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

// These names serve only the error message: a name listed here is reported as not supported, one
// missing from here as unknown. A function that gains an entry in kFunctions is found there first,
// so its entry here would no longer be reached.
const char* const kOtherFunctions[] = {
    "position",
    "count",
    "id",
    "namespace-uri",
    "string",
    "concat",
    "substring-before",
    "substring-after",
    "substring",
    "string-length",
    "normalize-space",
    "translate",
    "boolean",
    "true",
    "false",
    "lang",
    "number",
    "sum",
    "floor",
    "ceiling",
    "round",
};

bool IsOtherFunction(const std::string& name) {
  for (const char* f : kOtherFunctions)
    if (name == f) return true;
  return false;
}

// Recursive descent with one position, at_, shared by all the methods. A method that returns true
// leaves at_ behind what it read; one that returns false has had Fail() record the reason, and its
// callers pass the false straight up without trying another reading. The tree is built in place in
// the Program, and Compile() drops the partial paths after a failure.
class Reader {
 public:
  // s_ refers to the program's own text and is no copy, so the text must stay unchanged while the
  // reader lives; error offsets count bytes in it.
  explicit Reader(Program* program) : p_(program), s_(program->text) {}

  bool Read() {
    Skip();
    if (at_ == s_.size()) return Fail(at_, "the path is empty");
    for (;;) {
      LocationPath path;
      if (!ReadLocationPath(&path, true)) return false;
      p_->paths.push_back(std::move(path));
      Skip();
      if (at_ == s_.size()) return true;
      // After '|' another path is required: "a|" comes round to ReadStep() at the end of the text
      // and fails with "missing step". The paths are kept in the order written.
      if (s_[at_] == '|') {
        ++at_;
        continue;
      }
      return Unexpected("after the path");
    }
  }

 private:
  // ---- tokens ----------------------------------------------------------------------

  void Skip() {
    while (at_ < s_.size() && IsSpace(s_[at_])) ++at_;
  }
  bool Fail(size_t at, const std::string& message) {
    // The first failure wins, so a later call cannot replace the more exact message. A negative
    // offset stands for "no error yet", which is why Compile() must set it to -1 before reading.
    // The result is false in every case, so that callers can write "return Fail(...)".
    if (p_->error_offset < 0) {
      p_->error_offset = static_cast<int>(at);
      p_->error = message;
    }
    return false;
  }
  // Skips white space; true when the text goes on with `literal`.
  bool Peek(const char* literal) {
    Skip();
    // At the end of the text this compares an empty rest and gives false. The position may equal
    // the size but must not pass it, or compare() throws.
    return s_.compare(at_, strlen(literal), literal) == 0;
  }
  bool Take(const char* literal) {
    // White space stays consumed even when the literal is not there. The match is by prefix only,
    // so where one token begins another the longer must be tried first: "//" before "/", "<="
    // before "<".
    if (!Peek(literal)) return false;
    at_ += strlen(literal);
    return true;
  }
  bool AtEnd() {
    Skip();
    return at_ == s_.size();
  }
  std::string Shown() const {
    // A whole name is shown when the position is on a name character, otherwise a single byte: at
    // "foo-1)" the message quotes "foo-1", at ")(" just ")".
    size_t n = 1;
    while (at_ + n < s_.size() && IsNameChar(s_[at_]) && IsNameChar(s_[at_ + n])) ++n;
    return s_.substr(at_, n);
  }
  bool Unexpected(const std::string& where) {
    Skip();
    if (at_ == s_.size()) return Fail(at_, "the path ends " + where);
    return Fail(at_, "unexpected '" + Shown() + "' " + where);
  }
  // An NCName at the position, or "" (nothing consumed).
  std::string NCName() {
    size_t start = at_;
    if (at_ < s_.size() && IsNameStart(s_[at_])) {
      ++at_;
      while (at_ < s_.size() && IsNameChar(s_[at_])) ++at_;
    }
    return s_.substr(start, at_ - start);
  }
  // The next non-space byte after position `from`.
  char NextAfter(size_t from) const {
    while (from < s_.size() && IsSpace(s_[from])) ++from;
    return from < s_.size() ? s_[from] : '\0';
  }

  // ---- location paths --------------------------------------------------------------

  bool StartsStep() {
    // Tells a lone "/" from the start of a longer path. In "/ | a" or "[/ = 'x']" the next
    // character begins no step, so the path is the root and the rest is left to the caller.
    Skip();
    if (at_ == s_.size()) return false;
    char c = s_[at_];
    return c == '.' || c == '@' || c == '*' || IsNameStart(c);
  }

  bool ReadLocationPath(LocationPath* path, bool top) {
    Skip();
    size_t start = at_;
    bool descend = false;
    if (Take("//")) {
      path->absolute = true;
      descend = true;
    } else if (Take("/")) {
      path->absolute = true;
      if (!StartsStep()) return true;  // "/" alone: the root
    }
    for (;;) {
      if (descend) {
        // "//" is stored as a step of its own, descendant-or-self::node(), before the step that
        // follows it: "/a//b" becomes the three steps a, descendant-or-self::node(), b.
        Step any;
        any.axis = Axis::kDescendantOrSelf;
        any.test = Test::kNode;
        path->steps.push_back(std::move(any));
      }
      if (!ReadStep(path, top, start)) return false;
      if (Take("//")) {
        descend = true;
      } else if (Take("/")) {
        // Must be cleared, or the extra step would be added again before the later steps of a path
        // such as "//a/b".
        descend = false;
      } else {
        return true;
      }
    }
  }

  bool ReadStep(LocationPath* path, bool top, size_t path_start) {
    Skip();
    Step step;
    size_t step_start = at_;
    if (at_ == s_.size()) return Fail(at_, "missing step at the end of the path");
    // Tried before the single '.', which would otherwise match the first half of "..".
    if (Take("..")) {
      step.axis = Axis::kParent;
      return EndAbbreviated(path, &step);
    }
    // A '.' before a digit is no self step. Inside a predicate ReadPrimary() has already taken
    // ".5" as a number; anywhere else, as in "a/.5", it falls through to ReadNodeTest() and is
    // reported as unexpected.
    if (s_[at_] == '.' && !(at_ + 1 < s_.size() && IsDigit(s_[at_ + 1]))) {
      ++at_;
      step.axis = Axis::kSelf;
      return EndAbbreviated(path, &step);
    }
    if (Take("@")) {
      step.axis = Axis::kAttribute;
      Skip();
    }
    if (!ReadNodeTest(&step, top, path_start, step_start)) return false;
    while (Peek("[")) {
      ++at_;
      Expr predicate;
      if (!ReadOr(&predicate)) return false;
      if (!Take("]")) {
        if (AtEnd()) return Fail(at_, "missing ']' to close the predicate");
        return Unexpected("in the predicate");
      }
      // A predicate that is a number, as in "[2]" or "[last()]", or that contains last(), as in
      // "[not(last())]", depends on the place of the node among those selected, not on the node
      // alone. The flag is tested before the move, which empties the expression.
      if (predicate.type == Type::kNumber || UsesLast(predicate)) step.positional = true;
      step.predicates.push_back(std::move(predicate));
    }
    path->steps.push_back(std::move(step));
    return true;
  }

  bool EndAbbreviated(LocationPath* path, Step* step) {
    step->test = Test::kNode;
    if (Peek("[")) return Fail(at_, "a predicate cannot follow '.' or '..'");
    path->steps.push_back(std::move(*step));
    return true;
  }

  bool ReadNodeTest(Step* step, bool top, size_t path_start, size_t step_start) {
    Skip();
    if (at_ == s_.size())
      return Fail(at_, step->axis == Axis::kAttribute ? "missing attribute name after '@'"
                                                      : "missing step at the end of the path");
    if (s_[at_] == '*') {
      ++at_;
      step->test = Test::kAnyName;
      return true;
    }
    size_t name_at = at_;
    std::string name = NCName();
    if (name.empty()) {
      if (s_[at_] == '$') return Fail(at_, "variables are not supported");
      if (step->axis == Axis::kAttribute) return Unexpected("after '@'");
      return Unexpected(path_start == step_start ? "where a path should start"
                                                 : "where a step should start");
    }
    // Looks past white space without moving, so that "child :: a" is recognized too. This must
    // come before the test for a single ':', which would take "child" for a prefix and complain of
    // a missing local name.
    size_t after = at_;
    while (after < s_.size() && IsSpace(s_[after])) ++after;
    if (s_.compare(after, 2, "::") == 0)
      return Fail(name_at, "the axis '" + name + "::' is not supported; use / // . .. or @");
    // The ':' must follow the prefix directly and the local name must follow the ':' directly:
    // neither "p :a" nor "p: a" is read as a prefixed name.
    if (at_ < s_.size() && s_[at_] == ':') {
      // A prefixed name or p:*.
      ++at_;
      std::string prefix = name;
      if (at_ < s_.size() && s_[at_] == '*') {
        ++at_;
        step->test = Test::kPrefixName;
        step->name.prefix = prefix;
        step->name.qname = prefix + ":";
        return Bind(&step->name);
      }
      std::string local = NCName();
      if (local.empty()) return Fail(at_, "missing local name after '" + prefix + ":'");
      step->test = Test::kName;
      step->name.prefix = prefix;
      step->name.local = local;
      step->name.qname = prefix + ":" + local;
      return Bind(&step->name);
    }
    // Reached only for a name without a prefix. White space may stand before the parenthesis, so
    // "text ()" is read like "text()".
    if (NextAfter(at_) == '(') {
      Skip();
      ++at_;  // '('
      if (name == "text" || name == "node") {
        if (!Take(")")) return Unexpected("inside '" + name + "()'");
        step->test = name == "text" ? Test::kText : Test::kNode;
        return true;
      }
      if (name == "comment" || name == "processing-instruction")
        return Fail(name_at, "the test '" + name + "()' is not supported");
      // The two starts are equal only for the first step of a path without a leading slash:
      // "count(a)" gets this message, "/count(a)" and "a/count(b)" the next one.
      if (top && path_start == step_start)
        return Fail(name_at, "a path begins with a step, not the function '" + name + "()'");
      return Fail(name_at, "the function '" + name + "()' cannot stand as a step");
    }
    step->test = Test::kName;
    step->name.local = name;
    step->name.qname = name;
    return true;
  }

  bool Bind(NameTest* name) {
    // The first binding for the prefix is taken, and it goes before the built-in one for "xml". A
    // prefix with no binding is no error: by_uri is left as it was and the name keeps the prefix
    // and qname as written, so the result is true either way.
    for (const auto& binding : p_->bindings) {
      if (binding.first == name->prefix) {
        name->uri = binding.second;
        name->by_uri = true;
        return true;
      }
    }
    if (name->prefix == "xml") {
      name->uri = kXmlUri;
      name->by_uri = true;
    }
    return true;
  }

  // ---- predicate expressions -------------------------------------------------------

  static bool UsesLast(const Expr& e) {
    if (e.kind == Kind::kLast) return true;
    // Only arguments are searched, not the predicates inside a path operand: in "a[b[last()]]" the
    // last() belongs to the step b, whose own flag was set when it was read, and does not make the
    // predicate of a positional.
    for (const Expr& a : e.args)
      if (UsesLast(a)) return true;
    return false;
  }

  // A keyword operator ("and", "or", "div", "mod") at the position, followed by no name
  // character.
  bool PeekWord(const char* word) {
    Skip();
    size_t n = strlen(word);
    // The check of the following character keeps "order" from being read as "or" and a rest.
    // Callers look for a keyword only after a complete operand, so an element named "or" can still
    // be an operand: "or or or" is two paths joined by one operator.
    return s_.compare(at_, n, word) == 0 && !(at_ + n < s_.size() && IsNameChar(s_[at_ + n]));
  }

  // Every nested predicate, parenthesis and argument goes one level deeper into the
  // reader and, later, the evaluator; a bound keeps hostile text from exhausting the
  // stack.
  bool ReadOr(Expr* out) {
    // The outermost predicate is level 1, so 200 levels are read and the 201st fails. The count is
    // not put back on that failure, which does no harm as the whole reading ends there.
    if (++depth_ > kMaxNesting) return Fail(at_, "the path nests too deeply");
    bool ok = ReadOrAtDepth(out);
    --depth_;
    return ok;
  }

  bool ReadOrAtDepth(Expr* out) {
    // Each level reads its operands through the next tighter one: or, and, equality, relational,
    // operand. So "a or b and c" becomes or(a, and(b, c)).
    if (!ReadAnd(out)) return false;
    while (PeekWord("or")) {
      at_ += 2;
      if (!Binary(out, Kind::kOr, Type::kBoolean, &Reader::ReadAnd)) return false;
    }
    return true;
  }

  bool ReadAnd(Expr* out) {
    if (!ReadEquality(out)) return false;
    while (PeekWord("and")) {
      at_ += 3;
      if (!Binary(out, Kind::kAnd, Type::kBoolean, &Reader::ReadEquality)) return false;
    }
    return true;
  }

  bool ReadEquality(Expr* out) {
    if (!ReadRelational(out)) return false;
    for (;;) {
      Kind kind;
      if (Take("!=")) {
        kind = Kind::kNe;
      } else if (Take("=")) {
        kind = Kind::kEq;
      } else {
        return true;
      }
      if (!Binary(out, kind, Type::kBoolean, &Reader::ReadRelational)) return false;
    }
  }

  bool ReadRelational(Expr* out) {
    if (!ReadOperand(out)) return false;
    for (;;) {
      Kind kind;
      if (Take("<=")) {
        kind = Kind::kLe;
      } else if (Take("<")) {
        kind = Kind::kLt;
      } else if (Take(">=")) {
        kind = Kind::kGe;
      } else if (Take(">")) {
        kind = Kind::kGt;
      } else {
        return true;
      }
      if (!Binary(out, kind, Type::kBoolean, &Reader::ReadOperand)) return false;
    }
  }

  bool Binary(Expr* out, Kind kind, Type type, bool (Reader::*next)(Expr*)) {
    Expr right;
    if (!(this->*next)(&right)) return false;
    // What was read so far becomes the left argument of the new node, which then takes its place
    // in *out. Repeated by the callers' loops this groups from the left: "1 < 2 < 3" becomes
    // lt(lt(1, 2), 3).
    Expr both;
    both.kind = kind;
    both.type = type;
    both.args.push_back(std::move(*out));
    both.args.push_back(std::move(right));
    *out = std::move(both);
    return true;
  }

  // An operand, then a check that no arithmetic or filter follows it.
  bool ReadOperand(Expr* out) {
    if (!ReadPrimary(out)) return false;
    Skip();
    if (at_ < s_.size()) {
      char c = s_[at_];
      // A '*' here follows a complete operand, so it can only be a multiplication; the name test
      // '*' is read where an operand starts.
      if (c == '+' || c == '-' || c == '*' || PeekWord("div") || PeekWord("mod"))
        return Fail(at_, "arithmetic is not supported");
      if (c == '|') return Fail(at_, "a union '|' may stand only at the top level");
      if (c == '[' || c == '/')
        return Fail(at_, "a predicate or step may follow only a step, not this expression");
    }
    return true;
  }

  bool ReadPrimary(Expr* out) {
    Skip();
    if (at_ == s_.size()) return Fail(at_, "the predicate ends too soon");
    char c = s_[at_];
    if (c == '\'' || c == '"') {
      // There is no escape for the quote: the string ends at the next one of the same kind, and
      // the other kind may stand inside it, as in "it's" within double quotes.
      size_t close = s_.find(c, at_ + 1);
      if (close == std::string::npos) return Fail(at_, "the string has no closing quote");
      out->kind = Kind::kString;
      out->type = Type::kString;
      out->text = s_.substr(at_ + 1, close - at_ - 1);
      at_ = close + 1;
      return true;
    }
    if (IsDigit(c) || (c == '.' && at_ + 1 < s_.size() && IsDigit(s_[at_ + 1]))) {
      size_t start = at_;
      while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
      // Digits are optional on either side of the point, though not on both: "3", "3.", "1.5" and
      // ".5" are all read here. For ".5" the first loop takes nothing.
      if (at_ < s_.size() && s_[at_] == '.') {
        ++at_;
        while (at_ < s_.size() && IsDigit(s_[at_])) ++at_;
      }
      out->kind = Kind::kNumber;
      out->type = Type::kNumber;
      out->number = NumberValue(s_.data() + start, at_ - start);
      return true;
    }
    if (c == '(') {
      ++at_;
      if (!ReadOr(out)) return false;
      if (!Take(")")) return Unexpected("where ')' should close the parentheses");
      return true;
    }
    if (c == '-') return Fail(at_, "arithmetic is not supported");
    if (c == '$') return Fail(at_, "variables are not supported");
    if (IsNameStart(c)) {
      size_t name_at = at_;
      size_t save = at_;
      std::string name = NCName();
      // The four node type names are left to ReadNodeTest(), so that "[text()='x']" is read as a
      // path and not as an unknown function.
      bool call = NextAfter(at_) == '(' && name != "text" && name != "node" && name != "comment" &&
                  name != "processing-instruction";
      if (call) {
        Skip();
        ++at_;  // '('
        return ReadCall(name, name_at, out);
      }
      // The name was read only to see whether a call follows. It is read again from its start as a
      // path, where prefixes and the "::" of an axis are dealt with.
      at_ = save;
    }
    if (c == '/' || c == '.' || c == '@' || c == '*' || IsNameStart(c)) {
      out->kind = Kind::kPath;
      out->type = Type::kNodeSet;
      return ReadLocationPath(&out->path, false);
    }
    return Unexpected("in the predicate");
  }

  bool ReadCall(const std::string& name, size_t name_at, Expr* out) {
    struct Function {
      const char* name;
      Kind kind;
      Type type;
      int min_args, max_args;
    };
    static const Function kFunctions[] = {
        {"last", Kind::kLast, Type::kNumber, 0, 0},
        {"not", Kind::kNot, Type::kBoolean, 1, 1},
        {"contains", Kind::kContains, Type::kBoolean, 2, 2},
        {"starts-with", Kind::kStartsWith, Type::kBoolean, 2, 2},
        {"local-name", Kind::kLocalName, Type::kString, 0, 1},
        {"name", Kind::kName, Type::kString, 0, 1},
    };
    const Function* f = nullptr;
    for (const Function& known : kFunctions)
      if (name == known.name) f = &known;
    if (!f) {
      if (IsOtherFunction(name))
        return Fail(name_at, "the function '" + name + "()' is not supported");
      return Fail(name_at, "unknown function '" + name + "()'");
    }
    out->kind = f->kind;
    out->type = f->type;
    // The opening parenthesis has already been taken. After a comma an argument must follow: in
    // "not(a,)" ReadOr() fails at the ')'.
    if (!Take(")")) {
      for (;;) {
        Expr arg;
        if (!ReadOr(&arg)) return false;
        out->args.push_back(std::move(arg));
        if (Take(")")) break;
        if (!Take(",")) return Unexpected("in the arguments of '" + name + "()'");
      }
    }
    // The count is checked after all arguments are read, so a syntax error inside one is reported
    // before a wrong number of them.
    int n = static_cast<int>(out->args.size());
    if (n < f->min_args || n > f->max_args) {
      std::string wanted = f->min_args == f->max_args
                               ? std::to_string(f->min_args)
                               : std::to_string(f->min_args) + " or " + std::to_string(f->max_args);
      return Fail(name_at, "'" + name + "()' takes " + wanted + " argument" +
                               (f->max_args == 1 && f->min_args == 1 ? "" : "s"));
    }
    // Without an argument both functions are accepted as they stand; with one it must be a path,
    // so "name(..)" passes and "name('a')" is refused.
    if ((f->kind == Kind::kLocalName || f->kind == Kind::kName) && n == 1 &&
        out->args[0].type != Type::kNodeSet)
      return Fail(name_at, "the argument of '" + name + "()' must select nodes");
    return true;
  }

  Program* p_;
  const std::string& s_;
  size_t at_ = 0;
  int depth_ = 0;
  static const int kMaxNesting = 200;
};

// ---- one pass ------------------------------------------------------------------------

bool PredicateAtStartTag(const Expr& e, bool on_attribute);

// A path inside a predicate that the start tag answers: the attributes of the context
// element ("@a", "@*"), or the context itself when it is an attribute.
bool PathAtStartTag(const LocationPath& path, bool on_attribute) {
  if (path.absolute || path.steps.size() != 1) return false;
  const Step& step = path.steps[0];
  if (!step.predicates.empty()) return false;
  // An attribute has no attributes of its own, and "." on an element may need the text within it,
  // which comes after the start tag. So "@id" qualifies on an element and "." on an attribute, not
  // the other way round.
  if (step.axis == Axis::kAttribute) return !on_attribute;
  return step.axis == Axis::kSelf && on_attribute;
}

bool PredicateAtStartTag(const Expr& e, bool on_attribute) {
  switch (e.kind) {
    case Kind::kLast:
      // Whether a node is the last is known only after the nodes that follow it have been seen.
      return false;
    case Kind::kPath:
      return PathAtStartTag(e.path, on_attribute);
    default:
      // An operator or function qualifies when all its arguments do; literals and calls without
      // arguments have none and pass. So "[@id='x']" and "[2]" can be answered at the start tag,
      // "[b='x']" cannot.
      for (const Expr& a : e.args)
        if (!PredicateAtStartTag(a, on_attribute)) return false;
      return true;
  }
}

bool PathInOnePass(const LocationPath& path) {
  for (const Step& step : path.steps) {
    // A parent step leads back to an element already passed: "a/.." needs more than one pass,
    // while "a[@id]/b" does not.
    if (step.axis == Axis::kParent) return false;
    for (const Expr& predicate : step.predicates)
      if (!PredicateAtStartTag(predicate, step.axis == Axis::kAttribute)) return false;
  }
  return true;
}

}  // namespace

void Compile(Program* program) {
  // Everything set by an earlier run is reset, so a program can be compiled again after its text
  // or bindings change.
  program->paths.clear();
  program->compiled = false;
  program->error.clear();
  program->error_offset = -1;
  program->single_pass = false;
  Reader reader(program);
  if (!reader.Read()) {
    // Paths read before the failure are dropped: for "a | b[" not even "a" is kept, and only the
    // error and its offset remain.
    program->paths.clear();
    return;
  }
  program->compiled = true;
  program->single_pass = true;
  // One path that needs more than a single pass decides for the whole union.
  for (const LocationPath& path : program->paths)
    if (!PathInOnePass(path)) program->single_pass = false;
}

}  // namespace query
}  // namespace kelp
