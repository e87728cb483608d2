// Cross-section: the outline where one axis-aligned plane cuts every loaded model, as
// independent line segments per file, and one rectangle per file covering that outline.
//
// Owns the cut of one facet run (`section_cut`), its three axis variants, the whole-store
// recomputation and the two vertex arrays built from the results.
// Invariants: at most one segment per facet, in facet order; a segment is six floats (two
// points x, y, z); vertices within epsilon of the plane (epsilon = 1e-5 of the models' extent
// along the plane's normal) are on it and keep their own coordinates, edge points lie exactly
// at the plane's coordinate. One side rule: a vertex on the plane counts with the vertices
// above it, so the cut is the one just below the plane and every piece of the outline comes
// from exactly one facet, also where the plane runs through vertices and edges (an edge in
// the plane is emitted by the facet below it; a box cut at its top face gives the top edges,
// at its bottom face nothing). The per-file segment arrays keep their capacity between runs,
// so dragging the plane allocates only when a file needs more room than before.
// Limits: linear in the facet count, no spatial index; pure logic, no toolkit, no GPU.
#pragma once

#include "model/view_settings.h"
#include "model/model_store.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kelto {

// The section of every loaded file: its segments and their count, the rectangle that covers
// them, the total over the files and the cut face's fill (section_cap_vertices).
struct SectionResult {
    std::int32_t total = 0;
    std::array<std::int32_t, MAX_FILES> counts{};
    std::array<std::vector<float>, MAX_FILES> segments;  // 6 floats per segment
    std::array<std::array<float, 18>, MAX_FILES> rects{};
    // The cut face filled: triangles at the plane, position x, y, z and colour r, g, b a vertex.
    std::vector<float> cap;
};

// Cuts `count` facets (18 floats each) by the plane where coordinate `normal_axis` (0 = x,
// 1 = y, 2 = z) equals p, with on-plane tolerance eps; appends six floats per segment to
// `segments` (after clearing it, keeping its capacity) and returns the number of segments.
std::int32_t section_cut(const float* facets, std::int64_t count, int normal_axis, float p,
                         float eps, std::vector<float>& segments);

// The rectangle covering `count` segments within the plane of `axis`: six points (two
// triangles) spanning the segments' bounding rectangle at their smallest normal coordinate;
// all zeros when there are no segments.
std::array<float, 18> section_rect(const std::vector<float>& segments, std::int32_t count, std::int32_t axis);

// Recomputes the total, for every loaded file the counts, segments and rects, and the cut face's
// fill (cap, scene/section_cap.h). axis is SECTION_XY, SECTION_YZ or SECTION_ZX; with any other
// value only the total is reset; with no file loaded nothing changes.
void compute_section(const ModelStore& store, SectionResult& section, std::int32_t axis, float position);

// One file cut by the XY plane at z = position, the YZ plane at x = position, or the ZX plane
// at y = position; rewrites that file's counts and segments entries.
void section_file_xy(const ModelStore& store, SectionResult& section, int file, float position);
void section_file_yz(const ModelStore& store, SectionResult& section, int file, float position);
void section_file_zx(const ModelStore& store, SectionResult& section, int file, float position);

// The vertex arrays of the outline (3 floats a vertex, 2 vertices a segment, file 0 first) and
// of the pick surface (two triangles per loaded file, 18 floats each).
std::vector<float> section_vertices(const ModelStore& store, const SectionResult& section);
std::vector<float> section_picsurface_vertices(const ModelStore& store, const SectionResult& section);

}  // namespace kelto
