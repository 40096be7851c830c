// kelp-diff-dump: reads inputs every way a host can (Parse, LoadFile, operator>>) with
// the library it was linked against, and writes one line a case: its name and a hash of
// its whole dump, or with --full the dump itself.
//
//   kelp-diff-dump [OPTIONS] random SEED FIRST COUNT   generated cases FIRST.. FIRST+COUNT-1
//   kelp-diff-dump [OPTIONS] files LIST                the files named in LIST, one a line
//   kelp-diff-dump [OPTIONS] show SEED INDEX           a generated case's text, as it is read
//
// --condensed-only reads every case with white space condensed, for builds of the
// library from before the keep-white-space switch.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "dump.h"
#include "generate.h"
#include "kelpdll.h"

namespace {

using differential::CaseOptions;

bool full = false;
// Set when either build predates the switch: every case is then read condensed.
bool condensedOnly = false;

uint64_t Hash(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

void Emit(const std::string& name, const std::string& dump) {
  if (full) {
    printf("# %s\n%s\n", name.c_str(), dump.c_str());
  } else {
    printf("%s %016llx\n", name.c_str(), static_cast<unsigned long long>(Hash(dump)));
  }
  // Every finished case is out before the next starts, so a crash names its case.
  fflush(stdout);
}

void Configure(KelpDocument* doc, const CaseOptions& options) {
#ifndef DIFF_NO_KEEP_WHITE_SPACE
  doc->SetKeepWhiteSpace(options.keepWhiteSpace);
#endif
  doc->SetTabSize(options.tabSize);
}

KelpEncoding EncodingOf(const CaseOptions& options) {
  return static_cast<KelpEncoding>(options.encoding);
}

void Options(const CaseOptions& options, std::string* out) {
  *out += "options keep-white-space " + std::to_string(options.keepWhiteSpace) + " encoding " +
          std::to_string(options.encoding) + " tab-size " + std::to_string(options.tabSize) + "\n";
}

void DumpParse(const std::string& text, const CaseOptions& options, std::string* out) {
  Options(options, out);
  KelpDocument doc;
  Configure(&doc, options);
  const char* end = doc.Parse(text.c_str(), nullptr, EncodingOf(options));
  *out += "parse returns ";
  *out += end ? std::to_string(end - text.c_str()) : "null";
  *out += '\n';
  differential::DumpDocument(doc, out);
}

void DumpLoad(FILE* file, const CaseOptions& options, std::string* out) {
  Options(options, out);
  KelpDocument doc;
  Configure(&doc, options);
  bool ok = doc.LoadFile(file, EncodingOf(options));
  *out += ok ? "load true\n" : "load false\n";
  differential::DumpDocument(doc, out);
}

void DumpStream(std::istream& in, const CaseOptions& options, std::string* out) {
  Options(options, out);
  KelpDocument doc;
  Configure(&doc, options);
  in >> doc;
  *out += "stream state " + std::to_string(static_cast<int>(in.rdstate()));
  in.clear();
  *out += " stops at " + std::to_string(static_cast<long long>(in.tellg())) + '\n';
  differential::DumpDocument(doc, out);
}

// One scratch file for every generated case: LoadFile reads a real, seekable stream.
FILE* Rewrite(FILE* scratch, const std::string& text) {
  if (ftruncate(fileno(scratch), 0) != 0 || fseek(scratch, 0, SEEK_SET) != 0 ||
      fwrite(text.data(), 1, text.size(), scratch) != text.size() || fflush(scratch) != 0 ||
      fseek(scratch, 0, SEEK_SET) != 0) {
    perror("kelp-diff-dump: scratch file");
    exit(2);
  }
  return scratch;
}

int Random(uint64_t seed, uint64_t first, uint64_t count) {
  FILE* scratch = tmpfile();
  if (!scratch) {
    perror("kelp-diff-dump: tmpfile");
    return 2;
  }
  for (uint64_t i = first; i < first + count; ++i) {
    differential::Case c = differential::Generate(seed, i);
    if (condensedOnly) c.options.keepWhiteSpace = false;
    std::string dump;
    dump += "== parse\n";
    DumpParse(c.text, c.options, &dump);
    dump += "== load\n";
    DumpLoad(Rewrite(scratch, c.text), c.options, &dump);
    dump += "== stream\n";
    std::istringstream in(c.text);
    DumpStream(in, c.options, &dump);
    Emit("case " + std::to_string(i), dump);
  }
  fclose(scratch);
  return 0;
}

int Files(const char* list) {
  std::ifstream names(list);
  if (!names) {
    fprintf(stderr, "kelp-diff-dump: cannot read %s\n", list);
    return 2;
  }
  std::string path;
  while (std::getline(names, path)) {
    if (path.empty()) continue;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    CaseOptions condensed, kept;
    kept.keepWhiteSpace = true;
    std::string dump;
    dump += "== parse\n";
    DumpParse(text.str(), condensed, &dump);
    if (!condensedOnly) {
      dump += "== parse, white space kept\n";
      DumpParse(text.str(), kept, &dump);
    }
    dump += "== load by name\n";
    {
      KelpDocument doc;
      bool ok = doc.LoadFile(path.c_str());
      dump += ok ? "load true\n" : "load false\n";
      differential::DumpDocument(doc, &dump);
    }
    dump += "== stream\n";
    std::ifstream in(path, std::ios::binary);
    DumpStream(in, condensed, &dump);
    Emit("file " + path, dump);
  }
  return 0;
}

int Show(uint64_t seed, uint64_t index) {
  differential::Case c = differential::Generate(seed, index);
  if (condensedOnly) c.options.keepWhiteSpace = false;
  std::string options;
  Options(c.options, &options);
  fputs(options.c_str(), stderr);
  fwrite(c.text.data(), 1, c.text.size(), stdout);
  return 0;
}

int Usage() {
  fputs(
      "usage: kelp-diff-dump [--full] [--condensed-only] random SEED FIRST COUNT\n"
      "       kelp-diff-dump [--full] [--condensed-only] files LIST\n"
      "       kelp-diff-dump [--condensed-only] show SEED INDEX\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  for (; a < argc && strncmp(argv[a], "--", 2) == 0; ++a) {
    if (strcmp(argv[a], "--full") == 0) {
      full = true;
    } else if (strcmp(argv[a], "--condensed-only") == 0) {
      condensedOnly = true;
    } else {
      return Usage();
    }
  }
  if (a >= argc) return Usage();
  std::string mode = argv[a++];
  int rest = argc - a;
  auto number = [&](int i) { return strtoull(argv[a + i], nullptr, 10); };
  if (mode == "random" && rest == 3) return Random(number(0), number(1), number(2));
  if (mode == "files" && rest == 1) return Files(argv[a]);
  if (mode == "show" && rest == 2) return Show(number(0), number(1));
  return Usage();
}
