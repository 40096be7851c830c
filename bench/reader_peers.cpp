// The event readers a programmer uses instead of Kelp's pull reader, each fed the whole
// document from memory and folding the same things the kelp-reader row folds: every
// event's kind, name, value, row and column, and every attribute's name and value.
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>

#include "reader_ops.h"

#if defined(KELP_BENCH_PUGIXML)
#include <pugixml.hpp>
#endif
#if defined(KELP_BENCH_LIBXML2)
#include <libxml/xmlreader.h>
#endif
#if defined(KELP_BENCH_EXPAT)
#include <expat.h>
#endif

namespace bench {
namespace {

uint64_t FoldC(uint64_t h, const char* s) { return s ? Fold(h, s, strlen(s)) : Fold(h, 0); }

#if defined(KELP_BENCH_EXPAT)
// Expat hands text over in pieces (a line break or a reference ends one); each piece is
// folded as it comes, as a callback that keeps nothing would.
struct ExpatFold {
  XML_Parser parser;
  uint64_t h;
};

void Position(ExpatFold* f, uint64_t kind) {
  f->h = Fold(f->h, kind);
  f->h = Fold(f->h, XML_GetCurrentLineNumber(f->parser));
  f->h = Fold(f->h, XML_GetCurrentColumnNumber(f->parser));
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** atts) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 1);
  f->h = FoldC(f->h, name);
  for (; *atts; atts += 2) {
    f->h = FoldC(f->h, atts[0]);
    f->h = FoldC(f->h, atts[1]);
  }
}

void XMLCALL OnEnd(void* user, const XML_Char* name) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 2);
  f->h = FoldC(f->h, name);
}

void XMLCALL OnText(void* user, const XML_Char* s, int len) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 3);
  f->h = Fold(f->h, s, static_cast<size_t>(len));
}

void XMLCALL OnComment(void* user, const XML_Char* data) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 4);
  f->h = FoldC(f->h, data);
}

void XMLCALL OnInstruction(void* user, const XML_Char* target, const XML_Char* data) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 6);
  f->h = FoldC(FoldC(f->h, target), data);
}

void XMLCALL OnDeclaration(void* user, const XML_Char* version, const XML_Char* encoding,
                           int standalone) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 5);
  f->h = Fold(FoldC(FoldC(f->h, version), encoding), static_cast<uint64_t>(standalone));
}

void XMLCALL OnDoctype(void* user, const XML_Char* name, const XML_Char* sysid,
                       const XML_Char* pubid, int) {
  ExpatFold* f = static_cast<ExpatFold*>(user);
  Position(f, 6);
  f->h = FoldC(FoldC(FoldC(f->h, name), sysid), pubid);
}

void XMLCALL OnCdata(void* user) { Position(static_cast<ExpatFold*>(user), 7); }

void* ExpatEvents(const std::string& text) {
  ExpatFold f{XML_ParserCreate(nullptr), 0};
  XML_SetUserData(f.parser, &f);
  XML_SetElementHandler(f.parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(f.parser, OnText);
  XML_SetCommentHandler(f.parser, OnComment);
  XML_SetProcessingInstructionHandler(f.parser, OnInstruction);
  XML_SetXmlDeclHandler(f.parser, OnDeclaration);
  XML_SetStartDoctypeDeclHandler(f.parser, OnDoctype);
  XML_SetStartCdataSectionHandler(f.parser, OnCdata);
  const bool ok =
      XML_Parse(f.parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(f.parser);
  return ok ? FoldResult(f.h) : nullptr;
}
#endif

#if defined(KELP_BENCH_LIBXML2)
uint64_t FoldX(uint64_t h, const xmlChar* s) { return FoldC(h, reinterpret_cast<const char*>(s)); }

// xmlTextReader with its defaults: the loop its documentation shows, with the
// attributes walked by MoveToNextAttribute.
void* Xml2Reader(const std::string& text) {
  xmlTextReaderPtr reader =
      xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  if (!reader) return nullptr;
  uint64_t h = 0;
  int status;
  while ((status = xmlTextReaderRead(reader)) == 1) {
    const int type = xmlTextReaderNodeType(reader);
    h = Fold(h, static_cast<uint64_t>(type));
    h = Fold(h, static_cast<uint64_t>(xmlTextReaderGetParserLineNumber(reader)));
    h = Fold(h, static_cast<uint64_t>(xmlTextReaderGetParserColumnNumber(reader)));
    h = FoldX(h, xmlTextReaderConstName(reader));
    h = FoldX(h, xmlTextReaderConstValue(reader));
    if (type == XML_READER_TYPE_ELEMENT && xmlTextReaderHasAttributes(reader) == 1) {
      while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        h = FoldX(h, xmlTextReaderConstName(reader));
        h = FoldX(h, xmlTextReaderConstValue(reader));
      }
      xmlTextReaderMoveToElement(reader);
    }
  }
  xmlFreeTextReader(reader);
  return status == 0 ? FoldResult(h) : nullptr;
}
#endif

void Keep(void*) {}

}  // namespace

void AddReaderPeerOps(Ops* ops) {
#if defined(KELP_BENCH_EXPAT)
  ops->parsers.push_back({"expat-events", ExpatEvents, Keep, false});
#endif
#if defined(KELP_BENCH_LIBXML2)
  xmlInitParser();
  ops->parsers.push_back({"libxml2-reader", Xml2Reader, Keep, false});
#endif
  (void)ops;
}

// gzread into one buffer of the known size, then pugixml's fastest load, in place: the
// least a program that inflates first and parses after must spend.
bool GunzipAndPugixml(const std::string& path, size_t size) {
#if defined(KELP_BENCH_PUGIXML)
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  gzbuffer(gz, 128 << 10);
  char* buf = static_cast<char*>(malloc(size + 1));
  size_t got = 0;
  int n = 0;
  while (buf && got <= size &&
         (n = gzread(gz, buf + got, static_cast<unsigned>(size + 1 - got))) > 0)
    got += static_cast<size_t>(n);
  const bool read = gzclose(gz) == Z_OK && buf && n >= 0 && got == size;
  bool ok = false;
  if (read) {
    pugi::xml_document doc;
    ok = doc.load_buffer_inplace(buf, size);
  }
  free(buf);
  return ok;
#else
  (void)path;
  (void)size;
  return false;
#endif
}

}  // namespace bench
