// Cutting facet runs by an axis-aligned plane, without a store.
#include "scene/section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace kelto {
namespace {

using Facets = std::vector<float>;

// Appends three vertices of six floats each, the position followed by three zeros.
void add_facet(Facets& f, const Vec3& a, const Vec3& b, const Vec3& c) {
    for (const Vec3* v : {&a, &b, &c}) f.insert(f.end(), {v->x, v->y, v->z, 0.0f, 0.0f, 0.0f});
}

// An axis-aligned box, each face two triangles sharing the face's diagonal from corner 0.
Facets box(const Vec3& lo, const Vec3& hi) {
    Facets f;
    // Bit 0 of the corner index picks x, bit 1 picks y, bit 2 picks z. For example, corner 5
    // (binary 101) is (hi.x, lo.y, hi.z).
    auto corner = [&](int i) { return Vec3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}; };
    // The rows are the low-z, high-z, low-y, high-y, low-x and high-x faces, each with its four
    // corners in order around it. This gives 12 facets in all.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : faces) {
        add_facet(f, corner(q[0]), corner(q[1]), corner(q[2]));
        add_facet(f, corner(q[0]), corner(q[2]), corner(q[3]));
    }
    return f;
}

std::int32_t cut(const Facets& f, int axis, float p, float eps, std::vector<float>& out) {
    // The facet count is the float count divided by FLOATS_PER_FACET. The returned value is the
    // number of segments written to out.
    return section_cut(f.data(), std::int64_t(f.size() / FLOATS_PER_FACET), axis, p, eps, out);
}

double summed_length(const std::vector<float>& s) {
    double l = 0.0;
    // Each segment is six floats, two endpoints; a trailing group shorter than six is ignored.
    for (std::size_t k = 0; k + 6 <= s.size(); k += 6)
        l += std::hypot(double(s[k + 3]) - s[k], double(s[k + 4]) - s[k + 1], double(s[k + 5]) - s[k + 2]);
    return l;
}

const Facets CUBE = box({0, 0, 0}, {10, 10, 10});
// The tolerance is the cube's edge length 10 scaled by 1e-5.
constexpr float CUBE_EPS = 10.0f * 1e-5f;

TEST(SectionCut, CubeAtMidHeightGivesOneSegmentPerSideFacet) {
    std::vector<float> s;
    // Each of the four side faces has two facets crossing z = 5, so there are 8 segments, 48
    // floats, and the two halves of each side sum to 10, so the total length is 40.
    ASSERT_EQ(cut(CUBE, 2, 5.0f, CUBE_EPS, s), 8);
    ASSERT_EQ(s.size(), 48u);
    for (std::size_t k = 2; k < s.size(); k += 3) EXPECT_EQ(s[k], 5.0f) << "edge points lie on the plane";
    EXPECT_DOUBLE_EQ(summed_length(s), 40.0);

    const auto r = section_rect(s, 8, SECTION_XY);
    const std::array<float, 18> want{0, 0, 5, 10, 0, 5, 10, 10, 5, 0, 0, 5, 10, 10, 5, 0, 10, 5};
    EXPECT_EQ(r, want);
}

TEST(SectionCut, CubeAtItsTopFaceGivesOnlyTheTopEdges) {
    std::vector<float> s;
    ASSERT_EQ(cut(CUBE, 2, 10.0f, CUBE_EPS, s), 4);
    EXPECT_DOUBLE_EQ(summed_length(s), 40.0);
    // Within epsilon counts as on the plane; the vertices keep their own coordinates.
    ASSERT_EQ(cut(CUBE, 2, 10.0f + 0.5f * CUBE_EPS, CUBE_EPS, s), 4);
    EXPECT_EQ(s[2], 10.0f);
    EXPECT_EQ(cut(CUBE, 2, 10.0f + 2.0f * CUBE_EPS, CUBE_EPS, s), 0) << "beyond the model";
    // The bottom face lies in the plane here, but no facet lies below it to give its edges.
    EXPECT_EQ(cut(CUBE, 2, 0.0f, CUBE_EPS, s), 0) << "the cut just below the bottom face";
    // A cut with no segments also empties the output, and a rectangle from zero segments is all
    // zeros.
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(section_rect(s, 0, SECTION_XY), (std::array<float, 18>{}));
}

