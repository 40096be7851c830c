// Every way a text reaches a document: Parse, LoadFile by name, LoadFileGZ, LoadFile of
// an open FILE* and stream input, for the tests whose rows must read the same through
// each.
#ifndef KELP_TESTS_PARSER_READERS_H_
#define KELP_TESTS_PARSER_READERS_H_

#include <cstdio>
#include <sstream>
#include <string>

#include "kelpdll.h"
#include "support/temp_dir.h"

namespace kelp_test {

enum Reader { kParse, kLoadFile, kLoadFileGZ, kLoadOpenFile, kStream };
inline const Reader kReaders[] = {kParse, kLoadFile, kLoadFileGZ, kLoadOpenFile, kStream};
inline const char* const kReaderNames[] = {"Parse", "LoadFile", "LoadFileGZ", "LoadFile(FILE*)",
                                           "stream input"};

// Reads `xml` into `doc` the way `reader` does; false when the read reports a failure.
// Stream input reports through the document's error state alone.
inline bool Read(Reader reader, const std::string& xml, KelpDocument* doc) {
  switch (reader) {
    case kParse:
      return doc->Parse(xml.c_str()) != nullptr;
    case kLoadFile: {
      TempFile file(xml);
      return doc->LoadFile(file.name());
    }
    case kLoadFileGZ: {
      TempFile file(xml, true);
      return doc->LoadFileGZ(file.name());
    }
    case kLoadOpenFile: {
      TempFile file(xml);
      FILE* open = fopen(file.name(), "rb");
      if (!open) return false;
      const bool loaded = doc->LoadFile(open);
      fclose(open);
      return loaded;
    }
    case kStream: {
      std::istringstream in(xml);
      in >> *doc;
      return !doc->Error();
    }
  }
  return false;
}

}  // namespace kelp_test

#endif  // KELP_TESTS_PARSER_READERS_H_
