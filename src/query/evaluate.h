// Running a compiled path over a tree.
#ifndef KELP_SRC_QUERY_EVALUATE_H_
#define KELP_SRC_QUERY_EVALUATE_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "kelpdll.h"
#include "query/program.h"

namespace kelp {
namespace query {

// Every node the compiled `program` selects from `context`, in document order and each
// once, into *out (replaced); only the first `limit` of them when it is given, which
// may spare the rest of the work. May throw std::bad_alloc.
void Select(const Program& program, const KelpNode& context, std::vector<KelpMatch>* out,
            size_t limit = SIZE_MAX);

}  // namespace query
}  // namespace kelp

#endif  // KELP_SRC_QUERY_EVALUATE_H_
