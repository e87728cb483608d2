// Analyses: what the analyses worked out for the files in the store, kept beside the store
// (which holds the meshes only: paths, counts, facets, bounds) and read by whoever draws or
// reports it. Each analysis keeps its results in a member of its own, empty (or cleared) while
// it is off or stale; an analysis is made again from the store, never patched by hand.
// Single-threaded like the store: the thread that owns the store owns its analyses; a worker
// works on its own copy and hands the finished result over.
#pragma once

#include "scene/health_overlay.h"

namespace kelto {

struct Analyses {
    HealthResults health;  // the health check (健全性チェック): each file's report, the problem picked
};

}  // namespace kelto
