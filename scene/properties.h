// The mass properties of a part: the volume its facets enclose, its surface area and the centre
// of the enclosed volume, from the facets as stored (18 floats each, as ModelStore::facets).
//
// The volume is the divergence theorem's sum over the facets of the signed tetrahedra they span
// with the origin, v0 · (v1 × v2) / 6, so a closed mesh with outward-facing vertex order (counter-
// clockwise seen from outside) has a positive volume and the same mesh turned inside out a
// negative one; the stored normals play no part. The centre is the volume-weighted mean of the
// tetrahedra's centroids. An open mesh still gets numbers, but its volume depends on where the
// origin lies. All sums are in double precision.
// Limits: a facet with a coordinate that is not finite is passed over (and counted); a part whose
// volume is 0 (a flat plate, a single facet) has the centre of its surface area instead, and one
// without area the origin. Pure logic: no toolkit, no GPU.
#pragma once

#include <array>
#include <cstdint>

namespace kelto {

struct MeshProperties {
    double volume = 0.0;
    double area = 0.0;
    std::array<double, 3> centre{};
    std::int64_t skipped_facets = 0;  // facets with a coordinate that is not finite
};

MeshProperties mesh_properties(const float* facets, std::int64_t facet_count);

}  // namespace kelto
