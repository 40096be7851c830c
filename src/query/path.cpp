// KelpPath and the query calls on KelpNode: the public face of the compiler and the
// evaluator. Out of memory is caught here, so nothing is thrown to the caller.
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "kelpdll.h"
#include "query/evaluate.h"
#include "query/program.h"

namespace {

using kelp::query::Program;

const char kOutOfMemory[] = "out of memory";

// Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 character passes without
// being decoded. "a2" is accepted; "2a" fails at its first byte and "a:b" at the colon. The empty
// string fails too, because its terminator is no start character.
bool IsNCName(const char* s) {
  auto start = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
  };
  if (!start(static_cast<unsigned char>(*s))) return false;
  for (++s; *s; ++s) {
    unsigned char c = static_cast<unsigned char>(*s);
    if (!start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

// A failed allocation leaves `program` null instead of throwing, so every method that uses it
// tests for null first.
KelpPath::KelpPath() : program(new (std::nothrow) Program) {}

KelpPath::KelpPath(const char* text) : program(new (std::nothrow) Program) { Compile(text); }

KelpPath::KelpPath(const KelpPath& other) : program(nullptr) {
  if (!other.program) return;
  try {
    program = new Program(*other.program);
  } catch (const std::bad_alloc&) {
    program = nullptr;
  }
}

// The copy is made before the old program is deleted. When memory runs out the path ends up with a
// null program, not its former one, and ErrorMessage() then says so.
KelpPath& KelpPath::operator=(const KelpPath& other) {
  if (this == &other) return *this;
  Program* copy = nullptr;
  try {
    if (other.program) copy = new Program(*other.program);
  } catch (const std::bad_alloc&) {
    copy = nullptr;
  }
  delete program;
  program = copy;
  return *this;
}

KelpPath::~KelpPath() { delete program; }

bool KelpPath::Compile(const char* text) {
  if (!program) return false;
  try {
    // The text goes in first because the compiler reads it from the program, together with the
    // bindings made so far.
    program->text = text ? text : "";
    if (!text) {
      program->paths.clear();
      program->compiled = false;
      program->error = "no path given";
      // An offset of 0 or more marks that a compile was tried; BindPrefix relies on this to tell
      // such a path from a fresh one, whose offset is -1.
      program->error_offset = 0;
      return false;
    }
    kelp::query::Compile(program);
  } catch (const std::bad_alloc&) {
    program->paths.clear();
    program->compiled = false;
    program->error.clear();
    // Storing the message may itself need memory; if that fails too, the error text stays empty,
    // while `compiled` is already false.
    try {
      program->error = kOutOfMemory;
    } catch (const std::bad_alloc&) {
    }
    program->error_offset = 0;
  }
  return program->compiled;
}

// True means the binding was stored, not that the path compiles: a recompiled path may still have
// an error, which Ok() shows. "xmlns" cannot be bound at all, and "xml" only to its own namespace.
bool KelpPath::BindPrefix(const char* prefix, const char* uri) {
  if (!program || !prefix || !uri || !IsNCName(prefix) || strcmp(prefix, "xmlns") == 0)
    return false;
  if (strcmp(prefix, "xml") == 0 && strcmp(uri, "http://www.w3.org/XML/1998/namespace") != 0)
    return false;
  try {
    // Changes are made to a copy, so that running out of memory leaves the path as it was.
    std::vector<std::pair<std::string, std::string>> bindings = program->bindings;
    bool replaced = false;
    for (auto& binding : bindings) {
      if (binding.first == prefix) {
        binding.second = uri;
        replaced = true;
      }
    }
    if (!replaced) bindings.emplace_back(prefix, uri);
    // A path that was already given a text is compiled again, since its name tests hold the URIs.
    // A fresh one just keeps the bindings for a later Compile.
    if (program->compiled || program->error_offset >= 0) {
      Program again;
      again.text = program->text;
      again.bindings = bindings;
      kelp::query::Compile(&again);
      *program = std::move(again);
    } else {
      program->bindings.swap(bindings);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool KelpPath::Ok() const { return program && program->compiled; }

const char* KelpPath::Text() const { return program ? program->text.c_str() : ""; }

// -1 is returned only for a compiled path. The stored -1 of a path never compiled is turned into
// 0, so that it cannot be taken for success.
int KelpPath::ErrorOffset() const {
  if (!program) return 0;
  return program->compiled ? -1 : (program->error_offset < 0 ? 0 : program->error_offset);
}

const char* KelpPath::ErrorMessage() const {
  if (!program) return kOutOfMemory;
  if (program->compiled) return "";
  return program->error_offset < 0 ? "no path compiled" : program->error.c_str();
}

bool KelpPath::SinglePass() const { return program && program->compiled && program->single_pass; }

bool KelpNode::SelectNodes(const KelpPath& path, std::vector<KelpMatch>* matches) const {
  if (!matches) return false;
  // Cleared before the path is checked, so a failed call never leaves the matches of an earlier
  // one.
  matches->clear();
  if (!path.Ok()) return false;
  try {
    kelp::query::Select(*path.program, *this, matches);
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector drops the partial result and also gives its memory back, which
    // clear() would not.
    std::vector<KelpMatch>().swap(*matches);
    return false;
  }
  return true;
}

// The limit of 1 lets the evaluator stop early. No match, an uncompiled path and lack of memory
// all give the same pair of nulls; SelectNodes tells them apart.
KelpMatch KelpNode::SelectNode(const KelpPath& path) const {
  if (!path.Ok()) return KelpMatch{nullptr, nullptr};
  std::vector<KelpMatch> matches;
  try {
    kelp::query::Select(*path.program, *this, &matches, 1);
  } catch (const std::bad_alloc&) {
    return KelpMatch{nullptr, nullptr};
  }
  return matches.empty() ? KelpMatch{nullptr, nullptr} : matches[0];
}

bool KelpNode::CountNodes(const KelpPath& path, size_t* count) const {
  if (!count) return false;
  *count = 0;
  // Counting collects the whole match list first, so it needs memory for every match.
  std::vector<KelpMatch> matches;
  if (!SelectNodes(path, &matches)) return false;
  *count = matches.size();
  return true;
}
