// The peers, each used with its documented defaults, as a programmer who picked it
// instead of Kelp would call it. Each is compiled in only when CMake found it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ops.h"

#if defined(KELP_BENCH_PUGIXML)
#include <pugixml.hpp>
#endif
#if defined(KELP_BENCH_RAPIDXML)
#include <rapidxml.hpp>
#endif
#if defined(KELP_BENCH_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif
#if defined(KELP_BENCH_EXPAT)
#include <expat.h>
#endif

namespace bench {
namespace {

#if defined(KELP_BENCH_PUGIXML)
void* PugiBuild(const std::string& text) {
  pugi::xml_document* doc = new pugi::xml_document;
  if (!doc->load_buffer(text.data(), text.size())) {
    delete doc;
    return nullptr;
  }
  return doc;
}

void PugiDestroy(void* tree) { delete static_cast<pugi::xml_document*>(tree); }

class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
  std::string out;
};

// Indented with four spaces, as Kelp's Print indents, into the same kind of stream
// that the kelp-print row writes to.
size_t PugiSaveFile(void* tree) {
  char* data = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&data, &size);
  if (!f) return 0;
  pugi::xml_writer_file writer(f);
  static_cast<pugi::xml_document*>(tree)->save(writer, "    ");
  fclose(f);
  free(data);
  return size;
}

// No indentation and no line breaks, as Kelp's output operators write.
size_t PugiSaveRaw(void* tree) {
  StringWriter writer;
  static_cast<pugi::xml_document*>(tree)->save(writer, "", pugi::format_raw);
  return writer.out.size();
}
#endif

#if defined(KELP_BENCH_RAPIDXML)
// In-situ parsing rewrites the text, so each parse works on its own copy, kept with
// the document because the tree points into it.
struct RapidTree {
  char* text;
  rapidxml::xml_document<> doc;
};

void* RapidBuild(const std::string& text) {
  RapidTree* tree = new RapidTree;
  tree->text = new char[text.size() + 1];
  memcpy(tree->text, text.c_str(), text.size() + 1);
  try {
    tree->doc.parse<0>(tree->text);
  } catch (const rapidxml::parse_error&) {
    delete[] tree->text;
    delete tree;
    return nullptr;
  }
  return tree;
}

void RapidDestroy(void* p) {
  RapidTree* tree = static_cast<RapidTree*>(p);
  delete[] tree->text;
  delete tree;
}
#endif

#if defined(KELP_BENCH_LIBXML2)
void* Xml2Build(const std::string& text) {
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
}

void Xml2Destroy(void* tree) { xmlFreeDoc(static_cast<xmlDocPtr>(tree)); }

size_t Xml2Save(void* tree) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpFormatMemory(static_cast<xmlDocPtr>(tree), &mem, &size, 1);
  xmlFree(mem);
  return static_cast<size_t>(size);
}
#endif

#if defined(KELP_BENCH_EXPAT)
void XMLCALL CountStart(void* user, const XML_Char*, const XML_Char**) {
  ++*static_cast<size_t*>(user);
}

// A SAX pass that keeps nothing: a floor for any parser that checks well-formedness.
void* ExpatCount(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  size_t elements = 0;
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, CountStart);
  bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok && elements ? reinterpret_cast<void*>(elements) : nullptr;
}
#endif

void Keep(void*) {}

// Finding every '<' with memchr: no parser can read the text faster than this.
void* MemchrScan(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  size_t count = 0;
  while ((p = static_cast<const char*>(memchr(p, '<', static_cast<size_t>(end - p))))) {
    ++count;
    ++p;
  }
  return reinterpret_cast<void*>(count + 1);
}

}  // namespace

void AddPeerOps(Ops* ops) {
#if defined(KELP_BENCH_PUGIXML)
  ops->parsers.push_back({"pugixml", PugiBuild, PugiDestroy, true});
  ops->printers.push_back({"pugixml", "pugixml-file", PugiSaveFile});
  ops->printers.push_back({"pugixml", "pugixml-raw", PugiSaveRaw});
#endif
#if defined(KELP_BENCH_RAPIDXML)
  ops->parsers.push_back({"rapidxml", RapidBuild, RapidDestroy, true});
#endif
#if defined(KELP_BENCH_LIBXML2)
  ops->parsers.push_back({"libxml2", Xml2Build, Xml2Destroy, true});
  ops->printers.push_back({"libxml2", "libxml2", Xml2Save});
#endif
#if defined(KELP_BENCH_EXPAT)
  ops->parsers.push_back({"expat", ExpatCount, Keep, false});
#endif
  ops->parsers.push_back({"memchr", MemchrScan, Keep, false});
}

}  // namespace bench
