// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

int KelpAttribute::IntValue() const { return 0; }
double KelpAttribute::DoubleValue() const { return 0; }
int KelpAttribute::QueryIntValue(int*) const { return KELP_WRONG_TYPE; }
int KelpAttribute::QueryDoubleValue(double*) const { return KELP_WRONG_TYPE; }
void KelpAttribute::SetIntValue(int) {}
void KelpAttribute::SetDoubleValue(double) {}
const KelpAttribute* KelpAttribute::Next() const { return 0; }
const KelpAttribute* KelpAttribute::Previous() const { return 0; }
KelpAttributeSet::KelpAttributeSet() {}
KelpAttributeSet::~KelpAttributeSet() {}
void KelpAttributeSet::Add(KelpAttribute*) {}
void KelpAttributeSet::Remove(KelpAttribute*) {}
const KelpAttribute* KelpAttributeSet::Find(const char*) const { return 0; }
const KelpAttribute* KelpAttributeSet::Find(const KELP_STRING&) const { return 0; }
