// The crossing search of the health analysis: which facet pairs' interiors cross.
//
// Candidates come from Embree's bounding-volume hierarchy (a collision query of the facets
// against themselves), built over small clusters of facets that lie together along a Morton
// curve of their centres; each candidate pair whose boxes overlap and that shares no vertex is
// judged first by its planes in plain doubles (a pair with one facet wholly on one side of the
// other's plane, certain within the rounding's bound, does not cross) and otherwise by an exact
// test (CGAL's filtered predicates on the stored floats). With the repair, the
// only file that includes CGAL, and the only one that includes Embree. Pure logic, several
// threads; the result does not depend on their number.
#pragma once

#include "scene/big_arrays.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kelto {

// True when the interiors of the triangles a and b (three x, y, z corners each) share a point.
// Triangles that only touch (a corner on the other's face, edges meeting, coplanar triangles
// side by side) do not. Neither triangle may be degenerate.
bool facet_interiors_cross(const std::array<float, 9>& a, const std::array<float, 9>& b);

// Every pair of the facets (18 floats each) with `skip[f] == 0` whose interiors cross and that
// share no vertex, smaller facet number first, ascending. `vertex_ids` holds three vertex numbers
// per facet, equal where the corners' floats are equal (the welding's), read for kept facets only;
// it is emptied as soon as the search has its own copy, to keep the peak of memory down.
// Stops early, with what it found so far, when `cancel` becomes true.
std::vector<std::array<std::int64_t, 2>> crossing_facet_pairs(const float* facets, std::int64_t facet_count,
                                                              const std::uint8_t* skip,
                                                              BigArray<std::uint32_t>& vertex_ids,
                                                              const std::atomic<bool>* cancel);

}  // namespace kelto
