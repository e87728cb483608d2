// The section's cut face: the even-odd inside of each file's loops filled with triangles in the
// plane, checked against the outline's own area measure.
#include "scene/section.h"
#include "scene/section_cap.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace kelto {
namespace {

using test::box;
using test::SceneStore;

Polyline loop(std::initializer_list<PlanePoint> points) { return {std::vector<PlanePoint>(points), true}; }

Polyline rectangle(double u0, double v0, double u1, double v1) { return loop({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}); }

double area_of(const std::vector<PlanePoint>& triangles) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        a += std::fabs(signed_area({triangles[i], triangles[i + 1], triangles[i + 2]}));
    return a;
}

// Nested squares, a hole's island, a slanted loop and a concave one: the filled area is the
// area the outline measure counts (holes subtracted), and nothing falls outside.
TEST(SectionCap, FillCoversTheEvenOddInsideOfTheLoops) {
    const std::vector<std::vector<Polyline>> outlines = {
        {rectangle(0, 0, 10, 10)},
        {rectangle(0, 0, 10, 10), rectangle(3, 3, 7, 7)},                          // a hole
        {rectangle(0, 0, 10, 10), rectangle(2, 2, 8, 8), rectangle(4, 4, 6, 6)},  // an island in it
        {rectangle(0, 0, 4, 4), rectangle(6, 0, 9, 2)},                            // two parts side by side
        {loop({{0, 0}, {10, 1}, {4, 9}})},                                         // slanted sides
        {loop({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}})},                      // concave
    };
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<PlanePoint> fill = fill_loops(outlines[k]);
        ASSERT_EQ(fill.size() % 3, 0u);
        EXPECT_NEAR(area_of(fill), measure_outline(outlines[k]).area, 1e-9);
    }
    // The island in the hole is solid: a point there is covered, one in the hole is not.
    const std::vector<PlanePoint> fill = fill_loops(outlines[2]);
    const auto covered = [&](PlanePoint q) {
        for (std::size_t i = 0; i + 2 < fill.size(); i += 3) {
            const PlanePoint a = fill[i], b = fill[i + 1], c = fill[i + 2];
            const double d1 = (b.u - a.u) * (q.v - a.v) - (b.v - a.v) * (q.u - a.u);
            const double d2 = (c.u - b.u) * (q.v - b.v) - (c.v - b.v) * (q.u - b.u);
            const double d3 = (a.u - c.u) * (q.v - c.v) - (a.v - c.v) * (q.u - c.u);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    EXPECT_TRUE(covered({1, 1}));
    EXPECT_FALSE(covered({3, 5}));
    EXPECT_TRUE(covered({5, 5}));
}

TEST(SectionCap, ChainsNonFiniteLoopsAndTooManyTrianglesFillNothing) {
    EXPECT_TRUE(fill_loops({{{{0, 0}, {10, 0}, {10, 10}}, false}}).empty()) << "an open chain";
    EXPECT_TRUE(fill_loops({loop({{0, 0}, {NAN, 0}, {10, 10}})}).empty());
    EXPECT_TRUE(fill_loops({loop({{0, 0}, {INFINITY, 0}, {10, 10}})}).empty());
    EXPECT_TRUE(fill_loops({}).empty());
    EXPECT_EQ(fill_loops({rectangle(0, 0, 1, 1)}, 2).size(), 6u);
    EXPECT_TRUE(fill_loops({rectangle(0, 0, 1, 1), rectangle(2, 0.5, 3, 2)}, 2).empty());
}

// Many random rectangles, some inside others: the fill's area is the measure's.
TEST(SectionCap, RandomNestingsAgreeWithTheOutlineMeasure) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<Polyline> outline;
        double u0 = at(rng), v0 = at(rng);
        double u1 = u0 + 50.0, v1 = v0 + 40.0;
        for (int depth = 0; depth < 4; ++depth) {  // each inside the last
            outline.push_back(rectangle(u0, v0, u1, v1));
            const double du = (u1 - u0) * 0.2, dv = (v1 - v0) * 0.15;
            u0 += du, v0 += dv, u1 -= du * 0.5, v1 -= dv * 2.0;
        }
        outline.push_back(rectangle(200 + at(rng), 0, 320, 30));  // a separate part
        EXPECT_NEAR(area_of(fill_loops(outline)), measure_outline(outline).area, 1e-6) << trial;
    }
}

// The store's cut: the cap lies in the plane, in the file's colour darkened, and covers the
// outline's area; a cut through a ring of vertices gives the same face.
TEST(SectionCap, ComputeSectionFillsEachFileInItsDarkerColour) {
    SceneStore s;
    s.add(box({0, 0, 0}, {10, 10, 10}));
    s.add(box({20, 0, 0}, {22, 2, 8}));
    compute_section(*s.store, s.analyses->section, SECTION_ZX, 1.0f);
    const std::vector<float>& cap = s.analyses->section.cap;
    ASSERT_FALSE(cap.empty());
    ASSERT_EQ(cap.size() % (3 * CAP_FLOATS_PER_VERTEX), 0u);
    double area[2] = {0, 0};
    for (std::size_t i = 0; i < cap.size(); i += 3 * CAP_FLOATS_PER_VERTEX) {
        std::vector<PlanePoint> t;
        for (std::size_t k = 0; k < 3; ++k) {
            const float* v = cap.data() + i + k * CAP_FLOATS_PER_VERTEX;
            EXPECT_EQ(v[1], 1.0f) << "in the plane y = 1";
            t.push_back({v[2], v[0]});
        }
        const float* first = cap.data() + i;
        const int file = first[0] < 15.0f ? 0 : 1;
        const ModelStore::Rgba& c = s.store->model_palette[static_cast<std::size_t>(file)];
        EXPECT_FLOAT_EQ(first[3], CAP_TONE * float(c.r) / 255.0f);
        EXPECT_FLOAT_EQ(first[5], CAP_TONE * float(c.b) / 255.0f);
        area[file] += std::fabs(signed_area(t));
    }
    EXPECT_NEAR(area[0], 100.0, 1e-4);
    EXPECT_NEAR(area[1], 16.0, 1e-4);

    compute_section(*s.store, s.analyses->section, SECTION_XY, 10.0f);  // the cube's top face: its rim, filled
    EXPECT_FALSE(s.analyses->section.cap.empty());
    compute_section(*s.store, s.analyses->section, SECTION_NONE, 10.0f);
    EXPECT_TRUE(s.analyses->section.cap.empty());
}

}  // namespace
}  // namespace kelto
