// The ways of getting a file's bytes into a document: how the file is written, and
// which entry point reads it. The file suites run their cases through every one.
#ifndef KELP_TEST_SUPPORT_FILE_LOADERS_H_
#define KELP_TEST_SUPPORT_FILE_LOADERS_H_

#include <stddef.h>

#include <ostream>
#include <string>

#include "kelpdll.h"

namespace kelp_test {

struct FileLoader {
  const char* name;
  bool gzipFile;  // the file on disk is compressed
  bool (*load)(KelpDocument& doc, const std::string& path);
};

inline void PrintTo(const FileLoader& loader, std::ostream* os) { *os << loader.name; }

// By name, by the document's own name, by FILE*, through a pipe, then the gzip entry
// points (by name, own name, handle) and a plain file read through LoadFileGZ. Suites
// pick entries by these positions.
extern const FileLoader kFileLoaders[8];

// Writes `bytes` to `path` as `loader` reads it: compressed or plain.
void WriteFor(const FileLoader& loader, const std::string& path, const std::string& bytes);

}  // namespace kelp_test

#endif  // KELP_TEST_SUPPORT_FILE_LOADERS_H_
