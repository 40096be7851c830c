// Accept of a document or an element with a KelpPrinter: the printer's layout over one
// sink into its buffer for the whole walk, instead of a sink per hook.
#ifndef KELP_OUTPUT_PRINTER_WALK_H_
#define KELP_OUTPUT_PRINTER_WALK_H_

#include "kelpdll.h"

class KelpPrinterWalk {
 public:
  // The printer when it is exactly a KelpPrinter (not a class derived from it), else
  // null.
  static KelpPrinter* Of(KelpVisitor* visitor);
  // What root.Accept(&printer) gives, with the same text appended to the buffer.
  static bool Print(const KelpNode& root, KelpPrinter& printer);
};

#endif  // KELP_OUTPUT_PRINTER_WALK_H_
