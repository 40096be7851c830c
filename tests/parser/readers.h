// Every way a text reaches a document: Parse, LoadFile, LoadFileGZ and stream input,
// for the tests whose rows must read the same through each.
#ifndef KELP_TESTS_PARSER_READERS_H_
#define KELP_TESTS_PARSER_READERS_H_

#include <sstream>
#include <string>

#include "kelpdll.h"
#include "support/temp_dir.h"

namespace kelp_test {

enum Reader { kParse, kLoadFile, kLoadFileGZ, kStream };
inline const Reader kReaders[] = {kParse, kLoadFile, kLoadFileGZ, kStream};
inline const char* const kReaderNames[] = {"Parse", "LoadFile", "LoadFileGZ", "stream input"};

// Reads `xml` into `doc` the way `reader` does; false when the read reports a failure.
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
