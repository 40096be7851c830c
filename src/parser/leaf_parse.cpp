// Text, CDATA sections, comments, declarations and markup the library does not
// interpret.
//
// Plain text stops before the next '<' and leaves it to the caller. A CDATA section is
// copied raw up to "]]>". A comment body keeps every byte as written, references
// included. Unknown markup is kept raw up to its first '>', except a document type
// declaration, which may hold '>' inside its internal subset and is read whole when it
// closes. A declaration picks version, encoding and standalone out of its
// pseudo-attributes by keyword prefix and passes over anything else. Input that ends
// inside any of these keeps what was read.
#include <cstring>
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "parser/char_decode.h"
#include "parser/doctype.h"
#include "parser/parse_context.h"
#include "parser/scan.h"

namespace {

const char kCdataStart[] = "<![CDATA[";
const size_t kCdataStartLength = sizeof(kCdataStart) - 1;

}  // namespace

const char* KelpText::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  KelpDocument* doc = kelp::DocumentOf(this, data);
  return kelp::ReportingOutOfMemory(doc, [&]() -> const char* {
    const bool startsCdata = p && *p == '<' && kelp::StringEqual(p, kCdataStart, false, encoding);
    // Parsed on its own, a text knows nothing of its siblings: both edges are trimmed.
    if (!cdata && !startsCdata)
      return kelp::ReadPlainText(p, data, encoding,
                                 kelp::CondensesText(doc) && !kelp::PreservesSpace(parent),
                                 &location, &value);

    value.clear();
    if (data && p) {
      data->Stamp(p, encoding);
      location = data->Cursor();
    }
    cdata = true;
    if (!startsCdata) {
      kelp::RecordError(doc, KELP_ERROR_PARSING_CDATA, p, data, encoding);
      return 0;
    }
    const char* start = p;
    p += kCdataStartLength;
    const char* end = p;
    for (;;) {
      end = strchr(end, ']');
      if (!end) {
        end = p + strlen(p);
        break;
      }
      if (end[1] == ']' && end[2] == '>') break;
      ++end;
    }
    value.assign(p, end - p);
    if (*end) return end + 3;
    return kelp::CutOff(doc, KELP_ERROR_PARSING_CDATA, start, data, encoding);
  });
}

const char* KelpComment::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  return kelp::ReportingOutOfMemory(kelp::DocumentOf(this, data), [&]() -> const char* {
    KelpDocument* doc = kelp::DocumentOf(this, data);
    value.clear();

    p = kelp::SkipWhiteSpace(p, encoding);
    if (data && p) {
      data->Stamp(p, encoding);
      location = data->Cursor();
    }
    if (!p || !kelp::StringEqual(p, "<!--", false, encoding)) {
      kelp::RecordError(doc, KELP_ERROR_PARSING_COMMENT, p, data, encoding);
      return 0;
    }
    const char* start = p;
    p += 4;
    const char* end = strstr(p, "-->");
    if (!end) end = p + strlen(p);
    value.assign(p, end - p);
    if (*end) return end + 3;
    return kelp::CutOff(doc, KELP_ERROR_PARSING_COMMENT, start, data, encoding);
  });
}

const char* KelpUnknown::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  return kelp::ReportingOutOfMemory(kelp::DocumentOf(this, data), [&]() -> const char* {
    KelpDocument* doc = kelp::DocumentOf(this, data);
    p = kelp::SkipWhiteSpace(p, encoding);
    if (data && p) {
      data->Stamp(p, encoding);
      location = data->Cursor();
    }
    if (!p || *p != '<') {
      kelp::RecordError(doc, KELP_ERROR_PARSING_UNKNOWN, p, data, encoding);
      return 0;
    }

    const char* start = p;
    ++p;
    const char* end = 0;
    if (strncmp(p, "!DOCTYPE", 8) == 0) {
      kelp::DoctypeScanner scanner;
      end = p;
      while (*end && !scanner.Feed(*end)) ++end;
      // A declaration that never closes is not read whole: swallowing the rest of the
      // input would hide the elements after it, and its printed form would not parse
      // back to itself. It ends at its first '>' like other markup.
      if (!*end) end = 0;
    }
    if (!end) {
      end = strchr(p, '>');
      if (!end) end = p + strlen(p);
    }
    value.assign(p, end - p);
    if (*end) return end + 1;
    return kelp::CutOff(doc, KELP_ERROR_PARSING_UNKNOWN, start, data, encoding);
  });
}

const char* KelpDeclaration::Parse(const char* p, KelpParsingData* data, KelpEncoding enc) {
  return kelp::ReportingOutOfMemory(kelp::DocumentOf(this, data), [&]() -> const char* {
    p = kelp::SkipWhiteSpace(p, enc);
    KelpDocument* doc = kelp::DocumentOf(this, data);
    if (!p || !*p || !kelp::StartsDeclaration(p)) {
      kelp::RecordError(doc, KELP_ERROR_PARSING_DECLARATION, 0, 0, enc);
      return 0;
    }
    if (data) {
      data->Stamp(p, enc);
      location = data->Cursor();
    }
    const char* start = p;
    p += 5;
    version.clear();
    encoding.clear();
    standalone.clear();

    const char* last = p;  // where the pseudo-attribute read last began
    while (p && *p) {
      if (*p == '>') return p + 1;

      last = p;
      p = kelp::SkipWhiteSpace(p, enc);
      KELP_STRING* field = 0;
      if (kelp::StringEqual(p, "version", true, enc))
        field = &version;
      else if (kelp::StringEqual(p, "encoding", true, enc))
        field = &encoding;
      else if (kelp::StringEqual(p, "standalone", true, enc))
        field = &standalone;

      if (field) {
        // No document: what a pseudo-attribute finds wrong is not an error of its own.
        KelpAttribute attrib;
        p = attrib.Parse(p, data, enc);
        *field = attrib.ValueStr();
      } else {
        while (*p && !kelp::IsWhiteSpace(*p) && *p != '>') ++p;
      }
    }
    // Cut off by the end of the input: it ended the loop, or no '>' follows the
    // pseudo-attribute that failed. Any other failure is malformed, not cut off; the
    // reader around the declaration reports that. The attributes stamped positions
    // after the '<', and stamps only move forward, so its location is given as such.
    if (p || !strchr(last, '>'))
      kelp::RecordErrorAt(doc, KELP_ERROR_PARSING_DECLARATION, start, location, data);
    return 0;
  });
}
