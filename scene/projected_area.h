// Projected area along a pull axis: the area of the union of all facets projected onto the plane
// across the axis, overlaps counted once and holes left out, and the clamp force it asks of a
// press at a cavity pressure.
//
// Exact polygon union (Clipper) over integer coordinates: the points are scaled so that the
// largest extent across the axis spans 2^30 units, so the area is exact to about 1e-8 of the
// outline's extent times its length — far inside 0.1 %. Facets seen edge-on (no area after the
// scaling) and facets with a corner that is not a finite number are left out. The facets are
// taken in batches (in file order, where neighbours mostly follow each other) on every core: in
// a batch the edges two facets share in opposite directions cancel (counted in a hash table), the outline left over is
// united by Clipper, and the batches' shadows are joined pairwise.
// The plane's axes: x → (y, z), y → (z, x), z → (x, y) (right-handed with the axis, so the
// outline is seen from the positive side of the axis); points in model units.
// Limits: pure logic, no toolkit, no GPU.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelto {

inline constexpr double DEFAULT_CAVITY_PRESSURE_MPA = 30.0;

// The area of the union of `facet_count` facets (18 floats each, as the model store keeps them)
// projected along `axis` (0 x, 1 y, 2 z; anything else is taken as z).
double projected_area(const float* facets, std::int64_t facet_count, int axis);

struct ProjectedAreas {
    std::vector<double> per_file;  // each file's own projected area
    double total = 0.0;            // all files together, overlaps counted once
    // The union of all files: closed loops in the plane's axes, outer loops counter-clockwise,
    // holes clockwise (the first point not repeated).
    std::vector<std::vector<std::array<double, 2>>> outline;
};

// The projected areas of several files whose facets follow each other in `facets` (file i has
// `file_facet_counts[i]` of them), each file alone and all together, on one common scale.
ProjectedAreas projected_areas(const float* facets, std::span<const std::int64_t> file_facet_counts, int axis);

// The clamp force in kN that holds an area (mm²) shut against a cavity pressure (MPa = N/mm²).
inline double clamp_force_kn(double area_mm2, double pressure_mpa) { return area_mm2 * pressure_mpa / 1000.0; }

}  // namespace kelto
