// Copying subtrees without recursion: a tree built in memory can be nested far deeper
// than the C stack allows one frame per level.
#ifndef KELP_MODEL_TREE_H_
#define KELP_MODEL_TREE_H_

#include "kelpdll.h"
#include "model/error.h"

namespace kelp {

// Sets each attribute of `from`, in order, on `to` (walking with Next, so the walk ends
// at an attribute whose name and value are both empty), names and values as whole
// strings. Linear in their number when `to` has no attributes yet. False when one could
// not be allocated; the attributes copied before it stay.
bool CopyAttributes(const KelpElement& from, KelpElement* to);

// Appends deep copies of the children of `from` to `to`, in order, as linking a Clone of
// each child would. Nested documents are refused by LinkEndChild as always; a child that
// cannot be allocated is left out and the target's document records
// KELP_ERROR_OUT_OF_MEMORY. False when anything was left out for want of memory.
bool CopyChildren(const KelpNode& from, KelpNode* to);

// True when `node` lies somewhere below `top`: an assignment to `top` that clears it
// first would destroy such a source before copying it.
bool IsBelow(const KelpNode& node, const KelpNode& top);

// The assignment of every node kind: `clear` empties the target, then
// `copyFrom(source)` fills it. Assigning a node to itself changes nothing. A source
// that lies below the target would die in the clearing, so it is copied out first;
// without memory for that copy the target stays as it was and its document records
// KELP_ERROR_OUT_OF_MEMORY.
template <typename Kind, typename Clear, typename CopyFrom>
void Assign(Kind* target, const Kind& source, Clear clear, CopyFrom copyFrom) {
  if (&source == target) return;
  if (!IsBelow(source, *target)) {
    clear();
    copyFrom(source);
    return;
  }
  KelpNode* saved = static_cast<const KelpNode&>(source).Clone();
  if (!saved) {
    kelp::RecordError(target->GetDocument(), KELP_ERROR_OUT_OF_MEMORY);
    return;
  }
  clear();
  copyFrom(*static_cast<const Kind*>(saved));
  delete saved;
}

}  // namespace kelp

#endif  // KELP_MODEL_TREE_H_
