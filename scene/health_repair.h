// Repair of one file's facets, by the health analysis' findings: what can be mended without
// guessing at the shape.
//
// In order: degenerate facets and the extra copies of duplicates are removed; in every
// orientation group the flipped facets are turned round, so the group agrees with its larger
// side; every hole whose loop is simple (no corner twice, at least three corners) is filled with
// facets by CGAL's hole triangulation; every orientation group that encloses a negative volume
// is turned round as a whole, so closed shells face outwards. Facets keep their corners'
// floats; the normals are recomputed from the corners. Holes that are not simple, non-manifold
// edges and edges a non-orientable surface cannot make consistent stay: the summary's
// health report (of the repaired facets) says what is left. Pure logic, no toolkit, no GPU.
#pragma once

#include "scene/health.h"

#include <cstdint>
#include <vector>

namespace kelto {

struct RepairSummary {
    std::int64_t degenerate_removed = 0;
    std::int64_t duplicates_removed = 0;
    std::int64_t facets_turned = 0;   // flipped facets turned to agree with their group
    std::int64_t groups_turned = 0;   // groups turned round as a whole to face outwards
    std::int64_t holes_filled = 0;
    std::int64_t facets_added = 0;    // by filling holes
    std::int64_t holes_left = 0;      // holes that were not simple or could not be filled
    HealthReport after;               // the health of the repaired facets
};

struct RepairResult {
    std::vector<float> facets;  // 18 floats per facet, as the model store keeps them
    RepairSummary summary;
};

RepairResult repair_mesh(const float* facets, std::int64_t facet_count);

}  // namespace kelto
