// Analyses: what the analyses worked out for the files in the store, kept beside the store
// (which holds the meshes only: paths, counts, facets, bounds) and read by whoever draws or
// reports it. Each analysis keeps its results in a member of its own, empty (or cleared) while
// it is off or stale; an analysis is made again from the store, never patched by hand.
// Single-threaded like the store: the thread that owns the store owns its analyses; a worker
// works on its own copy and hands the finished result over.
#pragma once

#include "scene/projected_outline.h"
#include "scene/thickness_map.h"

namespace kelto {

struct Analyses {
    ThicknessMap thickness;      // 肉厚: every facet's wall thickness and its colour
    ProjectedOutline projected;  // 投影面積: the shadow along the pull, filled and outlined
};

}  // namespace kelto
