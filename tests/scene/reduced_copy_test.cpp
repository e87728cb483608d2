// The reduced copy a drag draws: the facet limit holds, every facet stays with its file and
// keeps its own normal and draft colours, repeats are dropped while the other side of a wall
// is kept, a source that fits comes back unchanged, and empty, collapsed and broken inputs
// give a valid (possibly empty) copy.
#include "scene/reduced_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kelto {
namespace {

// A source built in memory: files of facets with their normals, and draft colours computed
// from each facet's normal, so a copied colour shows which facet it came from.
struct Source {
    std::vector<float> facets;
    std::vector<std::int32_t> counts;
    std::vector<float> colours, colours_inv;

    static std::array<float, 3> colour_of(const float* n) { return {n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f}; }
    static std::array<float, 3> colour_inv_of(const float* n) { return {n[2], n[0], n[1]}; }

    void begin_file() { counts.push_back(0); }
    void facet(const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c) {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n) x = len > 0.0f ? x / len : 0.0f;
        for (const auto& p : {a, b, c}) {
            facets.insert(facets.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
            const auto col = colour_of(n);
            const auto inv = colour_inv_of(n);
            colours.insert(colours.end(), col.begin(), col.end());
            colours_inv.insert(colours_inv.end(), inv.begin(), inv.end());
        }
        ++counts.back();
    }
    // A UV sphere with outward winding.
    void sphere(std::array<float, 3> centre, float r, int rings, int segments, bool reversed = false) {
        auto point = [&](int i, int j) {
            const double t = std::numbers::pi * i / rings, p = 2 * std::numbers::pi * j / segments;
            return std::array<float, 3>{centre[0] + float(r * std::sin(t) * std::cos(p)),
                                        centre[1] + float(r * std::sin(t) * std::sin(p)), centre[2] + float(r * std::cos(t))};
        };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const auto a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
                if (i != rings - 1) reversed ? facet(a, c, b) : facet(a, b, c);
                if (i != 0) reversed ? facet(a, d, c) : facet(a, c, d);
            }
    }
    ReduceSource view(bool with_colours = true) const {
        return {facets, counts, with_colours ? std::span<const float>(colours) : std::span<const float>(),
                with_colours ? std::span<const float>(colours_inv) : std::span<const float>()};
    }
};

std::int64_t total_of(const ReducedCopy& c) {
    std::int64_t t = 0;
    for (std::int32_t n : c.facet_counts) t += n;
    return t;
}

// Shapes every copy has: per-file counts adding up, 18 and 9 floats a facet.
void expect_well_formed(const ReducedCopy& c, std::size_t files, bool colours) {
    ASSERT_EQ(c.facet_counts.size(), files);
    EXPECT_EQ(total_of(c), c.total_facets);
    EXPECT_EQ(c.facets.size(), std::size_t(c.total_facets) * 18);
    EXPECT_EQ(c.draft_colours.size(), colours ? std::size_t(c.total_facets) * 9 : 0u);
    EXPECT_EQ(c.draft_colours_inv.size(), colours ? std::size_t(c.total_facets) * 9 : 0u);
    for (float x : c.facets) ASSERT_TRUE(std::isfinite(x));
}

TEST(ReducedCopy, StaysWithinTheLimitAndKeepsEachFacetsFileNormalAndColours) {
    // Two touching unit spheres of 19,600 facets each, at x = 0 and x = 3.
    Source s;
    s.begin_file();
    s.sphere({0, 0, 0}, 1.0f, 100, 100);
    s.begin_file();
    s.sphere({3, 0, 0}, 1.0f, 100, 100);
    for (std::int64_t limit : {50, 500, 5000, 20000}) {
        SCOPED_TRACE(limit);
        const std::optional<ReducedCopy> c = reduce_by_clustering(s.view(), limit);
        ASSERT_TRUE(c);
        expect_well_formed(*c, 2, true);
        EXPECT_LE(c->total_facets, limit);
        EXPECT_GT(c->total_facets, limit / 20);  // reduced, not wiped out
        for (std::int64_t f = 0; f < c->total_facets; ++f) {
            const bool second = f >= c->facet_counts[0];
            for (int v = 0; v < 3; ++v) {
                const float* vertex = c->facets.data() + f * 18 + v * 6;
                // A vertex is a mean of its own file's vertices: inside that file's sphere's box.
                const float cx = second ? 3.0f : 0.0f;
                EXPECT_LE(std::fabs(vertex[0] - cx), 1.0f);
                EXPECT_LE(std::fabs(vertex[1]), 1.0f);
                EXPECT_LE(std::fabs(vertex[2]), 1.0f);
                const auto colour = Source::colour_of(vertex + 3);
                const auto inv = Source::colour_inv_of(vertex + 3);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(c->draft_colours[std::size_t(f * 9 + v * 3 + k)], colour[std::size_t(k)]);
                    EXPECT_EQ(c->draft_colours_inv[std::size_t(f * 9 + v * 3 + k)], inv[std::size_t(k)]);
                }
            }
        }
    }
}

