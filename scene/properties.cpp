#include "scene/properties.h"

#include <cmath>

namespace kelto {

MeshProperties mesh_properties(const float* facets, std::int64_t facet_count) {
    MeshProperties p;
    double six_volume = 0.0;          // sum of v0 · (v1 × v2)
    std::array<double, 3> moment{};   // sum of the same times (v0 + v1 + v2)
    std::array<double, 3> surface{};  // sum of twice the area times (v0 + v1 + v2)
    double twice_area = 0.0;
    for (std::int64_t g = 0; g < facet_count; ++g) {
        const float* f = facets + g * 18;
        const double a[3] = {f[0], f[1], f[2]};
        const double b[3] = {f[6], f[7], f[8]};
        const double c[3] = {f[12], f[13], f[14]};
        if (!std::isfinite(a[0] + a[1] + a[2] + b[0] + b[1] + b[2] + c[0] + c[1] + c[2])) {
            ++p.skipped_facets;
            continue;
        }
        const double bc[3] = {b[1] * c[2] - b[2] * c[1], b[2] * c[0] - b[0] * c[2], b[0] * c[1] - b[1] * c[0]};
        const double tet = a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
        // The area from the edges, not from the corners' cross products, so it does not lose
        // digits far from the origin.
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double twice = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        six_volume += tet;
        twice_area += twice;
        for (int k = 0; k < 3; ++k) {
            const double sum = a[k] + b[k] + c[k];
            moment[static_cast<std::size_t>(k)] += tet * sum;
            surface[static_cast<std::size_t>(k)] += twice * sum;
        }
    }
    p.volume = six_volume / 6.0;
    p.area = twice_area / 2.0;
    // A tetrahedron's centroid is (0 + v0 + v1 + v2) / 4; a triangle's (v0 + v1 + v2) / 3.
    for (std::size_t k = 0; k < 3; ++k) {
        if (six_volume != 0.0) p.centre[k] = moment[k] / (4.0 * six_volume);
        else if (twice_area > 0.0) p.centre[k] = surface[k] / (3.0 * twice_area);
    }
    return p;
}

}  // namespace kelto
