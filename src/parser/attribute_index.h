// Finding a repeated attribute name while a start tag is read. Every new attribute is
// looked up among the ones read before it; a list walk would make an element with many
// attributes cost time in the square of their number, so hostile input could stall a
// parse. Past a few attributes the names go into a hash table instead, keyed with a
// secret chosen once per process, so that names crafted to collide cannot bring the
// square back.
#ifndef KELP_PARSER_ATTRIBUTE_INDEX_H_
#define KELP_PARSER_ATTRIBUTE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "kelpdll.h"

namespace kelp {

// SipHash-1-3 of the bytes under the process's secret key.
struct SeededHash {
  size_t operator()(std::string_view bytes) const;
};

// The names of one element's attributes, for one start tag. Lives no longer than the
// attributes it names.
class AttributeIndex {
 public:
  // The attribute of `set` named `name`, or null.
  KelpAttribute* Find(KelpAttributeSet* set, const KELP_STRING& name) {
    if (slots_) return FindIndexed(name);
    // Most elements have one attribute or none: the first needs no walk.
    return set->First() ? set->Find(name) : nullptr;
  }
  // Notes that `attribute`, whose name the last Find looked up in vain, was just added
  // to `set`. May throw std::bad_alloc.
  void Added(KelpAttributeSet* set, KelpAttribute* attribute) {
    if (++count_ >= kListed) AddIndexed(set, attribute);
  }

 private:
  // Up to this many attributes a walk of the list is the cheaper lookup.
  static const int kListed = 8;

  // Open addressing with linear probing, at most half full: a lookup touches one or two
  // neighbouring slots and reads a name only when the whole hash matches.
  struct Slot {
    size_t hash;
    KelpAttribute* attribute;  // null for a free slot
  };
  KelpAttribute* FindIndexed(const KELP_STRING& name);
  void AddIndexed(KelpAttributeSet* set, KelpAttribute* attribute);
  void Insert(KelpAttribute* attribute);

  // Elements with a few attributes, nearly all of them, pay only for the counter.
  int count_ = 0;
  std::unique_ptr<Slot[]> slots_;  // null while the list is walked
  size_t capacity_ = 0;            // a power of two
  size_t used_ = 0;
  size_t lastHash_ = 0;  // of the name the last Find looked up
  size_t lastFree_ = 0;  // the free slot where that Find stopped
};

}  // namespace kelp

#endif  // KELP_PARSER_ATTRIBUTE_INDEX_H_
