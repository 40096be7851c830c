/*
 * Pairs ways of writing a file with ways of loading it, so that a suite can run one case over the
 * whole table. A test first passes a row and a path to WriteFor, which chooses gzip or plain from
 * the row's flag, and then calls the row's load with the same path. The flag tells the form on
 * disk and not the entry point: the last row sends a plain file through LoadFileGZ.
 */
#include "support/file_loaders.h"

#include <stdio.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "support/file_io.h"

namespace kelp_test {

const FileLoader kFileLoaders[8] = {
    {"ByName", false,
     [](KelpDocument& doc, const std::string& path) { return doc.LoadFile(path.c_str()); }},
    {"ByOwnName", false,
     [](KelpDocument& doc, const std::string& path) {
       // The path becomes the document's own value first, because the LoadFile call without a name
       // has no other source for it.
       doc.SetValue(path);
       return doc.LoadFile();
     }},
    {"ByStream", false,
     [](KelpDocument& doc, const std::string& path) {
       FILE* file = fopen(path.c_str(), "rb");
       EXPECT_NE(file, nullptr);
       bool ok = doc.LoadFile(file);
       fclose(file);
       return ok;
     }},
    {"ByPipe", false,
     [](KelpDocument& doc, const std::string& path) {
       PipeFeeder feeder(ReadPlain(path));
       return doc.LoadFile(feeder.stream());
     }},
    {"GzByName", true,
     [](KelpDocument& doc, const std::string& path) { return doc.LoadFileGZ(path.c_str()); }},
    {"GzByOwnName", true,
     [](KelpDocument& doc, const std::string& path) {
       doc.SetValue(path);
       return doc.LoadFileGZ();
     }},
    {"GzByHandle", true,
     [](KelpDocument& doc, const std::string& path) {
       gzFile file = gzopen(path.c_str(), "rb");
       EXPECT_NE(file, nullptr);
       bool ok = doc.LoadFileGZ(static_cast<void*>(file));
       gzclose(file);
       return ok;
     }},
    {"GzOfPlainFile", false,
     [](KelpDocument& doc, const std::string& path) { return doc.LoadFileGZ(path.c_str()); }},
};

void WriteFor(const FileLoader& loader, const std::string& path, const std::string& bytes) {
  if (loader.gzipFile) {
    WriteGz(path, bytes);
  } else {
    WritePlain(path, bytes);
  }
}

}  // namespace kelp_test
