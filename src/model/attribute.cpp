// Attributes and the attribute set: a circular list headed by a sentinel whose name
// and value stay empty, which is how an attribute alone recognises the end of its list.
#include <cassert>
#include <cstring>
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/numbers.h"

namespace {

bool IsEndOfList(const KelpAttribute* neighbour) {
  return neighbour->ValueStr().empty() && neighbour->NameString().empty();
}

}  // namespace

const KelpAttribute* KelpAttribute::Next() const {
  if (!next || IsEndOfList(next)) return 0;  // no next: the attribute is in no set
  return next;
}

const KelpAttribute* KelpAttribute::Previous() const {
  if (!prev || IsEndOfList(prev)) return 0;
  return prev;
}

int KelpAttribute::IntValue() const { return kelp::TextToInt(value.c_str()); }

double KelpAttribute::DoubleValue() const { return kelp::TextToDouble(value.c_str()); }

int KelpAttribute::QueryIntValue(int* out) const {
  return out && kelp::ScanInt(value.c_str(), out) ? KELP_SUCCESS : KELP_WRONG_TYPE;
}

int KelpAttribute::QueryBoolValue(bool* out) const {
  return out && kelp::ScanBool(value.c_str(), out) ? KELP_SUCCESS : KELP_WRONG_TYPE;
}

int KelpAttribute::QueryUnsignedValue(unsigned* out) const {
  return out && kelp::ScanUnsigned(value.c_str(), out) ? KELP_SUCCESS : KELP_WRONG_TYPE;
}

int KelpAttribute::QueryInt64Value(int64_t* out) const {
  return out && kelp::ScanInt64(value.c_str(), out) ? KELP_SUCCESS : KELP_WRONG_TYPE;
}

int KelpAttribute::QueryDoubleValue(double* out) const {
  return out && kelp::ScanDouble(value.c_str(), out) ? KELP_SUCCESS : KELP_WRONG_TYPE;
}

void KelpAttribute::SetIntValue(int v) {
  char buf[kelp::kIntTextSize];
  SetValue(kelp::FormatInt(v, buf));
}

// A large double's text does not fit the string's own buffer; when it cannot be
// stored the value stays as it was and the attribute's document, if any, records why.
void KelpAttribute::SetDoubleValue(double v) {
  char buf[kelp::kDoubleTextSize];
  try {
    SetValue(kelp::FormatDouble(v, buf));
  } catch (const std::bad_alloc&) {
    if (document) kelp::RecordError(document, KELP_ERROR_OUT_OF_MEMORY);
  }
}

KelpAttributeSet::KelpAttributeSet() { sentinel.next = sentinel.prev = &sentinel; }

void KelpAttributeSet::Add(KelpAttribute* addMe) {
  // The check builds a string: without memory for it the attribute is added unchecked
  // rather than lost.
  try {
    // clang-format off
    assert(!Find( KELP_STRING( addMe->Name() ) ));
    // clang-format on
  } catch (const std::bad_alloc&) {
  }
  addMe->next = &sentinel;
  addMe->prev = sentinel.prev;
  sentinel.prev->next = addMe;
  sentinel.prev = addMe;
}

void KelpAttributeSet::Remove(KelpAttribute* removeMe) {
  for (KelpAttribute* node = sentinel.next; node != &sentinel; node = node->next) {
    if (node == removeMe) {
      node->prev->next = node->next;
      node->next->prev = node->prev;
      node->next = 0;
      node->prev = 0;
      return;
    }
  }
  assert(0);  // the attribute is not in this set
}

const KelpAttribute* KelpAttributeSet::Find(const char* name) const {
  if (!name) return 0;
  for (const KelpAttribute* node = sentinel.next; node != &sentinel; node = node->next)
    if (strcmp(node->name.c_str(), name) == 0) return node;
  return 0;
}

const KelpAttribute* KelpAttributeSet::Find(const KELP_STRING& name) const {
  for (const KelpAttribute* node = sentinel.next; node != &sentinel; node = node->next)
    if (node->name == name) return node;
  return 0;
}
