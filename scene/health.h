// Mesh health: whether one file's facets make a sound, closed surface, and where they do not.
//
// The words, as the report uses them:
//   - Two vertices are the same vertex when their three stored floats are equal (x == y as
//     floats: -0 and +0 are one vertex; a vertex with a NaN equals nothing).
//   - A facet is degenerate when two of its vertices are the same, when its area computed in
//     double precision from the stored floats is exactly zero, or when a coordinate is not a
//     finite number. A duplicate facet has the same three vertices as an earlier facet, in any
//     order. Degenerate facets and the extra copies are counted and left out of everything below.
//   - An edge is the pair of vertices of a facet side. An open edge belongs to one facet; the
//     holes are the loops the open edges form; a non-manifold edge belongs to three or more
//     facets; an edge of two facets that both run it in the same direction is inconsistent.
//   - Shells are the groups of facets joined through shared edges (two boxes sharing one edge are
//     one shell). The facets joined through edges of exactly two facets are split into the two
//     sides their orientation agrees on; the smaller side holds the flipped facets (of equal
//     sides, the side without the group's first facet). A shell without non-manifold edges is
//     one such group.
//   - Intersecting facet pairs: two facets without a common vertex whose interiors cross
//     (judged with exact predicates; facets that only touch along their borders do not count).
//   - Closed: no open, non-manifold or inconsistent edge.
// Facet numbers count from 0 in the order of the facets given. Pure logic, no toolkit, no GPU;
// the vertex welding and the crossing search run on several threads and the result does not
// depend on their number.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kelto {

using HealthPoint = std::array<float, 3>;

// An edge by its end points, with a facet that has it.
struct HealthEdge {
    HealthPoint a{}, b{};
    std::int64_t facet = 0;
};

// One hole: its loop of open edges, as points [first, first + count) of HealthReport::hole_points
// in the loop's order, and the loop's bounding box.
struct HealthHole {
    std::int64_t first = 0, count = 0;
    HealthPoint min{}, max{};
};

// One shell's flipped facets: flipped[first, first + count) of HealthReport::flipped.
struct HealthGroup {
    std::int64_t first = 0, count = 0;
};

struct HealthReport {
    std::int64_t facets = 0, shells = 0, open_edges = 0, holes = 0, non_manifold_edges = 0,
                 inconsistent_edges = 0, flipped_facets = 0, degenerate_facets = 0,
                 duplicate_facets = 0, intersecting_pairs = 0;

    // Where each problem is.
    std::vector<std::int64_t> degenerate;   // facet numbers, ascending
    std::vector<std::int64_t> duplicate;    // the later copies, ascending
    std::vector<HealthEdge> open;           // every open edge
    std::vector<HealthEdge> non_manifold;   // every non-manifold edge
    std::vector<HealthEdge> inconsistent;   // every inconsistent edge
    std::vector<HealthHole> hole_loops;     // one per hole
    std::vector<HealthPoint> hole_points;   // the holes' loops, one after the other
    std::vector<std::int64_t> flipped;      // flipped facets, shell by shell, ascending in each
    std::vector<HealthGroup> flipped_groups;  // one per shell with flipped facets
    std::vector<std::array<std::int64_t, 2>> intersecting;  // facet pairs, smaller number first, ascending

    bool closed() const { return open_edges == 0 && non_manifold_edges == 0 && inconsistent_edges == 0; }
};

// The health of `facet_count` facets of 18 floats each (x, y, z, nx, ny, nz per vertex, as the
// model store keeps them; the normals are not read).
HealthReport analyse_health(const float* facets, std::int64_t facet_count);

// The same, stopping early when `cancel` becomes true (the report is then incomplete) and
// raising `done` from 0 towards 1000 as the analysis goes on; either may be null.
HealthReport analyse_health(const float* facets, std::int64_t facet_count, const std::atomic<bool>* cancel,
                            std::atomic<int>* done);

// The same, also giving every facet's orientation group (the facets joined through edges of
// exactly two facets, numbered from 0 in the order of their first facets; -1 for degenerate
// facets and duplicates).
HealthReport analyse_health(const float* facets, std::int64_t facet_count, const std::atomic<bool>* cancel,
                            std::atomic<int>* done, std::vector<std::int32_t>* orientation_groups);

}  // namespace kelto
