// Projected area along the pull: shadows whose areas are known from their outlines (a sphere's
// equator polygon, a ring's two polygons, a box's faces, one tilted facet), overlaps counted
// once across files, and facets that cast no shadow.
#include "scene/projected_area.h"

#include "tests/scene/solid_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelto {
namespace {

using test::MouldPart;

double area(const MouldPart& part, int axis) {
    return projected_area(part.facets.data(), std::int64_t(part.size()), axis);
}

TEST(ProjectedArea, ASphereCastsItsEquatorPolygon) {
    // Seen along z the widest ring of points is the equator: a regular 96-gon of radius 25.
    const MouldPart sphere = test::uv_sphere(25.0, 96, 48);
    const double silhouette = test::regular_polygon_area(96, 25.0);
    EXPECT_NEAR(area(sphere, 2), silhouette, 1e-6 * silhouette);  // 0.1 % is the promise
}

TEST(ProjectedArea, ABoxCastsOneFaceAlongEachAxis) {
    // Front and back faces overlap exactly and count once; the four walls along the axis cast
    // nothing.
    const MouldPart block = test::box({-5, 2, 0}, {5, 22, 4}, 1.0);
    const double expected[3] = {20.0 * 4.0, 4.0 * 10.0, 10.0 * 20.0};
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(area(block, axis), expected[axis], 1e-6 * expected[axis]) << axis;
}

TEST(ProjectedArea, ARingLeavesOutItsHole) {
    // A flat ring, radii 10 and 6, 5 high, 64 sectors.
    const MouldPart ring = test::revolved(
        {{{6, 0, 0}, "bottom"}, {{10, 0, 0}, "bottom"}, {{10, 0, 5}, "outer"}, {{6, 0, 5}, "top"}, {{6, 0, 0}, "inner"}},
        64);
    const double expected = test::regular_polygon_area(64, 10.0) - test::regular_polygon_area(64, 6.0);
    EXPECT_NEAR(area(ring, 2), expected, 1e-6 * expected);
    const ProjectedAreas a = projected_areas(ring.facets.data(), std::vector<std::int64_t>{std::int64_t(ring.size())}, 2);
    ASSERT_EQ(a.outline.size(), 2u);  // the rim and the hole
    double signed_sum = 0.0;
    for (const auto& loop : a.outline) {
        double twice = 0.0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const auto& p = loop[i];
            const auto& q = loop[(i + 1) % loop.size()];
            twice += p[0] * q[1] - q[0] * p[1];
        }
        signed_sum += 0.5 * twice;
    }
    EXPECT_NEAR(signed_sum, expected, 1e-6 * expected);  // the hole's loop runs the other way
}

TEST(ProjectedArea, PartsOverlappingInPlanCountTheOverlapOnce) {
    MouldPart parts = test::box({0, 0, 0}, {10, 10, 3});
    const MouldPart second = test::box({5, 5, 10}, {15, 15, 12});  // above the first, half over it
    parts.facets.insert(parts.facets.end(), second.facets.begin(), second.facets.end());
    const std::vector<std::int64_t> counts{12, 12};
    const ProjectedAreas a = projected_areas(parts.facets.data(), counts, 2);
    ASSERT_EQ(a.per_file.size(), 2u);
    EXPECT_NEAR(a.per_file[0], 100.0, 1e-6);
    EXPECT_NEAR(a.per_file[1], 100.0, 1e-6);
    EXPECT_NEAR(a.total, 175.0, 1e-6);
    EXPECT_NEAR(clamp_force_kn(a.total, DEFAULT_CAVITY_PRESSURE_MPA), 5.25, 1e-6);  // 175 mm² at 30 MPa
}

TEST(ProjectedArea, ASingleTiltedFacetCastsItsShadow) {
    // Corners (0,0,0), (4,0,3), (0,2,1): the triangle's shadows on the three planes, either way round.
    MouldPart up, down;
    up.triangle({0, 0, 0}, {4, 0, 3}, {0, 2, 1}, {0, 0, 1}, "facet");
    down.triangle({0, 0, 0}, {4, 0, 3}, {0, 2, 1}, {0, 0, -1}, "facet");
    const double expected[3] = {3.0, 2.0, 4.0};  // along x: (y, z); along y: (z, x); along z: (x, y)
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(area(up, axis), expected[axis], 1e-6) << axis;
        EXPECT_NEAR(area(down, axis), expected[axis], 1e-6) << axis;
    }
}

TEST(ProjectedArea, FacetsWithoutShadowOrNumbersAddNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MouldPart wall;  // upright along z: edge-on
    wall.quad({0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {0, 0, 5}, {0, -1, 0}, "wall");
    MouldPart broken = test::box({0, 0, 0}, {10, 10, 3});
    broken.facets[1] = nan;  // one corner of one facet: that facet is left out
    broken.facets[FLOATS_PER_FACET + 7] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(area(wall, 2), 0.0);
    EXPECT_NEAR(area(wall, 1), 50.0, 1e-6);
    const double b = area(broken, 2);
    EXPECT_TRUE(std::isfinite(b));
    EXPECT_LE(b, 100.0 + 1e-6);
    EXPECT_EQ(projected_area(nullptr, 0, 2), 0.0);
    EXPECT_TRUE(projected_areas(nullptr, std::vector<std::int64_t>{0, 0}, 2).per_file == std::vector<double>({0.0, 0.0}));
}

}  // namespace
}  // namespace kelto
