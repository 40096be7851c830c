// Path queries on a built tree: Kelp's KelpNode::SelectNodes beside pugixml's
// select_nodes, each on its own tree, with the same path compiled once outside the
// timing. A query should cost no more than the walk it amounts to.
#include <stddef.h>

#include <vector>

#include "kelpdll.h"
#include "ops.h"

#if KELP_BENCH_PUGIXML
#include <pugixml.hpp>
#endif

namespace bench {

namespace {

// The weight-80 globs of the freedesktop.org MIME database; on other inputs, a walk
// that selects nothing.
const char kQuery[] = "//glob[@weight='80']";

const KelpPath& KelpQuery() {
  static const KelpPath path(kQuery);
  return path;
}

size_t KelpSelect(void* tree) {
  std::vector<KelpMatch> matches;
  static_cast<KelpDocument*>(tree)->SelectNodes(KelpQuery(), &matches);
  return matches.size();
}

#if KELP_BENCH_PUGIXML
const pugi::xpath_query& PugiQuery() {
  static const pugi::xpath_query query(kQuery);
  return query;
}

size_t PugiSelect(void* tree) {
  return static_cast<pugi::xml_document*>(tree)->select_nodes(PugiQuery()).size();
}
#endif

}  // namespace

void AddQueryOps(Ops* ops) {
  KelpQuery();  // compiled here, before anything is timed
  ops->printers.push_back({"kelp", "kelp-select", KelpSelect, "query"});
#if KELP_BENCH_PUGIXML
  PugiQuery();
  ops->printers.push_back({"pugixml", "pugixml-select", PugiSelect, "query"});
#endif
}

}  // namespace bench
