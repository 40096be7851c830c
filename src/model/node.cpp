// STUB: placeholder definitions so the library links; replaced by the real code.
#include "kelpdll.h"

KelpNode::KelpNode(NodeType _type)
    : KelpBase(), parent(0), type(_type), firstChild(0), lastChild(0), prev(0), next(0) {}
KelpNode::~KelpNode() {}
void KelpNode::Clear() {}
KelpNode* KelpNode::LinkEndChild(KelpNode*) { return 0; }
KelpNode* KelpNode::InsertEndChild(const KelpNode&) { return 0; }
KelpNode* KelpNode::InsertBeforeChild(KelpNode*, const KelpNode&) { return 0; }
KelpNode* KelpNode::InsertAfterChild(KelpNode*, const KelpNode&) { return 0; }
KelpNode* KelpNode::ReplaceChild(KelpNode*, const KelpNode&) { return 0; }
bool KelpNode::RemoveChild(KelpNode*) { return false; }
const KelpNode* KelpNode::NextSibling(const char*) const { return 0; }
const KelpElement* KelpNode::NextSiblingElement() const { return 0; }
const KelpElement* KelpNode::NextSiblingElement(const char*) const { return 0; }
const KelpElement* KelpNode::FirstChildElement() const { return 0; }
const KelpElement* KelpNode::FirstChildElement(const char*) const { return 0; }
