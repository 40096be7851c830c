// Reads an export of any size record by record: each child of a root element becomes a
// tree of its own, is used and deleted, so memory holds one record at a time. The
// input is a file, plain or gzip, or - for standard input; several documents one after
// another are read in turn.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "kelpdll.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_records FILE|-\n");
    return 2;
  }
  KelpReader reader;
  const bool opened = strcmp(argv[1], "-") == 0 ? reader.Open(stdin) : reader.OpenFile(argv[1]);
  if (!opened) {
    fprintf(stderr, "%s: %s\n", argv[1], reader.ErrorDesc());
    return 2;
  }
  std::map<std::string, long> records;  // by element name
  double total = 0;                     // of the records' <price> elements
  int documents = 0;
  while (reader.Read()) {
    if (reader.Event() == KelpReader::END_DOCUMENT) ++documents;
    // Depth 1 is a document's root element; its children, at depth 2, are the records.
    if (reader.Event() != KelpReader::START_ELEMENT || reader.Depth() != 2) continue;
    KelpElement* record = reader.ReadElement();  // the record's whole tree, ours to delete
    if (!record) break;                          // an error: reader.Error() tells where
    ++records[record->Value()];
    if (const KelpElement* price = record->FirstChildElement("price"))
      if (const char* text = price->GetText()) total += strtod(text, nullptr);
    delete record;
  }
  if (reader.Error()) {
    fprintf(stderr, "%s:%d:%d: %s\n", argv[1], reader.ErrorRow(), reader.ErrorCol(),
            reader.ErrorDesc());
    return 1;
  }
  for (const auto& kind : records) printf("%s: %ld\n", kind.first.c_str(), kind.second);
  printf("%d document(s), prices adding up to %.2f\n", documents, total);
  return 0;
}