// The plane is z = 0 with eps 1e-4. In the first case, A(0,0,0) is on the plane, B(4,0,2) is above
// and C(0,4,-2) is below. BC crosses at t = 0.5, giving P_BC = (2,2,0), so the segment is (P_BC,
// A).
TEST(SectionCut, EmissionTableOnSingleFacets) {
    const Vec3 A{0, 0, 0}, B{4, 0, 2}, C{0, 4, -2};
    const struct {
        Vec3 a, b, c;
        float p;
        std::vector<float> want;
        const char* what;
    } cases[] = {
        // A vertex on the plane counts as above it; the crossed edges are taken AB, BC, CA.
        {A, B, C, 0.0f, {2, 2, 0, 0, 0, 0}, "A on, B above, C below: (P_BC, A)"},
        {C, A, B, 0.0f, {0, 0, 0, 2, 2, 0}, "A below, B on, C above: (B, P_CA)"},
        {B, C, A, 0.0f, {2, 2, 0, 0, 0, 0}, "A above, B below, C on: (P_AB, C)"},
        {A, {4, 0, 2}, {0, 4, 2}, 0.0f, {}, "a vertex on the plane, the others above"},
        {A, {4, 0, -2}, {0, 4, -2}, 0.0f, {}, "a vertex on the plane, the others below: a touch"},
        {{0, 0, -1}, {4, 0, 1}, {0, 4, 1}, 0.0f, {2, 0, 0, 0, 2, 0}, "AB and CA crossed: (P_AB, P_CA)"},
        {{0, 0, 1}, {4, 0, -1}, {0, 4, 1}, 0.0f, {2, 0, 0, 2, 2, 0}, "AB and BC crossed: (P_AB, P_BC)"},
        {{0, 0, 1}, {4, 0, 1}, {0, 4, -1}, 0.0f, {2, 2, 0, 0, 2, 0}, "BC and CA crossed: (P_BC, P_CA)"},
        {{0, 0, 0}, {4, 0, 0}, {0, 4, -3}, 0.0f, {4, 0, 0, 0, 0, 0}, "A and B on, C below: (B, A)"},
        {{0, 0, 0}, {4, 0, 0}, {0, 4, 3}, 0.0f, {}, "A and B on, C above: the facet below gives the edge"},
        {{0, 4, -3}, {0, 0, 0}, {4, 0, 0}, 0.0f, {0, 0, 0, 4, 0, 0}, "B and C on, A below: (B, C)"},
        {{0, 0, 0}, {0, 4, -3}, {4, 0, 0}, 0.0f, {0, 0, 0, 4, 0, 0}, "A and C on, B below: (A, C)"},
        {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, 0.0f, {}, "in the plane"},
        {{0, 0, NAN}, {4, 0, -1}, {0, 4, 1}, 0.0f, {}, "a vertex without a place"},
    };
    for (const auto& c : cases) {
        Facets f;
        add_facet(f, c.a, c.b, c.c);
        std::vector<float> s;
        // A facet gives at most one segment, so the count is 1 exactly when a segment is expected.
        EXPECT_EQ(cut(f, 2, c.p, 1e-4f, s), c.want.empty() ? 0 : 1) << c.what;
        EXPECT_EQ(s, c.want) << c.what;
    }
}

TEST(SectionCut, EdgeInThePlaneIsEmittedOnceByTheFacetBelow) {
    // Two facets folded along the x axis, one above and one below z = 0.
    Facets f;
    add_facet(f, {0, 0, 0}, {5, 0, 0}, {0, 3, 3});
    // Only this facet has its third corner below. Its corners are A = (5,0,0) and B = (0,0,0), and
    // the (B, A) rule gives (0,0,0) to (5,0,0).
    add_facet(f, {5, 0, 0}, {0, 0, 0}, {0, 3, -3});
    std::vector<float> s;
    EXPECT_EQ(cut(f, 2, 0.0f, 1e-4f, s), 1);
    EXPECT_EQ(s, (std::vector<float>{0, 0, 0, 5, 0, 0}));
}

