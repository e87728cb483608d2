// Wall thickness by rays: plates and a hollow box whose walls are known, the area shares a
// second way from the box's dimensions, and parts the rays leave or cannot start from.
#include "scene/thickness.h"

#include "tests/scene/solid_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelto {
namespace {

using test::MouldPart;
using test::P3;

ThicknessReport measure(const MouldPart& part, const ThicknessOptions& options = {}) {
    return measure_thickness(part.facets.data(), std::int64_t(part.size()), options);
}

TEST(Thickness, APlateMeasuresItsThicknessOnItsLargeFaces) {
    // 100 x 60 x 2, each face one quad: the large faces are sampled across their area, and every
    // ray from them, even next to an edge, meets the opposite face 2 away.
    const MouldPart plate = test::box({0, 0, 0}, {100, 60, 2});
    const ThicknessReport r = measure(plate);
    for (std::size_t f = 0; f < plate.size(); ++f) {
        const float* p = plate.facets.data() + f * FLOATS_PER_FACET;
        if (std::abs(p[5]) > 0.5f) EXPECT_NEAR(r.per_facet[f], 2.0f, 1e-4f) << "facet " << f;  // a large face
        else EXPECT_GE(r.per_facet[f], 59.0f) << "facet " << f;                                  // across the plate
    }
    const double large = 2 * 100.0 * 60.0, total = large + 2 * (100.0 * 2 + 60.0 * 2);
    EXPECT_NEAR(r.total_area, total, 1e-6 * total);
    EXPECT_EQ(r.unmeasured_area, 0.0);
    EXPECT_NEAR(r.min, 2.0, 1e-4);
    EXPECT_NEAR(r.median, 2.0, 1e-4);
    EXPECT_NEAR(r.max, 100.0, 1e-3);
    EXPECT_NEAR(r.area_thinner_than(2.5), large, 1e-3 * large);
    EXPECT_EQ(r.area_thinner_than(1.5), 0.0);
    EXPECT_NEAR(r.measured_area(), total, 1e-3 * total);
}

TEST(Thickness, AHollowBoxGivesEachWallItsShareOfTheArea) {
    // Outside 40 x 30 x 20; the walls across x are 1 thick, across y 2, across z 3. Faces cut
    // into 1 x 1 cells, so each cell lies wholly over a wall or over the cavity.
    const double A = 40, B = 30, C = 20;
    MouldPart part;
    test::add_box(part, {0, 0, 0}, {A, B, C}, 1.0);
    test::add_box(part, {1, 2, 3}, {A - 1, B - 2, C - 3}, 1.0, true);
    ThicknessOptions options;
    options.spacing = 0.5;
    const ThicknessReport r = measure(part, options);
    // Every inside face and the part of each outside face over the cavity measure their wall;
    // the rest of an outside face looks through the whole box (40, 30 or 20).
    const double wall_1 = 4 * (B - 4) * (C - 6), wall_2 = 4 * (A - 2) * (C - 6), wall_3 = 4 * (A - 2) * (B - 4);
    const double through = 2 * (A * B + B * C + C * A) - (wall_1 + wall_2 + wall_3) / 2;
    EXPECT_NEAR(r.total_area, wall_1 + wall_2 + wall_3 + through, 1e-6 * r.total_area);
    EXPECT_EQ(r.unmeasured_area, 0.0);
    const double tol = 1e-4 * r.total_area;
    EXPECT_NEAR(r.area_thinner_than(1.5), wall_1, tol);
    EXPECT_NEAR(r.area_thinner_than(2.5) - r.area_thinner_than(1.5), wall_2, tol);
    EXPECT_NEAR(r.area_thinner_than(3.5) - r.area_thinner_than(2.5), wall_3, tol);
    EXPECT_NEAR(r.area_thinner_than(1000) - r.area_thinner_than(19), through, tol);
    EXPECT_NEAR(r.min, 1.0, 1e-4);
    EXPECT_NEAR(r.max, 40.0, 1e-3);
}

TEST(Thickness, RaysThatLeaveThePartAreUnmeasuredArea) {
    const MouldPart plate = test::box({0, 0, 0}, {100, 60, 2});
    // Without its top the plate is open: the bottom's rays go up and out; the sides still
    // meet each other.
    MouldPart open;
    for (std::size_t f = 0; f < plate.size(); ++f) {
        const float* p = plate.facets.data() + f * FLOATS_PER_FACET;
        if (p[2] > 1.0f && p[8] > 1.0f && p[14] > 1.0f) continue;  // the top face
        open.facets.insert(open.facets.end(), p, p + FLOATS_PER_FACET);
        open.feature.push_back("open");
    }
    // Wound inside out: every ray points away from the material.
    MouldPart inverted = plate;
    for (std::size_t f = 0; f < inverted.size(); ++f)
        for (int k = 0; k < 6; ++k) std::swap(inverted.facets[f * FLOATS_PER_FACET + 6 + k], inverted.facets[f * FLOATS_PER_FACET + 12 + k]);
    // One facet alone.
    MouldPart single;
    single.triangle({0, 0, 0}, {10, 0, 0}, {0, 10, 5}, {0, 0, 1}, "single");

    const struct {
        const char* name;
        const MouldPart& part;
        double unmeasured;
        bool any_measured;
    } cases[] = {
        {"open plate", open, 100.0 * 60.0, true},
        {"inside out", inverted, 2 * (100.0 * 60.0 + 100.0 * 2 + 60.0 * 2), false},
        {"single facet", single, 0.5 * std::sqrt(50.0 * 50.0 + 100.0 * 100.0), false},
    };
    for (const auto& c : cases) {
        const ThicknessReport r = measure(c.part);
        EXPECT_NEAR(r.unmeasured_area, c.unmeasured, 1e-3 * c.unmeasured) << c.name;
        EXPECT_EQ(r.measured_area() > 0.0, c.any_measured) << c.name;
        EXPECT_EQ(std::isnan(r.median), !c.any_measured) << c.name;
        EXPECT_NEAR(r.measured_area() + r.unmeasured_area, r.total_area, 1e-3 * r.total_area) << c.name;
    }
}

TEST(Thickness, FacetsWithoutAreaOrWithoutNumbersAreLeftOutWithoutHarm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A plate with one corner of a large-face facet not a number: that facet has no area and
    // no value; the rays through the hole it leaves go out.
    MouldPart holed = test::box({0, 0, 0}, {100, 60, 2});
    std::size_t broken = 0;
    for (; broken < holed.size(); ++broken)
        if (holed.facets[broken * FLOATS_PER_FACET + 5] > 0.5f) break;  // a facet of the top
    holed.facets[broken * FLOATS_PER_FACET + 6] = nan;
    const ThicknessReport r = measure(holed);
    EXPECT_TRUE(std::isnan(r.per_facet[broken]));
    EXPECT_TRUE(std::isfinite(r.total_area));
    EXPECT_GT(r.unmeasured_area, 0.0);
    EXPECT_NEAR(r.median, 2.0, 1e-4);

    // Only facets whose corners lie on a line, and no facets at all: nothing measured, nothing thin.
    MouldPart flat;
    for (int i = 0; i < 4; ++i)
        for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f * i, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f * i, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            flat.facets.push_back(v);
    const ThicknessReport degenerate = measure_thickness(flat.facets.data(), 4);
    const ThicknessReport none = measure_thickness(nullptr, 0);
    for (const ThicknessReport* e : {&degenerate, &none}) {
        EXPECT_EQ(e->total_area, 0.0);
        EXPECT_TRUE(std::isnan(e->min) && std::isnan(e->median) && std::isnan(e->max));
        EXPECT_EQ(e->area_thinner_than(10.0), 0.0);
    }
    EXPECT_EQ(degenerate.per_facet.size(), 4u);
}

TEST(Thickness, SmallFacetsAreSampledAtTheirCentroidAlone) {
    // A finely cut box: every facet is smaller than the spacing and is sampled at its centroid
    // alone, so its value is the distance straight across.
    const MouldPart cube = test::box({0, 0, 0}, {10, 10, 10}, 0.5);
    ThicknessOptions coarse;
    coarse.spacing = 5.0;
    const ThicknessReport r = measure(cube, coarse);
    ASSERT_EQ(r.sample_thickness.size(), cube.size());
    for (float t : r.per_facet) EXPECT_NEAR(t, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace kelto
