// Elements: construction, copying and the attribute operations. The element owns its
// attributes and deletes them when it removes them, clears or dies.
#include <new>
#include <type_traits>

#include "kelpdll.h"
#include "model/error.h"
#include "model/numbers.h"
#include "model/tree.h"

KelpElement::KelpElement(const char* _value) : KelpNode(KelpNode::ELEMENT) {
  MarkAttributeOwner();
  // The parser creates its elements unnamed; an empty value needs no assignment.
  if (_value && *_value) value = _value;
}

KelpElement::KelpElement(const KELP_STRING& _value) : KelpNode(KelpNode::ELEMENT) {
  MarkAttributeOwner();
  value = _value;
}

KelpElement::KelpElement(const KelpElement& copy) : KelpNode(KelpNode::ELEMENT) {
  MarkAttributeOwner();
  copy.CopyTo(this);
}

void KelpElement::operator=(const KelpElement& base) {
  kelp::Assign(
      this, base, [this] { ClearContents(); },
      [this](const KelpElement& from) { from.CopyTo(this); });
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

int KelpElement::QueryBoolAttribute(const char* name, bool* out) const {
  return QueryAttribute(attributeSet, name, out, &KelpAttribute::QueryBoolValue);
}

int KelpElement::QueryBoolAttribute(const KELP_STRING& name, bool* out) const {
  return QueryBoolAttribute(name.c_str(), out);
}

int KelpElement::QueryUnsignedAttribute(const char* name, unsigned* out) const {
  return QueryAttribute(attributeSet, name, out, &KelpAttribute::QueryUnsignedValue);
}

int KelpElement::QueryUnsignedAttribute(const KELP_STRING& name, unsigned* out) const {
  return QueryUnsignedAttribute(name.c_str(), out);
}

int KelpElement::QueryInt64Attribute(const char* name, int64_t* out) const {
  return QueryAttribute(attributeSet, name, out, &KelpAttribute::QueryInt64Value);
}

int KelpElement::QueryInt64Attribute(const KELP_STRING& name, int64_t* out) const {
  return QueryInt64Attribute(name.c_str(), out);
}

// The queries leave the output as it was unless they succeed, so it starts as the
// fallback.
int KelpElement::IntAttribute(const char* name, int fallback) const {
  QueryIntAttribute(name, &fallback);
  return fallback;
}

int KelpElement::IntAttribute(const KELP_STRING& name, int fallback) const {
  return IntAttribute(name.c_str(), fallback);
}

double KelpElement::DoubleAttribute(const char* name, double fallback) const {
  QueryDoubleAttribute(name, &fallback);
  return fallback;
}

double KelpElement::DoubleAttribute(const KELP_STRING& name, double fallback) const {
  return DoubleAttribute(name.c_str(), fallback);
}

bool KelpElement::BoolAttribute(const char* name, bool fallback) const {
  QueryBoolAttribute(name, &fallback);
  return fallback;
}

bool KelpElement::BoolAttribute(const KELP_STRING& name, bool fallback) const {
  return BoolAttribute(name.c_str(), fallback);
}

namespace {

// Replaces the value of the named attribute, or appends a new one. The name and the
// value are each a C string or the string type: both forms do the same with their
// characters. A null C string changes nothing; a value or a new attribute that cannot be
// stored leaves the set as it was.
template <typename Name, typename Value>
void SetOrAdd(KelpAttributeSet& set, KelpNode* owner, const Name& name, const Value& value) {
  if constexpr (std::is_pointer_v<Name>)
    if (!name) return;
  if constexpr (std::is_pointer_v<Value>)
    if (!value) return;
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

// A number's text, stored as SetAttribute stores a text.
template <typename Name, typename Number>
void SetNumber(KelpAttributeSet& set, KelpNode* owner, const Name& name, Number value) {
  char buf[kelp::kNumberTextSize];
  const char* text = kelp::FormatShortest(value, buf);
  SetOrAdd(set, owner, name, text);
}

}  // namespace

void KelpElement::SetAttribute(const char* name, const char* _value) {
  SetOrAdd(attributeSet, this, name, _value);
}

void KelpElement::SetAttribute(const KELP_STRING& name, const KELP_STRING& _value) {
  SetOrAdd(attributeSet, this, name, _value);
}

// Every number in decimal, a floating one in the shortest form that reads back as the
// same number; one form for each type, so that no value is first converted to another.
void KelpElement::SetAttribute(const char* name, int v) { SetNumber(attributeSet, this, name, v); }
void KelpElement::SetAttribute(const char* name, unsigned v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, long v) { SetNumber(attributeSet, this, name, v); }
void KelpElement::SetAttribute(const char* name, unsigned long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, long long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, unsigned long long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, float v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, double v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const char* name, long double v) {
  SetNumber(attributeSet, this, name, v);
}

void KelpElement::SetAttribute(const KELP_STRING& name, int v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, unsigned v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, unsigned long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, long long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, unsigned long long v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, float v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, double v) {
  SetNumber(attributeSet, this, name, v);
}
void KelpElement::SetAttribute(const KELP_STRING& name, long double v) {
  SetNumber(attributeSet, this, name, v);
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