// A closed prism of `sides` around the z axis, radius 10, in three storeys (z = 0, 10, 20, 30),
// each side of a storey two facets; the caps are fans from the axis.
Facets storeyed_prism(int sides) {
    Facets f;
    auto ring = [&](int i, float z) {
        // Corner i sits at angle 2πi/sides, and i = sides comes back to corner 0, which closes the
        // ring.
        const double a = 2.0 * 3.14159265358979 * i / sides;
        return Vec3{float(10.0 * std::cos(a)), float(10.0 * std::sin(a)), z};
    };
    for (int i = 0; i < sides; ++i) {
        for (float z : {0.0f, 10.0f, 20.0f}) {
            add_facet(f, ring(i, z), ring(i + 1, z), ring(i + 1, z + 10.0f));
            add_facet(f, ring(i, z), ring(i + 1, z + 10.0f), ring(i, z + 10.0f));
        }
        // The bottom fan takes i + 1 before i, the reverse of the top fan, so the two caps are
        // wound in opposite directions.
        add_facet(f, {0, 0, 0}, ring(i + 1, 0.0f), ring(i, 0.0f));
        add_facet(f, {0, 0, 30}, ring(i, 30.0f), ring(i + 1, 30.0f));
    }
    return f;
}

TEST(SectionCut, PlaneThroughARingOfVerticesGivesTheOutlineOnce) {
    const int sides = 24;
    const Facets f = storeyed_prism(sides);
    // Each side of the inscribed polygon is 2 * 10 * sin(π/sides) long. For 24 sides the perimeter
    // is about 62.65.
    const double perimeter = 2.0 * sides * 10.0 * std::sin(3.14159265358979 / sides);
    // The tolerance is the prism's height of 30 scaled by 1e-5.
    const float eps = 30.0f * 1e-5f;
    std::vector<float> s;
    // On the ring between two storeys, just off it, and inside a storey: the same polygon.
    for (float p : {10.0f, 20.0f, 10.0f + 0.5f * eps, 20.0f - 0.5f * eps, 20.001f, 15.0f}) {
        const std::int32_t n = cut(f, 2, p, eps, s);
        EXPECT_NEAR(summed_length(s), perimeter, 1e-3) << "at " << p;
        // Inside a storey each side can be crossed by both of its facets, so there are up to 2 *
        // sides segments.
        EXPECT_LE(n, 2 * sides) << "at " << p;
    }
    // Exactly on the ring, only the facet below each ring edge gives it, so there is one segment
    // per side.
    EXPECT_EQ(cut(f, 2, 10.0f, eps, s), sides) << "the ring's edges, each from the facet below it";
    EXPECT_NEAR(summed_length(s), perimeter, 1e-4);
    // The top cap's rim is the outline there; below the bottom cap there is nothing.
    EXPECT_NEAR((cut(f, 2, 30.0f, eps, s), summed_length(s)), perimeter, 1e-4);
    EXPECT_EQ(cut(f, 2, 0.0f, eps, s), 0);
    // Across the axis: the plane x = 0 runs through the caps' centres and two ring columns.
    for (float p : {0.0f, 0.1f}) {
        cut(f, 0, p, 20.0f * 1e-5f, s);
        // The polygon's width at x = p, on its side from (0, 10) to the corner 15 degrees on.
        const double a = 2.0 * 3.14159265358979 / sides;
        // Along the side from (0,10), y drops by 10 - 10·cos a over a run of 10·sin a in x, so the
        // half-width at x = p is 10 + (10·cos a - 10)·p/(10·sin a). At p = 0 the width is 20.
        const double width = 2.0 * (10.0 + (10.0 * std::cos(a) - 10.0) * (p / (10.0 * std::sin(a))));
        EXPECT_NEAR(summed_length(s), 2.0 * (30.0 + width), 1e-3) << "at x = " << p;
    }
}

