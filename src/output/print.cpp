// Print and PrintGZ of every kind: the layout of layout.cpp into a C stream or a zlib
// gzFile. Both write the same bytes. A null stream is a caller's error that debug
// builds assert on; release builds then write nothing rather than crash.
#include "output/print.h"

#include <assert.h>

#include "output/layout.h"
#include "output/sink.h"

namespace kelp {

bool PrintTo(const KelpNode& node, int depth, FILE* file) {
  if (!file) return false;
  FileSink out(file);
  PrintTree(node, depth, out);
  return out.Flush();
}

bool PrintToGz(const KelpNode& node, int depth, void* gzFile) {
  if (!gzFile) return false;
  GzSink out(gzFile);
  PrintTree(node, depth, out);
  return out.Flush();
}

}  // namespace kelp

void KelpDocument::Print(FILE* cfile, int depth) const {
  assert(cfile);
  kelp::PrintTo(*this, depth, cfile);
}

void KelpDocument::PrintGZ(void* cfile, int depth) const {
  assert(cfile);
  kelp::PrintToGz(*this, depth, cfile);
}

void KelpElement::Print(FILE* cfile, int depth) const {
  assert(cfile);
  kelp::PrintTo(*this, depth, cfile);
}

void KelpElement::PrintGZ(void* cfile, int depth) const {
  assert(cfile);
  kelp::PrintToGz(*this, depth, cfile);
}

void KelpComment::Print(FILE* cfile, int depth) const {
  assert(cfile);
  kelp::PrintTo(*this, depth, cfile);
}

void KelpComment::PrintGZ(void* cfile, int depth) const {
  assert(cfile);
  kelp::PrintToGz(*this, depth, cfile);
}

void KelpText::Print(FILE* cfile, int depth) const {
  assert(cfile);
  kelp::PrintTo(*this, depth, cfile);
}

void KelpText::PrintGZ(void* cfile, int depth) const {
  assert(cfile);
  kelp::PrintToGz(*this, depth, cfile);
}

void KelpUnknown::Print(FILE* cfile, int depth) const { kelp::PrintTo(*this, depth, cfile); }

void KelpUnknown::PrintGZ(void* gzFile, int depth) const { kelp::PrintToGz(*this, depth, gzFile); }

void KelpDeclaration::Print(FILE* cfile, int /*depth*/, KELP_STRING* out) const {
  if (cfile) {
    kelp::FileSink sink(cfile);
    kelp::PutDeclaration(*this, sink);
  }
  if (out) {
    kelp::StringSink sink(out);
    kelp::PutDeclaration(*this, sink);
  }
}

void KelpDeclaration::PrintGZ(void* gzFile, int /*depth*/, KELP_STRING* out) const {
  if (gzFile) {
    kelp::GzSink sink(gzFile);
    kelp::PutDeclaration(*this, sink);
  }
  if (out) {
    kelp::StringSink sink(out);
    kelp::PutDeclaration(*this, sink);
  }
}

void KelpAttribute::Print(FILE* cfile, int /*depth*/, KELP_STRING* out) const {
  if (cfile) {
    kelp::FileSink sink(cfile);
    kelp::PutAttribute(*this, sink);
  }
  if (out) {
    kelp::StringSink sink(out);
    kelp::PutAttribute(*this, sink);
  }
}

void KelpAttribute::PrintGZ(void* gzFile, int /*depth*/, KELP_STRING* out) const {
  if (gzFile) {
    kelp::GzSink sink(gzFile);
    kelp::PutAttribute(*this, sink);
  }
  if (out) {
    kelp::StringSink sink(out);
    kelp::PutAttribute(*this, sink);
  }
}
