// Running a compiled path over a tree.
#ifndef KELP_SRC_QUERY_EVALUATE_H_
#define KELP_SRC_QUERY_EVALUATE_H_

#include <vector>

#include "kelpdll.h"
#include "query/program.h"

namespace kelp {
namespace query {

// Every node the compiled `program` selects from `context`, in document order and each
// once, into *out (replaced). May throw std::bad_alloc.
void Select(const Program& program, const KelpNode& context, std::vector<KelpMatch>* out);

}  // namespace query
}  // namespace kelp

#endif  // KELP_SRC_QUERY_EVALUATE_H_
