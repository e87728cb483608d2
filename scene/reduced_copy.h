// Reduced copy: a coarse stand-in for the loaded models, drawn while the mouse drags a scene
// whose full frame is too slow to follow it.
//
// Owns the vertex clustering that makes it: a uniform grid of cubic cells over the models'
// bounds; a facet whose three vertices fall into three different cells survives, in its own
// vertex order (so its winding, its stated normals and its draft colours are kept), unless it
// repeats the cells of an earlier facet of the same file; then every vertex of a file's kept
// facets moves to the mean of that file's kept vertices in its cell, so neighbours stay joined.
// The grid starts at a cell size expected to meet the facet limit, is refined a few times when
// the copy is far below it and is made coarser until the copy fits.
// Invariants of a copy: it has as many files as the source, in the same order, and every facet
// of it comes from a facet of the same file; it never holds more than the asked-for number of
// facets; its arrays hold 18 floats (facets) and 9 floats (each draft colour array) per facet,
// the colour arrays only when the source gave them; a source that already fits is copied
// unchanged. Facets with a coordinate that is not finite are left out.
// Limits: pure logic over plain arrays, no toolkit, no GPU; one thread, and it stops early
// (returning nothing) when its stop token is asked to stop.
#pragma once

#include "model/float_array.h"
#include "model/model_store.h"
#include "scene/draft.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace kelto {

// What a copy is made from: the facets of every file, file 0 first, and the per-facet draft
// colours for both directions (empty when there are none).
struct ReduceSource {
    std::span<const float> facets;               // 18 floats per facet
    std::span<const std::int32_t> facet_counts;  // per file
    std::span<const float> draft_colours;        // 9 floats per facet, or empty
    std::span<const float> draft_colours_inv;    // 9 floats per facet, or empty
};

// The store's loaded files, with the draft colours when they cover every facet.
ReduceSource reduce_source(const ModelStore& store, const DraftColours& draft);

struct ReducedCopy {
    std::vector<std::int32_t> facet_counts;  // per file of the source
    std::int64_t total_facets = 0;
    FloatArray facets;             // 18 floats per facet, like the store's
    FloatArray draft_colours;      // 9 floats per facet when the source had them
    FloatArray draft_colours_inv;  // 9 floats per facet when the source had them
};

// The clustered copy of `source` with at most `max_facets` facets; nothing when `stop` asked
// to stop before it was done.
std::optional<ReducedCopy> reduce_by_clustering(const ReduceSource& source, std::int64_t max_facets,
                                                std::stop_token stop = {});

}  // namespace kelto
