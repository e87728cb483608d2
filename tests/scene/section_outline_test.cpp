// Joining section segments into loops and chains, and the measures of the joined outline.
#include "scene/section.h"
#include "scene/section_outline.h"
#include "tests/model/stl_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kelto {
namespace {

// Facets in the store's layout (18 floats each) from the test fixtures' facets.
std::vector<float> store_facets(const std::vector<test::Facet>& facets) {
    std::vector<float> out;
    // Each of a facet's three vertices takes six floats, its position and then the facet's normal,
    // which gives the 18 floats per facet.
    for (const test::Facet& f : facets)
        for (const auto& v : f.v) out.insert(out.end(), {v[0], v[1], v[2], f.normal[0], f.normal[1], f.normal[2]});
    return out;
}

// A box [0, 10]^3 with a square hole [3, 7] x [3, 7] through it along z: the inner walls are
// a second box's four sides without its lids.
std::vector<test::Facet> box_with_hole() {
    std::vector<test::Facet> f = test::box({0, 0, 0}, {10, 10, 10});
    const std::vector<test::Facet> inner = test::box({3, 3, 0}, {7, 7, 10});
    f.insert(f.end(), inner.begin(), inner.begin() + 8);  // the four sides, no lids
    return f;
}

std::vector<float> cut(const std::vector<test::Facet>& facets, int normal_axis, float p) {
    const std::vector<float> f = store_facets(facets);
    std::vector<float> s;
    // The facet count, not the float count, is passed; the cut's segments come back in s as six
    // floats each, two 3-D end points, which join relies on.
    section_cut(f.data(), std::int64_t(facets.size()), normal_axis, p, 1e-4f, s);
    return s;
}

std::vector<Polyline> join(const std::vector<float>& s, std::int32_t axis, double tol = 1e-4) {
    // The count is whole segments only: 14 floats give 2 segments, and the last two floats are
    // left out.
    return join_segments(s.data(), std::int32_t(s.size() / 6), axis, tol);
}

// Segments in the XY plane (z = 0) from 2-D point pairs.
std::vector<float> flat(std::initializer_list<std::array<double, 4>> pairs) {
    std::vector<float> s;
    // Each {u0, v0, u1, v1} becomes two 3-D points with z = 0, so {1, 2, 3, 4} gives 1, 2, 0, 3,
    // 4, 0.
    for (const auto& p : pairs) s.insert(s.end(), {float(p[0]), float(p[1]), 0.0f, float(p[2]), float(p[3]), 0.0f});
    return s;
}

// The closed square [lo, hi]^2 as four segments.
std::vector<float> square(double lo, double hi) {
    // The sides run (lo, lo), (hi, lo), (hi, hi), (lo, hi) and back, each side starting where the
    // last one ended.
    return flat({{lo, lo, hi, lo}, {hi, lo, hi, hi}, {hi, hi, lo, hi}, {lo, hi, lo, lo}});
}

// a is taken by value, so the caller's vector is left as it was.
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SectionOutline, CutBoxIsOneLoopInThePlaneAxesOfEveryAxis) {
    // The box [1, 4] x [2, 7] x [3, 11]: the plane's (u, v) extents follow the plane's axes.
    struct Case {
        std::int32_t axis;
        int normal;
        float p;
        double u_lo, u_hi, v_lo, v_hi;
    };
    // normal is the index of the axis the plane cuts across, and p lies inside the box on that
    // axis, e.g. z = 5 within [3, 11].
    const Case cases[] = {
        {SECTION_XY, 2, 5.0f, 1, 4, 2, 7},   // (x, y)
        {SECTION_YZ, 0, 2.5f, 2, 7, 3, 11},  // (y, z)
        {SECTION_ZX, 1, 4.0f, 3, 11, 1, 4},  // (z, x)
    };
    const auto facets = test::box({1, 2, 3}, {4, 7, 11});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const auto outline = join(cut(facets, c.normal, c.p), c.axis);
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_TRUE(outline[0].closed);
        for (const PlanePoint& q : outline[0].points) {
            // A point of the outline must be on a u side or a v side and inside all four bounds,
            // so it lies on the rectangle's rim.
            const bool on_u_side = q.u == c.u_lo || q.u == c.u_hi;
            const bool on_v_side = q.v == c.v_lo || q.v == c.v_hi;
            EXPECT_TRUE(on_u_side || on_v_side) << q.u << ", " << q.v;
            EXPECT_TRUE(q.u >= c.u_lo && q.u <= c.u_hi && q.v >= c.v_lo && q.v <= c.v_hi);
        }
        const OutlineMeasures m = measure_outline(outline);
        EXPECT_EQ(m.loops, 1);
        EXPECT_EQ(m.chains, 0);
        const double w = c.u_hi - c.u_lo, h = c.v_hi - c.v_lo;
        EXPECT_NEAR(m.area, w * h, 1e-9);
        EXPECT_NEAR(m.perimeter, 2 * (w + h), 1e-9);
    }
}

