// read_events FILE|-: every event of the input through the pull reader, with every
// attribute, and nothing kept. Prints the events, elements and documents read; on an
// error prints where it is and exits 1. bench/reader_memory measures its peak memory.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "kelpdll.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_events FILE|-\n");
    return 2;
  }
  KelpReader reader;
  const bool opened = strcmp(argv[1], "-") == 0 ? reader.Open(stdin) : reader.OpenFile(argv[1]);
  if (!opened) {
    fprintf(stderr, "read_events: %s: %s\n", argv[1], reader.ErrorDesc());
    return 2;
  }
  uint64_t events = 0, elements = 0, sum = 0;
  int documents = 0;
  while (reader.Read()) {
    ++events;
    sum += static_cast<uint64_t>(reader.Row()) + static_cast<uint64_t>(reader.Column()) +
           reader.NameStr().size() + reader.ValueStr().size();
    switch (reader.Event()) {
      case KelpReader::START_ELEMENT:
        ++elements;
        for (int i = 0; i < reader.AttributeCount(); ++i) {
          const KelpAttribute* a = reader.AttributeAt(i);
          sum += a->NameString().size() + a->ValueStr().size();
        }
        break;
      case KelpReader::END_DOCUMENT:
        ++documents;
        break;
      default:
        break;
    }
  }
  if (reader.Error()) {
    fprintf(stderr, "read_events: %s:%d:%d: %s\n", argv[1], reader.ErrorRow(), reader.ErrorCol(),
            reader.ErrorDesc());
    return 1;
  }
  printf("%llu events, %llu elements, %d documents (%llu)\n",
         static_cast<unsigned long long>(events), static_cast<unsigned long long>(elements),
         documents, static_cast<unsigned long long>(sum));
  return 0;
}
