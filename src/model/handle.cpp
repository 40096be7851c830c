// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

KelpHandle KelpHandle::FirstChild() const { return KelpHandle(0); }
KelpHandle KelpHandle::FirstChild(const char*) const { return KelpHandle(0); }
KelpHandle KelpHandle::FirstChildElement() const { return KelpHandle(0); }
KelpHandle KelpHandle::FirstChildElement(const char*) const { return KelpHandle(0); }
KelpHandle KelpHandle::Child(int) const { return KelpHandle(0); }
KelpHandle KelpHandle::Child(const char*, int) const { return KelpHandle(0); }
KelpHandle KelpHandle::ChildElement(int) const { return KelpHandle(0); }
KelpHandle KelpHandle::ChildElement(const char*, int) const { return KelpHandle(0); }
