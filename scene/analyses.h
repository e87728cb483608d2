// Analyses: what the analyses worked out for the files in the store, kept beside the store
// (which holds the meshes only: paths, counts, facets, bounds) and read by whoever draws or
// reports it. Each analysis keeps its results in a member of its own, empty (or cleared) while
// it is off or stale; an analysis is made again from the store, never patched by hand.
// Single-threaded like the store: the thread that owns the store owns its analyses; a worker
// works on its own copy and hands the finished result over.
//
// The store and its analyses lose files together: clear_files() and remove_file() below are the
// only ways a holder of both drops files, so per-file and per-facet results stay aligned with
// the store's files (a result no longer valid once its file is gone, like the release classes
// that judge every file together, is dropped, and made again by its pass).
#pragma once

#include "model/model_store.h"
#include "scene/draft.h"
#include "scene/health_overlay.h"
#include "scene/measure.h"
#include "scene/projected_outline.h"
#include "scene/section.h"
#include "scene/thickness_map.h"

#include <cstdint>
#include <vector>

namespace kelto {

struct Analyses {
    DraftColours draft;
    // The release check's class of every facet (0 released, 1 trapped, 2 vertical, 3 no normal),
    // kept while the check is on; empty otherwise, and stale once it no longer has total_facets.
    std::vector<std::uint8_t> release_classes;
    SectionResult section;

    // Every result dropped, with its storage (the draft scale stays).
    void clear();
    // The results of file `file` dropped and the later files' moved down one, for a store that
    // held `file_count` files and in which the file's facets were [first_facet, first_facet +
    // facet_count); the release classes are dropped.
    void remove_file(int file, std::int64_t first_facet, std::int32_t facet_count, int file_count);

    Measurements measurements;  // 計測: what was measured, and the points of the one being picked
    ThicknessMap thickness;      // 肉厚: every facet's wall thickness and its colour
    ProjectedOutline projected;  // 投影面積: the shadow along the pull, filled and outlined
    HealthResults health;  // the health check (健全性チェック): each file's report, the problem picked
};

// Empties the store and its analyses.
void clear_files(ModelStore& store, Analyses& analyses);
// Removes file `file` from the store (ModelStore::remove_file) and its results from the analyses.
void remove_file(ModelStore& store, Analyses& analyses, int file);

}  // namespace kelto
