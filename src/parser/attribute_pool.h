// Attributes kept for reuse by a reader that reads one start tag after another into the
// same element: each tag's attributes go back to the pool before the next tag is read,
// so that their names and values keep their storage and a steady read allocates none.
#ifndef KELP_PARSER_ATTRIBUTE_POOL_H_
#define KELP_PARSER_ATTRIBUTE_POOL_H_

#include <new>
#include <vector>

#include "kelpdll.h"

namespace kelp {

class AttributePool {
 public:
  AttributePool() = default;
  AttributePool(const AttributePool&) = delete;
  AttributePool& operator=(const AttributePool&) = delete;
  ~AttributePool() {
    for (KelpAttribute* attribute : free_) delete attribute;
  }

  // An attribute to read into (its name and value hold what it held last), or null when
  // memory runs out. Never throws.
  KelpAttribute* Take() {
    if (!free_.empty()) {
      KelpAttribute* attribute = free_.back();
      free_.pop_back();
      return attribute;
    }
    // Room for every attribute ever made, so that Give never needs to grow.
    try {
      free_.reserve(made_ + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    KelpAttribute* attribute = new (std::nothrow) KelpAttribute();
    if (attribute) ++made_;
    return attribute;
  }

  // Takes back an attribute from Take that belongs to no set. Never throws.
  void Give(KelpAttribute* attribute) { free_.push_back(attribute); }

 private:
  std::vector<KelpAttribute*> free_;
  size_t made_ = 0;
};

}  // namespace kelp

#endif  // KELP_PARSER_ATTRIBUTE_POOL_H_
