// Volume, area and centre of volume (scene/properties.h) against answers worked out by hand:
// boxes, a block with a hole through it and a tessellated cylinder, whose exact polyhedral
// volume and area follow from the regular polygon's formulas rather than from facet sums.
#include "scene/properties.h"

#include "mould_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kelto {
namespace {

using test::MouldPart;
using test::P3;

MouldPart box_part(P3 lo, P3 hi) {
    MouldPart part;
    part.quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, "");
    part.quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, "");
    part.quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0}, "");
    part.quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, "");
    part.quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-1, 0, 0}, "");
    part.quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0}, "");
    return part;
}

MeshProperties of(const MouldPart& part) {
    return mesh_properties(part.facets.data(), static_cast<std::int64_t>(part.size()));
}

struct Expected {
    const char* name;
    MouldPart part;
    double volume, area;
    std::array<double, 3> centre;
};

// A cylinder of radius r and height h with n sectors is a prism over a regular n-gon.
Expected cylinder(double r, double h, int n) {
    const double base = 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n);
    const double side = n * 2.0 * r * std::sin(std::numbers::pi / n) * h;
    return {"cylinder", test::revolved({{{0, 0, 0}, ""}, {{r, 0, 0}, ""}, {{r, 0, h}, ""}, {{0, 0, h}, ""}}, n),
            base * h, 2.0 * base + side, {0, 0, h / 2}};
}

TEST(MeshProperties, ClosedPartsMeasureAsWorkedOutByHand) {
    const Expected cases[] = {
        // 10 x 20 x 30 away from the origin: faces 200, 600 and 300 twice each.
        {"box", box_part({5, -7, 100}, {15, 13, 130}), 6000, 2200, {10, 3, 115}},
        // 40 x 20 x 20 less a 6 x 6 hole along x: 16000 - 1440; outer faces 3200, the two ends
        // 2 x (400 - 36), the hole's four walls 4 x 240.
        {"block with hole", test::block_with_side_hole(), 14560, 4888, {20, 10, 10}},
        cylinder(10, 30, 48),
        // Far from the origin the sums still keep the digits a part of this size needs.
        {"far box", box_part({10000, 20000, -30000}, {10010, 20020, -29970}), 6000, 2200, {10005, 20010, -29985}},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        const MeshProperties p = of(e.part);
        // The corners are floats: a cylinder's rim points are the circle's rounded to 24 bits.
        EXPECT_NEAR(p.volume, e.volume, 1e-7 * e.volume);
        EXPECT_NEAR(p.area, e.area, 1e-7 * e.area);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(p.centre[k], e.centre[k], 1e-6);
        EXPECT_EQ(p.skipped_facets, 0);
    }
}

TEST(MeshProperties, InsideOutNegatesTheVolumeAndKeepsAreaAndCentre) {
    MouldPart part = box_part({0, 0, 0}, {10, 20, 30});
    for (std::size_t f = 0; f < part.size(); ++f)
        for (int k = 0; k < 6; ++k) std::swap(part.facets[f * 18 + 6 + k], part.facets[f * 18 + 12 + k]);
    const MeshProperties p = of(part);
    EXPECT_DOUBLE_EQ(p.volume, -6000);
    EXPECT_DOUBLE_EQ(p.area, 2200);
    EXPECT_NEAR(p.centre[0], 5, 1e-9);
    EXPECT_NEAR(p.centre[1], 10, 1e-9);
    EXPECT_NEAR(p.centre[2], 15, 1e-9);
}

TEST(MeshProperties, WithoutVolumeTheCentreOfTheSurfaceAndNonFiniteFacetsPassedOver) {
    MouldPart part;
    // A flat 3 x 6 rectangle at z = 0 seen from the origin's plane encloses nothing.
    part.quad({0, 0, 0}, {3, 0, 0}, {3, 6, 0}, {0, 6, 0}, {0, 0, 1}, "");
    part.triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
    part.facets[part.facets.size() - 18] = std::numeric_limits<float>::quiet_NaN();
    const MeshProperties p = of(part);
    EXPECT_EQ(p.skipped_facets, 1);
    EXPECT_EQ(p.volume, 0.0);
    EXPECT_DOUBLE_EQ(p.area, 18);
    EXPECT_NEAR(p.centre[0], 1.5, 1e-12);
    EXPECT_NEAR(p.centre[1], 3, 1e-12);
    EXPECT_EQ(p.centre[2], 0.0);

    const MeshProperties none = mesh_properties(nullptr, 0);
    EXPECT_EQ(none.volume, 0.0);
    EXPECT_EQ(none.area, 0.0);
    EXPECT_EQ(none.centre, (std::array<double, 3>{}));
}

}  // namespace
}  // namespace kelto
