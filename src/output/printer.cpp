// STUB: placeholder definitions so the library links; replaced by the real code.
#include <ostream>

#include "kelpdll.h"

bool KelpPrinter::VisitEnter(const KelpElement&, const KelpAttribute*) { return true; }
bool KelpPrinter::VisitEnter(const KelpDocument&) { return true; }
bool KelpPrinter::VisitExit(const KelpElement&) { return true; }
bool KelpPrinter::VisitExit(const KelpDocument&) { return true; }
bool KelpPrinter::Visit(const KelpUnknown&) { return true; }
bool KelpPrinter::Visit(const KelpComment&) { return true; }
bool KelpPrinter::Visit(const KelpText&) { return true; }
bool KelpPrinter::Visit(const KelpDeclaration&) { return true; }
void KelpPrinter::AppendIndent() {}
void KelpPrinter::AppendLineBreak() {}
std::ostream& operator<<(std::ostream& out, const KelpNode&) { return out; }
KELP_STRING& operator<<(KELP_STRING& out, const KelpNode&) { return out; }