TEST(SectionCut, FlatPartsWithZeroToleranceAreEmptyAtTheirOwnHeight) {
    Facets f;
    add_facet(f, {0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    add_facet(f, {1, 0, 2}, {1, 1, 2}, {0, 1, 2});
    std::vector<float> s;
    EXPECT_EQ(cut(f, 2, 2.0f, 0.0f, s), 0);
    // With zero tolerance, the plane at 2 has every corner on it, and one float higher every
    // corner is below it. Neither crosses an edge.
    EXPECT_EQ(cut(f, 2, std::nextafter(2.0f, 3.0f), 0.0f, s), 0);
}

TEST(SectionCut, BoxSectionIsARectangleOfKnownPerimeterOnEveryAxis) {
    // The fixed seed makes the 50 random boxes the same on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f), frac(0.05f, 0.95f);
    for (int trial = 0; trial < 50; ++trial) {
        Vec3 lo, hi;
        for (int k = 0; k < 3; ++k) {
            const float a = coord(rng), b = coord(rng);
            lo[k] = std::min(a, b);
            // The +1 keeps each box at least 1 long on every axis.
            hi[k] = std::max(a, b) + 1.0f;
        }
        const Facets f = box(lo, hi);
        for (int c = 0; c < 3; ++c) {
            // Cutting across axis c selects the view: c = 2 is XY, c = 0 is YZ, c = 1 is ZX.
            const std::int32_t axis = c == 2 ? SECTION_XY : (c == 0 ? SECTION_YZ : SECTION_ZX);
            // Kept 5% to 95% into the box, so the plane never lands on a face.
            const float p = lo[c] + frac(rng) * (hi[c] - lo[c]);
            std::vector<float> s;
            ASSERT_EQ(cut(f, c, p, (hi[c] - lo[c]) * 1e-5f, s), 8);
            // u and v are the two axes in the plane. For c = 0 they are y and z.
            const int u = (c + 1) % 3, v = (c + 2) % 3;
            const double perimeter = 2.0 * (double(hi[u]) - lo[u] + double(hi[v]) - lo[v]);
            EXPECT_NEAR(summed_length(s), perimeter, perimeter * 1e-6);
            const auto r = section_rect(s, 8, axis);
            // This is the bounding box of the rectangle's six points. In-plane extents must match
            // the box; on the cut axis both ends must equal p exactly.
            float mn[3] = {r[0], r[1], r[2]}, mx[3] = {r[0], r[1], r[2]};
            for (int i = 3; i < 18; i += 3)
                for (int k = 0; k < 3; ++k) {
                    mn[k] = std::min(mn[k], r[std::size_t(i + k)]);
                    mx[k] = std::max(mx[k], r[std::size_t(i + k)]);
                }
            for (int k : {u, v}) {
                EXPECT_NEAR(mn[k], lo[k], 1e-4f);
                EXPECT_NEAR(mx[k], hi[k], 1e-4f);
            }
            EXPECT_EQ(mn[c], p);
            EXPECT_EQ(mx[c], p);
        }
    }
}

TEST(SectionCut, SegmentStorageKeepsItsCapacityBetweenRuns) {
    std::vector<float> s;
    cut(CUBE, 2, 5.0f, CUBE_EPS, s);
    const float* storage = s.data();
    const std::size_t capacity = s.capacity();
    // The first cut leaves room for at least one segment per facet of the 12, 72 floats.
    EXPECT_GE(capacity, 12u * 6u);
    // None of these cuts reallocates, even the empty one at 20, so the data pointer and capacity
    // stay the same.
    for (float p : {1.0f, 20.0f, 9.0f}) cut(CUBE, 2, p, CUBE_EPS, s);
    EXPECT_EQ(s.data(), storage);
    EXPECT_EQ(s.capacity(), capacity);
}

}  // namespace
}  // namespace kelto
