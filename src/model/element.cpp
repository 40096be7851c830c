// Elements: construction, copying and the attribute operations. The element owns its
// attributes and deletes them when it removes them, clears or dies.
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/numbers.h"
#include "model/tree.h"

KelpElement::KelpElement(const char* _value) : KelpNode(KelpNode::ELEMENT) {
  // The parser creates its elements unnamed; an empty value needs no assignment.
  if (_value && *_value) value = _value;
}

KelpElement::KelpElement(const KELP_STRING& _value) : KelpNode(KelpNode::ELEMENT) {
  value = _value;
}

KelpElement::KelpElement(const KelpElement& copy) : KelpNode(KelpNode::ELEMENT) {
  copy.CopyTo(this);
}

void KelpElement::operator=(const KelpElement& base) {
  kelp::Assign(
      this, base, [this] { ClearContents(); },
      [this](const KelpElement& from) { from.CopyTo(this); });
}

KelpElement::~KelpElement() { ClearContents(); }

void KelpElement::ClearContents() {
  Clear();
  while (KelpAttribute* attribute = attributeSet.First()) {
    attributeSet.Remove(attribute);
    delete attribute;
  }
}

void KelpElement::CopyTo(KelpElement* target) const {
  KelpNode::CopyTo(target);
  kelp::CopyAttributes(*this, target);
  kelp::CopyChildren(*this, target);
}

// The steps of CopyTo, with the failures a copy constructor could not report: a clone
// that misses an attribute or a descendant for want of memory is no clone.
KelpNode* KelpElement::Clone() const {
  KelpElement* clone = 0;
  try {
    clone = new (std::nothrow) KelpElement(value);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!clone) return 0;
  bool complete = false;
  try {
    KelpNode::CopyTo(clone);
    complete = kelp::CopyAttributes(*this, clone) && kelp::CopyChildren(*this, clone);
  } catch (const std::bad_alloc&) {
  }
  if (!complete) {
    delete clone;
    return 0;
  }
  return clone;
}

const char* KelpElement::Attribute(const char* name) const {
  const KelpAttribute* node = attributeSet.Find(name);
  return node ? node->Value() : 0;
}

const char* KelpElement::Attribute(const char* name, int* i) const {
  const KelpAttribute* node = attributeSet.Find(name);
  if (i) *i = node ? node->IntValue() : 0;
  return node ? node->Value() : 0;
}

const char* KelpElement::Attribute(const char* name, double* d) const {
  const KelpAttribute* node = attributeSet.Find(name);
  if (d) *d = node ? node->DoubleValue() : 0.0;
  return node ? node->Value() : 0;
}

void KelpElement::Attribute(const KELP_STRING& name, int* i) const { Attribute(name.c_str(), i); }

void KelpElement::Attribute(const KELP_STRING& name, double* d) const {
  Attribute(name.c_str(), d);
}

namespace {

// The element queries: KELP_NO_ATTRIBUTE without the attribute, else what the attribute's
// own query gives. A null `out` is KELP_WRONG_TYPE whether the attribute is there or not.
template <typename Number>
int QueryAttribute(const KelpAttributeSet& set, const char* name, Number* out,
                   int (KelpAttribute::*query)(Number*) const) {
  if (!out) return KELP_WRONG_TYPE;
  const KelpAttribute* node = set.Find(name);
  return node ? (node->*query)(out) : KELP_NO_ATTRIBUTE;
}

}  // namespace

int KelpElement::QueryIntAttribute(const char* name, int* out) const {
  return QueryAttribute(attributeSet, name, out, &KelpAttribute::QueryIntValue);
}

int KelpElement::QueryIntAttribute(const KELP_STRING& name, int* out) const {
  return QueryIntAttribute(name.c_str(), out);
}

int KelpElement::QueryDoubleAttribute(const char* name, double* out) const {
  return QueryAttribute(attributeSet, name, out, &KelpAttribute::QueryDoubleValue);
}

int KelpElement::QueryDoubleAttribute(const KELP_STRING& name, double* out) const {
  return QueryDoubleAttribute(name.c_str(), out);
}

namespace {

// Replaces the value of the named attribute, or appends a new one. `Text` is the
// C string or the string type: both forms do the same with their characters.
// A value or a new attribute that cannot be stored leaves the set as it was.
template <typename Text>
void SetOrAdd(KelpAttributeSet& set, KelpNode* owner, const Text& name, const Text& value) {
  try {
    if (KelpAttribute* node = set.Find(name)) {
      node->SetValue(value);
      return;
    }
    if (KelpAttribute* attribute = new (std::nothrow) KelpAttribute(name, value)) {
      set.Add(attribute);
      return;
    }
  } catch (const std::bad_alloc&) {
  }
  if (KelpDocument* document = owner->GetDocument())
    kelp::RecordError(document, KELP_ERROR_OUT_OF_MEMORY);
}

}  // namespace

void KelpElement::SetAttribute(const char* name, const char* _value) {
  if (name && _value) SetOrAdd(attributeSet, this, name, _value);
}

void KelpElement::SetAttribute(const KELP_STRING& name, const KELP_STRING& _value) {
  SetOrAdd(attributeSet, this, name, _value);
}

void KelpElement::SetAttribute(const char* name, int val) {
  char buf[kelp::kIntTextSize];
  SetAttribute(name, kelp::FormatInt(val, buf));
}

void KelpElement::SetAttribute(const KELP_STRING& name, int val) {
  char buf[kelp::kIntTextSize];
  SetAttribute(name, KELP_STRING(kelp::FormatInt(val, buf)));
}

void KelpElement::SetDoubleAttribute(const char* name, double val) {
  char buf[kelp::kDoubleTextSize];
  SetAttribute(name, kelp::FormatDouble(val, buf));
}

void KelpElement::RemoveAttribute(const char* name) {
  if (KelpAttribute* node = attributeSet.Find(name)) {
    attributeSet.Remove(node);
    delete node;
  }
}

const char* KelpElement::GetText() const {
  if (const KelpNode* child = FirstChild())
    if (const KelpText* text = child->ToText()) return text->Value();
  return "";
}
