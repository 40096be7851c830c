// Print and PrintGZ of every kind: the indented layout into a C stream or a zlib
// gzFile. Both write the same bytes. A null stream is a caller's error, which debug
// builds assert on for every kind but the unknown node (it never had that check);
// every build then writes nothing rather than crash.
#include <assert.h>

#include "output/sink.h"
#include "output/tags.h"
#include "output/write.h"

namespace kelp {

namespace {

void PrintTo(const KelpNode& node, int depth, FILE* file) {
  if (!file) return;
  FileSink out(file);
  Write(node, WriteSettings::Indented(depth), out);
}

void PrintToGz(const KelpNode& node, int depth, void* gzFile) {
  if (!gzFile) return;
  GzSink out(gzFile);
  Write(node, WriteSettings::Indented(depth), out);
}

}  // namespace

}  // namespace kelp

namespace {

// The three-argument forms: `step` writes into the stream when there is one, and
// appends the same text to *out when there is one.
template <typename TargetSink, typename Target, typename Step>
void PutToEach(Target target, KELP_STRING* out, Step step) {
  if (target) {
    TargetSink sink(target);
    step(sink);
  }
  if (out) {
    kelp::StringSink sink(out);
    step(sink);
  }
}

}  // namespace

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
  PutToEach<kelp::FileSink>(cfile, out, [this](kelp::Sink& sink) {
    kelp::PutDeclaration(Version(), Encoding(), Standalone(), sink);
  });
}

void KelpDeclaration::PrintGZ(void* gzFile, int /*depth*/, KELP_STRING* out) const {
  PutToEach<kelp::GzSink>(gzFile, out, [this](kelp::Sink& sink) {
    kelp::PutDeclaration(Version(), Encoding(), Standalone(), sink);
  });
}

void KelpAttribute::Print(FILE* cfile, int /*depth*/, KELP_STRING* out) const {
  PutToEach<kelp::FileSink>(cfile, out, [this](kelp::Sink& sink) {
    kelp::PutAttribute(*this, kelp::KeptReferences(document), sink);
  });
}

void KelpAttribute::PrintGZ(void* gzFile, int /*depth*/, KELP_STRING* out) const {
  PutToEach<kelp::GzSink>(gzFile, out, [this](kelp::Sink& sink) {
    kelp::PutAttribute(*this, kelp::KeptReferences(document), sink);
  });
}