TEST(SectionOutline, PlaneAxesAndTheNormalAreRightHanded) {
    for (std::int32_t axis : {SECTION_XY, SECTION_YZ, SECTION_ZX}) {
        const auto [u, v] = plane_axes(axis);
        // The axis indices 0, 1 and 2 sum to 3, so the third one is 3 - u - v; for ZX, u = 2 and v
        // = 0 give the normal 1, and (2 + 1) % 3 = 0 and (0 + 1) % 3 = 1 show that the order is
        // cyclic.
        const int normal = 3 - u - v;
        EXPECT_EQ((u + 1) % 3, v) << axis;
        EXPECT_EQ((v + 1) % 3, normal) << axis;
    }
}

TEST(SectionOutline, BoxWithHoleIsTwoLoopsAndTheHoleSubtracts) {
    // The plane z = 5 crosses the outer walls and the hole's walls midway, so it gives a 10 by 10
    // loop and a 4 by 4 loop.
    const auto outline = join(cut(box_with_hole(), 2, 5.0f), SECTION_XY);
    const OutlineMeasures m = measure_outline(outline);
    EXPECT_EQ(m.loops, 2);
    EXPECT_EQ(m.chains, 0);
    EXPECT_NEAR(m.area, 100.0 - 16.0, 1e-9);
    EXPECT_NEAR(m.perimeter, 40.0 + 16.0, 1e-9);
}

