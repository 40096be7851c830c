#include "parser/attribute_index.h"

#include <chrono>
#include <cstring>
#include <random>

namespace kelp {

namespace {

struct SipKey {
  uint64_t k0, k1;
};

// Drawn once, at the first element with many attributes. The system's entropy source
// may be missing in a confined process; the clock and an address are then the secret,
// which is weaker but still unknown to the author of a document.
SipKey DrawKey() {
  SipKey key{0, 0};
  try {
    std::random_device source;
    key.k0 = (uint64_t(source()) << 32) ^ source();
    key.k1 = (uint64_t(source()) << 32) ^ source();
  } catch (...) {
  }
  const uint64_t now =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  key.k0 ^= now;
  key.k1 ^= reinterpret_cast<uintptr_t>(&key) * 0x9E3779B97F4A7C15ull;
  return key;
}

const SipKey& ProcessKey() {
  static const SipKey key = DrawKey();
  return key;
}

inline uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
  }
  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

}  // namespace

size_t SeededHash::operator()(std::string_view bytes) const {
  const SipKey& key = ProcessKey();
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const char* p = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; left -= 8, p += 8) {
    uint64_t m;
    memcpy(&m, p, 8);
    s.Absorb(m);
  }
  uint64_t last = uint64_t(bytes.size()) << 56;
  for (size_t i = 0; i < left; ++i) last |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  s.Absorb(last);
  s.v2 ^= 0xFF;
  s.Round();
  s.Round();
  s.Round();
  return static_cast<size_t>(s.v0 ^ s.v1 ^ s.v2 ^ s.v3);
}

KelpAttribute* AttributeIndex::FindIndexed(const KELP_STRING& name) {
  const size_t hash = SeededHash()(name);
  const size_t mask = capacity_ - 1;
  size_t i = hash & mask;
  for (; slots_[i].attribute; i = (i + 1) & mask)
    if (slots_[i].hash == hash && slots_[i].attribute->NameString() == name)
      return slots_[i].attribute;
  lastHash_ = hash;
  lastFree_ = i;
  return nullptr;
}

void AttributeIndex::Insert(KelpAttribute* attribute) {
  const size_t hash = SeededHash()(attribute->NameString());
  const size_t mask = capacity_ - 1;
  size_t i = hash & mask;
  while (slots_[i].attribute) i = (i + 1) & mask;
  slots_[i] = Slot{hash, attribute};
  ++used_;
}

void AttributeIndex::AddIndexed(KelpAttributeSet* set, KelpAttribute* attribute) {
  if (slots_ && 2 * (used_ + 1) <= capacity_) {
    // The slot where the lookup of this name stopped is still free.
    slots_[lastFree_] = Slot{lastHash_, attribute};
    ++used_;
    return;
  }
  // Every attribute of the set goes into a table twice as large as it needs.
  const size_t capacity = slots_ ? 2 * capacity_ : 64;
  slots_.reset(new Slot[capacity]());
  capacity_ = capacity;
  used_ = 0;
  for (KelpAttribute* a = set->First(); a; a = a->Next()) Insert(a);
}

}  // namespace kelp
