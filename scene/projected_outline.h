// The projected outline of the view (投影面積): the union of all files' shadows along the pull
// (scene/projected_area.h) as a filled area with its outline, placed across the pull just beyond
// the parts on the side the pull looks from, so that a view down the pull sees it over the parts;
// and the status line with the area and the clamp force.
//
// Vertex data, one array: first the fill's triangles, then the outline's line segments, both
// (x, y, z, r, g, b) a vertex in model coordinates. The fill is the outline's loops triangulated
// (CGAL's constrained Delaunay triangulation, the faces inside an odd number of loops kept), so
// holes stay open; loops that cross (the exact union gives none) are cut where they cross; should
// the triangulation fail all the same, only the outline is drawn.
// Limits: pure logic, no toolkit, no GPU. Made again whole; stale once the store's facet count,
// the axis or its direction differ from what it was made for.
#pragma once

#include "scene/draft.h"
#include "scene/projected_area.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelto {

struct ModelStore;

inline constexpr Rgb PROJECTED_FILL_COLOUR{0.62f, 0.78f, 0.96f};
inline constexpr Rgb PROJECTED_LINE_COLOUR{0.0f, 0.2f, 0.6f};
inline constexpr int PROJECTED_FLOATS_PER_VERTEX = 6;

struct ProjectedOutline {
    ProjectedAreas areas;
    std::int32_t draft_axis = 0;  // DRAFT_X .. DRAFT_Z; 0 while empty
    bool inverse = false;
    std::int64_t facets = 0;      // the store's facet count it was made for
    std::vector<float> vertices;  // the fill's triangles, then the outline's segments
    std::uint32_t fill_vertices = 0, line_vertices = 0;
    bool empty() const { return draft_axis == 0; }
    bool fits(std::int64_t total_facets, std::int32_t axis, bool inv) const {
        return !empty() && facets == total_facets && draft_axis == axis && inverse == inv;
    }
};

// The outline of every loaded file along the pull `draft_axis` (DRAFT_X .. DRAFT_Z), reversed
// with `inverse`.
ProjectedOutline make_projected_outline(const ModelStore& store, std::int32_t draft_axis, bool inverse);

// The triangles (x, y in the plane, three points each, 6 floats a triangle) that fill the loops:
// the area inside an odd number of them.
std::vector<double> fill_triangles(const std::vector<std::vector<std::array<double, 2>>>& loops);

// The status line: "投影面積 Z: 9406.74 mm², 型締力 282.20 kN (30 MPa)" (the axis as the draft
// report writes it, "-Z" reversed).
std::string projected_status_text(const ProjectedOutline& outline, double pressure_mpa);

}  // namespace kelto