TEST(SectionOutline, AreaByNestingDepthNotByDirection) {
    struct Case {
        const char* name;
        std::vector<float> segments;
        int loops;
        double area, perimeter;
    };
    // This hole runs (4, 4), (4, 6), (6, 6), (6, 4), opposite to square's order, and it still
    // subtracts: 100 - 4 = 96 and 40 + 8 = 48.
    const std::vector<float> reversed_hole = flat({{4, 4, 4, 6}, {4, 6, 6, 6}, {6, 6, 6, 4}, {6, 4, 4, 4}});
    const Case cases[] = {
        {"island in a hole in a plate", concat(concat(square(0, 10), square(2, 8)), square(4, 6)), 3,
         100.0 - 36.0 + 4.0, 40.0 + 24.0 + 8.0},
        {"hole drawn the other way round", concat(square(0, 10), reversed_hole), 2, 96.0, 48.0},
        {"two plates side by side", concat(square(0, 1), square(5, 7)), 2, 1.0 + 4.0, 4.0 + 8.0},
        {"two plates touching at a corner", concat(square(0, 1), square(1, 2)), 2, 2.0, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OutlineMeasures m = measure_outline(join(c.segments, SECTION_XY));
        EXPECT_EQ(m.loops, c.loops);
        EXPECT_EQ(m.chains, 0);
        EXPECT_NEAR(m.area, c.area, 1e-9);
        EXPECT_NEAR(m.perimeter, c.perimeter, 1e-9);
    }
}

TEST(SectionOutline, OpenChainsEndAtLooseEndsAndBranches) {
    struct Case {
        const char* name;
        std::vector<float> segments;
        int loops, chains;
        std::vector<std::size_t> chain_points;  // points per chain, in order
    };
    // In the T, three segments meet at (1, 0), so each one ends there and becomes a two-point
    // chain; in the square with a tail, the corner (1, 1) is a branch too, yet the square still
    // closes.
    const Case cases[] = {
        {"a bent line", flat({{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 2, 1}}), 0, 1, {4}},
        {"a line given middle first", flat({{1, 0, 2, 0}, {0, 0, 1, 0}, {2, 0, 3, 0}}), 0, 1, {4}},
        {"a T", flat({{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 0, 1, 1}}), 0, 3, {2, 2, 2}},
        {"a square with a tail", concat(square(0, 1), flat({{1, 1, 2, 2}})), 1, 1, {2}},
        {"a loop beside a line", concat(square(5, 6), flat({{0, 0, 1, 0}})), 1, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outline = join(c.segments, SECTION_XY);
        const OutlineMeasures m = measure_outline(outline);
        EXPECT_EQ(m.loops, c.loops);
        EXPECT_EQ(m.chains, c.chains);
        std::vector<std::size_t> sizes;
        for (const Polyline& p : outline)
            if (!p.closed) sizes.push_back(p.points.size());
        EXPECT_EQ(sizes, c.chain_points);
        // Every segment is used once: the chains' and loops' sides add up to the segments.
        std::size_t sides = 0;
        // A loop of n points has n sides because it closes back to its first point; a chain of n
        // points has n - 1.
        for (const Polyline& p : outline) sides += p.closed ? p.points.size() : p.points.size() - 1;
        EXPECT_EQ(sides, c.segments.size() / 6);
    }
}

TEST(SectionOutline, EndsWithinTheToleranceAreOnePoint) {
    // A square whose corners are given twice, the second time 0.6 or 0.8 tolerance units off
    // in both coordinates (0.85 and 1.13 apart): the first closes, the second stays four chains.
    const double tol = 0.001;
    for (const auto& [off, loops, chains] : {std::tuple{0.0006, 1, 0}, std::tuple{0.0008, 0, 4}}) {
        SCOPED_TRACE(off);
        const double a = 1.0 + off, b = 2.0 + off;
        // Each segment starts at the last one's end shifted by off in both coordinates, and the
        // last one ends at (a, a), near the first start (1, 1), so every corner depends on the
        // tolerance.
        const auto s = flat({{1, 1, 2, 1}, {b, 1 + off, 2, 2}, {2 + off, b, 1, 2}, {1 + off, b, a, a}});
        const OutlineMeasures m = measure_outline(join(s, SECTION_XY, tol));
        EXPECT_EQ(m.loops, loops);
        EXPECT_EQ(m.chains, chains);
    }
}

TEST(SectionOutline, DuplicateAndZeroLengthSegmentsAreDropped) {
    // An edge in the plane comes from both its facets; a sliver facet gives a point.
    const auto s = concat(square(0, 2), flat({{2, 0, 0, 0}, {0, 2, 2, 2}, {1, 1, 1, 1}}));
    const auto outline = join(s, SECTION_XY);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_TRUE(outline[0].closed);
    EXPECT_EQ(outline[0].points.size(), 4u);
    EXPECT_NEAR(measure_outline(outline).area, 4.0, 1e-12);
}

TEST(SectionOutline, OrderAndDirectionOfTheSegmentsDoNotMatter) {
    const std::vector<float> s = cut(box_with_hole(), 2, 5.0f);
    // The segments are copied into six-float arrays so that they can be shuffled and flipped
    // whole.
    std::vector<std::array<float, 6>> segs(s.size() / 6);
    for (std::size_t k = 0; k < segs.size(); ++k) std::copy_n(s.begin() + std::ptrdiff_t(6 * k), 6, segs[k].begin());
    // With the fixed seed, every run shuffles and flips the segments in the same way.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(segs.begin(), segs.end(), rng);
        std::vector<float> shuffled;
        for (auto seg : segs) {
            // Rotating by three swaps the two end points, which reverses the segment.
            if (rng() & 1) std::rotate(seg.begin(), seg.begin() + 3, seg.end());
            shuffled.insert(shuffled.end(), seg.begin(), seg.end());
        }
        const OutlineMeasures m = measure_outline(join(shuffled, SECTION_XY));
        EXPECT_EQ(m.loops, 2);
        EXPECT_EQ(m.chains, 0);
        EXPECT_NEAR(m.area, 84.0, 1e-9);
        EXPECT_NEAR(m.perimeter, 56.0, 1e-9);
    }
}

TEST(SectionOutline, NoSegmentsAndNonFinitePointsGiveNothingOrChains) {
    // Empty input gives no polylines, even with a zero tolerance.
    EXPECT_TRUE(join({}, SECTION_XY).empty());
    EXPECT_TRUE(join({}, SECTION_XY, 0.0).empty());
    const float inf = INFINITY, nan = NAN;
    // Each of the three segments has an infinite or NaN coordinate, so none can join another; the
    // test expects three separate chains and no loop.
    const std::vector<float> s{0, 0, 0, inf, 0, 0, nan, 0, 0, 1, 1, 0, -inf, nan, 0, 2e38f, -2e38f, 0};
    const OutlineMeasures m = measure_outline(join(s, SECTION_XY));
    EXPECT_EQ(m.loops, 0);
    EXPECT_EQ(m.chains, 3);
}

}  // namespace
}  // namespace kelto
