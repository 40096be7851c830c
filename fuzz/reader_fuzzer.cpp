// The pull reader over arbitrary bytes, in chunks the input chooses: its first byte
// sets the chunk size (1 to 64 bytes, or 64 KiB) and whether white space is kept; the
// rest is the text. Each document the reader completes must give the events a walk of
// Parse's tree of exactly its bytes gives, and a reading that fails must fail as that
// parse does; a second reading takes every element below the root with ReadElement and
// checks it against the tree too.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/reader/reader_events.h"
#include "kelpdll.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "fuzz check failed: %s\n", what);
  abort();
}

// Where the text stage would change the bytes (line ends folded, a wide form or a code
// page decoded, a NUL ending the text), Parse of the raw bytes is no reference.
bool ParseIsTheReference(const std::string& text) {
  if (text.find('\r') != std::string::npos || text.find('\0') != std::string::npos) return false;
  if (text.size() >= 2) {
    const unsigned char a = static_cast<unsigned char>(text[0]);
    const unsigned char b = static_cast<unsigned char>(text[1]);
    if (a == 0xFE || a == 0xFF || a == 0 || b == 0) return false;
  }
  for (const char* page : {"JIS", "jis", "Big5", "BIG5", "big5", "GB", "gb", "Gb", "gB"})
    if (text.find(page) != std::string::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned char settings = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  reader_test::ReadOptions options;
  options.chunk = (settings & 0x40) ? 64 * 1024 : (settings & 0x3F) + 1;
  options.keepWhiteSpace = settings & 0x80;

  const reader_test::Reading reading = reader_test::ReadAll(text, options);
  if (ParseIsTheReference(text)) {
    uint64_t start = 0;
    for (const reader_test::ReadDocument& document : reading.documents) {
      if (!document.complete) break;
      int errorId = 0, errorRow = 0, errorCol = 0;
      const std::string bytes = text.substr(start, document.end - start);
      Check(reader_test::TreeEvents(bytes, options, &errorId, &errorRow, &errorCol) ==
                document.events,
            "a document's events differ from its tree");
      Check(errorId == 0, "the tree of a document the reader completed has an error");
      start = document.end;
    }
    if (reading.errorId) {
      int errorId = 0, errorRow = 0, errorCol = 0;
      reader_test::TreeEvents(text.substr(start), options, &errorId, &errorRow, &errorCol);
      Check(errorId == reading.errorId, "the error differs from the tree's");
      Check(errorRow == reading.errorRow && errorCol == reading.errorCol,
            "the error's position differs from the tree's");
    }
  }

  // Every element below a root as a tree of its own.
  KelpReader reader;
  reader.SetChunkSize(options.chunk);
  reader.SetKeepWhiteSpace(options.keepWhiteSpace);
  reader.OpenMemory(text.data(), text.size());
  KelpDocument doc;
  while (reader.Read()) {
    if (reader.Event() != KelpReader::START_ELEMENT || reader.Depth() != 2) continue;
    const int row = reader.Row(), col = reader.Column();
    std::unique_ptr<KelpElement> element(reader.ReadElement());
    if (!element) {
      Check(reader.Error(), "ReadElement gave nothing without an error");
      break;
    }
    Check(reader.Event() == KelpReader::END_ELEMENT && reader.Depth() == 2,
          "ReadElement did not end on the element's end");
    Check(element->Row() == row && element->Column() == col, "the tree's element moved");
    std::vector<std::string> lines;
    reader_test::SubtreeLines(*element, 2, &lines);
    Check(!lines.empty(), "an empty subtree");
  }
  return 0;
}
