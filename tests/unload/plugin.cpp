// A plugin that uses the library, as a host's plugin would: the unload test loads and
// unloads it again and again, and the library with it.
#include <string>

#include "kelpdll.h"

// The elements of a document parsed from `text`, built and destroyed on the calling
// thread; -1 when it does not parse.
extern "C" __attribute__((visibility("default"))) int plugin_count_elements(const char* text) {
  KelpDocument doc;
  doc.Parse(text);
  if (doc.Error()) return -1;
  int count = 0;
  for (const KelpElement* e = doc.RootElement()->FirstChildElement(); e;
       e = e->NextSiblingElement())
    ++count;
  return count;
}

// A tree built on this thread, to be destroyed on another one.
extern "C" __attribute__((visibility("default"))) void* plugin_build(const char* text) {
  KelpDocument* doc = new KelpDocument;
  doc->Parse(text);
  return doc;
}

extern "C" __attribute__((visibility("default"))) void plugin_destroy(void* doc) {
  delete static_cast<KelpDocument*>(doc);
}
