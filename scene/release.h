// Release check of a two-part mould: which facets a straight pull along the draft axis cannot free.
//
// A mould that opens along the pull axis d has two halves, one drawn off towards +d and one
// towards -d. A facet that looks towards +d (n·d > 0) is formed by the +d half and must be
// reachable from +d without passing through the part; a facet that looks towards -d from -d.
// A facet that is not is trapped: it needs a slide or a lifter. Reversing d swaps the two halves
// and changes no facet's class.
//
// How it is judged: two orthographic height maps of every facet over a square grid across d
// (the longer side of the judged extent split into `resolution` cells; the grid's maths work for
// any finite extent, up to twice the float range), holding per cell centre
// the highest point of any facet along d (the view from +d) and the lowest (the view from -d).
// Each facet is sampled at its centroid and halfway towards each corner; a sample is covered
// when the map of the facet's side holds a surface beyond the facet's own height at that cell
// centre by more than the tolerance (a share of the model size plus a share of a cell). A
// sample whose cell centre lies outside the facet (a facet smaller than a cell, or a sample near
// an edge) is judged with the tolerance grown by the facet's rise over one cell. A facet is
// trapped when most of its samples (three or four of four) are covered.
//
// Classes: released, trapped, vertical (|n·d| below sin(vertical_degrees): a wall along the pull
// is not judged), no_normal (a stored normal of length 0 or not a number). Judged by the stored
// normal, as the draft colours are.
// Limits: pure logic, no toolkit, no GPU. The maps are rasterised on several threads; the
// result does not depend on their number. Facets without projected area (walls along the pull)
// do not enter the maps.
#pragma once

#include "model/model_store.h"
#include "model/view_settings.h"
#include "scene/analyses.h"
#include "scene/draft.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelto {

enum class ReleaseClass : std::uint8_t {
    released = 0,
    trapped = 1,
    vertical = 2,
    no_normal = 3,
};
inline constexpr int RELEASE_CLASS_COUNT = 4;

struct ReleaseOptions {
    int resolution = 2048;          // cells along the longer side of the scene across d
    float vertical_degrees = 0.1f;  // facets steeper than 90° minus this are vertical
    float model_tolerance = 1e-4f;  // depth tolerance as a share of the model's largest extent
    float cell_tolerance = 0.5f;    // depth tolerance in cells
};

// The strong colour trapped facets are drawn in, over the draft colours: magenta, a colour the
// draft scale never uses.
inline constexpr Rgb RELEASE_TRAPPED_COLOUR{1.0f, 0.0f, 1.0f};

// The class of each of `count` facets (18 floats each) for the pull axis `axis` (DRAFT_X,
// DRAFT_Y, DRAFT_Z; anything else is treated as Z).
std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const ReleaseOptions& options = {});
// The same with the scene's bounds known (the store's): one pass over the facets fewer. Bounds
// that are not finite are found again from the facets.
std::vector<ReleaseClass> release_check(const float* facets, std::int64_t count, std::int32_t axis,
                                        const Vec3& lo, const Vec3& hi, const ReleaseOptions& options = {});

// Which facets shade which: by default each file is a part moulded on its own, judged against
// the maps of its own facets; as an assembly (inserts, parts moulded together) every file is
// judged against the maps of the whole scene.
enum class ReleaseScope : std::uint8_t {
    each_file,
    whole_scene,
};

inline ReleaseScope release_scope(const ViewSettings& settings) {
    return settings.release_assembly ? ReleaseScope::whole_scene : ReleaseScope::each_file;
}

// The class of every facet of the store, in the store's order, judged per file or as a whole.
std::vector<ReleaseClass> release_check(const ModelStore& store, std::int32_t axis, ReleaseScope scope,
                                        const ReleaseOptions& options = {});

// Facet counts per class.
std::array<std::int64_t, RELEASE_CLASS_COUNT> release_class_counts(const std::vector<ReleaseClass>& classes);

// The draft pass with the release check on or off. With `release` on: every file's draft colours
// made again, the check run over all loaded facets (per file or as a whole, by `scope`), its classes kept in the analyses and trapped
// facets painted in RELEASE_TRAPPED_COLOUR into both colour arrays. With it off: the draft pass,
// and when trapped facets were painted before, every file's colours made again and the classes
// dropped. `axis` as for draft_pass; an empty store or no axis does nothing but drop the classes.
void draft_release_pass(const ModelStore& store, Analyses& analyses, std::int32_t axis, bool release,
                        ReleaseScope scope, const ReleaseOptions& options = {});

// True when the release check is on (its classes kept in the analyses) and judged the facet
// (file-local index) trapped.
bool facet_trapped(const ModelStore& store, const Analyses& analyses, int file, int facet);

}  // namespace kelto