// A flat grid of facets facing +z: snapped to cell centres, the kept facets still wind
// counter-clockwise seen from +z, so back-face culling treats them as the source.
TEST(ReducedCopy, KeepsTheWinding) {
    Source s;
    s.begin_file();
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const float x = float(i), y = float(j);
            s.facet({x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0});
            s.facet({x, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0});
        }
    const std::optional<ReducedCopy> c = reduce_by_clustering(s.view(false), 1000);
    ASSERT_TRUE(c);
    expect_well_formed(*c, 1, false);
    ASSERT_GT(c->total_facets, 0);
    for (std::int64_t f = 0; f < c->total_facets; ++f) {
        const float* p = c->facets.data() + f * 18;
        const float cross = (p[6] - p[0]) * (p[13] - p[1]) - (p[7] - p[1]) * (p[12] - p[0]);
        EXPECT_GT(cross, 0.0f) << f;
        EXPECT_EQ(p[5], 1.0f);
    }
}

// Facets that land on the cells of an earlier one are dropped; the same surface wound the
// other way (the far side of a thin wall) is kept.
TEST(ReducedCopy, DropsRepeatsAndKeepsTheOtherSide) {
    Source once, twice, both_sides;
    for (Source* s : {&once, &twice, &both_sides}) {
        s->begin_file();
        s->sphere({0, 0, 0}, 1.0f, 60, 60);
    }
    twice.sphere({0, 0, 0}, 1.0f, 60, 60);
    both_sides.sphere({0, 0, 0}, 1.0f, 60, 60, /*reversed=*/true);
    const std::int64_t limit = 1500;
    const auto a = reduce_by_clustering(once.view(), limit);
    const auto b = reduce_by_clustering(twice.view(), limit);
    const auto c = reduce_by_clustering(both_sides.view(), limit);
    ASSERT_TRUE(a && b && c);
    ASSERT_LT(a->total_facets, once.counts[0]);
    EXPECT_EQ(a->facets, b->facets);
    EXPECT_EQ(a->facet_counts, b->facet_counts);
    EXPECT_EQ(c->total_facets, 2 * a->total_facets);
}

TEST(ReducedCopy, SourceThatFitsComesBackUnchanged) {
    Source s;
    s.begin_file();
    s.sphere({0, 0, 0}, 1.0f, 10, 10);
    s.begin_file();
    s.begin_file();
    s.sphere({5, 0, 0}, 2.0f, 6, 8);
    const std::int64_t total = s.counts[0] + s.counts[2];
    const auto c = reduce_by_clustering(s.view(), total);
    ASSERT_TRUE(c);
    expect_well_formed(*c, 3, true);
    EXPECT_EQ(c->facet_counts, s.counts);
    EXPECT_TRUE(std::equal(c->facets.begin(), c->facets.end(), s.facets.begin(), s.facets.end()));
    EXPECT_TRUE(std::equal(c->draft_colours.begin(), c->draft_colours.end(), s.colours.begin(), s.colours.end()));
    EXPECT_TRUE(std::equal(c->draft_colours_inv.begin(), c->draft_colours_inv.end(), s.colours_inv.begin(),
                           s.colours_inv.end()));
}

// Empty, collapsed and broken sources: the copy keeps the file list, holds no more than the
// limit and only finite coordinates.
TEST(ReducedCopy, EmptyCollapsedAndBrokenSources) {
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        std::function<void(Source&)> build;
        std::int64_t limit;
        std::int64_t expected_total;  // -1: anything within the limit
    };
    const Case cases[] = {
        {"no files", [](Source&) {}, 10, 0},
        {"files without facets", [](Source& s) { s.begin_file(); s.begin_file(); }, 10, 0},
        {"limit zero", [](Source& s) { s.begin_file(); s.sphere({0, 0, 0}, 1, 8, 8); }, 0, 0},
        {"every vertex at one point",
         [](Source& s) {
             s.begin_file();
             for (int i = 0; i < 50; ++i) s.facet({1, 2, 3}, {1, 2, 3}, {1, 2, 3});
         },
         10, 0},
        {"flat in one axis",
         [](Source& s) {
             s.begin_file();
             for (int i = 0; i < 40; ++i) s.facet({float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, 0});
         },
         10, -1},
        {"coordinates that are not numbers or infinite",
         [&](Source& s) {
             s.begin_file();
             s.sphere({0, 0, 0}, 1, 20, 20);
             s.facet({nan, 0, 0}, {1, 0, 0}, {0, 1, 0});
             s.facet({0, 0, 0}, {inf, 0, 0}, {0, 1, 0});
             s.begin_file();
             for (int i = 0; i < 30; ++i) s.facet({nan, nan, nan}, {inf, 0, 0}, {0, -inf, 0});
         },
         100, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Source s;
        k.build(s);
        const auto c = reduce_by_clustering(s.view(), k.limit);
        ASSERT_TRUE(c);
        expect_well_formed(*c, s.counts.size(), true);
        EXPECT_LE(c->total_facets, k.limit);
        if (k.expected_total >= 0) {
            EXPECT_EQ(c->total_facets, k.expected_total);
        }
    }
}

TEST(ReducedCopy, StopsWhenAsked) {
    Source s;
    s.begin_file();
    s.sphere({0, 0, 0}, 1.0f, 50, 50);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(reduce_by_clustering(s.view(), 100, stop.get_token()));
}

}  // namespace
}  // namespace kelto
