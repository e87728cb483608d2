// `kelto --info --json`: the status lines and the reports as one JSON document for scripts.
//
//   { "files":   [ { "path", "size": [x, y, z], "facets" } ... ],      the loaded files
//     "failed":  [ { "path", "reason" } ... ],                        the files that did not load
//     "draft":   { "axis", "inverse", "facets", "rows": [ { "band", "facets", "area",
//                  "area_percent" } ... ], "undercut": { "facets", "area", "area_percent" } },
//     "release": { "axis", "inverse", "assembly", "trapped_facets", "area", "area_percent",
//                  "files": [ trapped facets per file ... ] },
//     "section": { "plane", "position", "segments", "length", "files": [ { "segments",
//                  "rect": { "min", "max" }, "loops", "open_chains", "area", "perimeter" } ... ] },
//     "thickness": { "limit", "files": [ { "min", "median", "max", "area", "thinner_area",
//                  "thinner_percent", "unmeasured_area", "unmeasured_percent" } ... ] },
//     "projected_area": { "axis", "inverse", "files": [ area per file ... ], "area", "pressure",
//                  "clamp_force_kn" },
//     "properties": [ { "volume", "area", "centre": [x, y, z] } ... ],   one per file
//     "health":  [ { "file", "path", "facets", "shells", "open_edges", "holes", "non_manifold_edges",
//                  "inconsistent_edges", "flipped_facets", "degenerate_facets", "duplicate_facets",
//                  "intersecting_pairs", "closed" } ... ] }
//
// "draft", "release", "section", "thickness", "projected_area", "properties" and "health" (which
// follows "files") appear only when asked for (a thickness statistic of nothing measured is null). The numbers are those of the text reports
// before rounding. Keys keep this order; a path that is not UTF-8 gets replacement characters.
#pragma once

#include "app/load_path.h"
#include "app/options.h"

#include <string>
#include <vector>

namespace kelto {

struct ModelStore;

std::string info_json(const Options& options, ModelStore& store, const std::vector<LoadFailure>& failed = {});

}  // namespace kelto
