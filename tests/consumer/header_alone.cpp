// Includes the public header and nothing else: it must compile on its own, warning-free.
#include "kelpdll.h"

int HeaderAloneMaxDepth() { return KELP_MAX_DEPTH; }
