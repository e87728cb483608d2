// The health analysis over meshes whose answers are known by construction, the exact crossing
// test over touching and crossing pairs, and the crossing search and edge counts against a
// plain count over every pair and every edge.
#include "scene/health.h"
#include "scene/health_crossings.h"

#include "scene/health_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>

namespace kelto {
namespace {

using namespace kelto::test;

// Analyses a fresh flattened copy, so facet indices in the report match the mesh's order.
HealthReport analyse(const Mesh& m) {
    const std::vector<float> f = store_facets(m);
    return analyse_health(f.data(), static_cast<std::int64_t>(m.size()));
}

struct Expected {
    std::int64_t facets, shells, open_edges, holes, non_manifold_edges, inconsistent_edges, flipped_facets,
        degenerate_facets, duplicate_facets, intersecting_pairs;
    bool closed;
};

Mesh box_less_a_facet() {
    Mesh m = unit_box();
    m.erase(m.begin() + 5);
    return m;
}

Mesh box_turned_facet() {
    Mesh m = unit_box();
    m[7] = turned(m[7]);
    return m;
}

Mesh box_with_degenerates() {
    Mesh m = unit_box();
    m.push_back({Corner{0, 0, 0}, Corner{0, 0, 0}, Corner{1, 1, 1}});       // two equal vertices
    m.push_back({Corner{0, 0, 0}, Corner{0.5f, 0, 0}, Corner{1, 0, 0}});    // distinct, zero area
    m.push_back({Corner{0, 0, 0}, Corner{std::numeric_limits<float>::quiet_NaN(), 0, 0}, Corner{1, 0, 1}});
    m.push_back({Corner{0, 0, 0}, Corner{std::numeric_limits<float>::infinity(), 0, 0}, Corner{1, 0, 1}});
    return m;
}

Mesh box_with_copy() {
    Mesh m = unit_box();
    // The same corners starting from another one, and facet 8 with its winding reversed. Both
    // count as duplicates, so duplicate matching ignores the starting corner and the winding.
    m.push_back({m[3][1], m[3][2], m[3][0]});  // facet 3 again, from another corner
    m.push_back(turned(m[8]));                 // facet 8 again, turned round
    return m;
}

// The unit box with one corner written as -0: still the same vertex as +0.
Mesh box_negative_zero() {
    Mesh m = unit_box();
    for (Facet& f : m)
        for (Corner& c : f)
            if (c == Corner{0, 0, 0}) c = Corner{-0.0f, 0, -0.0f};
    // Facet 0's first corner goes back to +0, so both signs of zero appear. The expected closed
    // box shows that they weld.
    m[0][0] = Corner{0, 0, 0};
    return m;
}

TEST(HealthTest, FixturesGiveTheirKnownAnswers) {
    const struct {
        std::string name;
        Mesh mesh;
        Expected want;
    } cases[] = {
        {"closed box", unit_box(), {12, 1, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"box less a facet", box_less_a_facet(), {11, 1, 3, 1, 0, 0, 0, 0, 0, 0, false}},
        {"facet turned round", box_turned_facet(), {12, 1, 0, 0, 0, 3, 1, 0, 0, 0, false}},
        {"two boxes sharing an edge", joined(unit_box(), box({1, 1, 0}, {2, 2, 1})), {24, 1, 0, 0, 1, 0, 0, 0, 0, 0, false}},
        {"degenerate facets", box_with_degenerates(), {16, 1, 0, 0, 0, 0, 0, 4, 0, 0, true}},
        {"copied facets", box_with_copy(), {14, 1, 0, 0, 0, 0, 0, 0, 2, 0, true}},
        {"two boxes apart", joined(unit_box(), box({3, 0, 0}, {4, 1, 1})), {24, 2, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"closed sphere", sphere({0, 0, 0}, 10, 24, 12), {24 * 2 * 11, 1, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"-0 welds with +0", box_negative_zero(), {12, 1, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"no facets", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true}},
        {"only degenerate facets", {{Corner{1, 1, 1}, Corner{1, 1, 1}, Corner{1, 1, 1}}, {Corner{0, 0, 0}, Corner{1, 1, 1}, Corner{2, 2, 2}}},
         {2, 0, 0, 0, 0, 0, 0, 2, 0, 0, true}},
        {"a lone facet", {{Corner{0, 0, 0}, Corner{1, 0, 0}, Corner{0, 1, 0}}}, {1, 1, 3, 1, 0, 0, 0, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HealthReport r = analyse(c.mesh);
        // Gathered into Expected and compared field by field, so a failure names the field that
        // differs.
        const Expected got{r.facets, r.shells, r.open_edges, r.holes, r.non_manifold_edges, r.inconsistent_edges,
                           r.flipped_facets, r.degenerate_facets, r.duplicate_facets, r.intersecting_pairs, r.closed()};
        EXPECT_EQ(got.facets, c.want.facets);
        EXPECT_EQ(got.shells, c.want.shells);
        EXPECT_EQ(got.open_edges, c.want.open_edges);
        EXPECT_EQ(got.holes, c.want.holes);
        EXPECT_EQ(got.non_manifold_edges, c.want.non_manifold_edges);
        EXPECT_EQ(got.inconsistent_edges, c.want.inconsistent_edges);
        EXPECT_EQ(got.flipped_facets, c.want.flipped_facets);
        EXPECT_EQ(got.degenerate_facets, c.want.degenerate_facets);
        EXPECT_EQ(got.duplicate_facets, c.want.duplicate_facets);
        EXPECT_EQ(got.intersecting_pairs, c.want.intersecting_pairs);
        EXPECT_EQ(got.closed, c.want.closed);
    }
}

TEST(HealthTest, ProblemsAreLocated) {
    {
        const HealthReport r = analyse(box_less_a_facet());
        ASSERT_EQ(r.hole_loops.size(), 1u);
        // The missing facet was the second of the y = 0 side: (0,0,0) (1,0,1) (0,0,1).
        EXPECT_EQ(r.hole_loops[0].count, 3);
        EXPECT_EQ(r.hole_loops[0].min, (HealthPoint{0, 0, 0}));
        EXPECT_EQ(r.hole_loops[0].max, (HealthPoint{1, 0, 1}));
        // Every open edge lies on y = 0, the side the facet was taken from.
        for (const HealthEdge& e : r.open) {
            EXPECT_EQ(e.a[1], 0.0f);
            EXPECT_EQ(e.b[1], 0.0f);
        }
    }
    {
        const HealthReport r = analyse(box_turned_facet());
        // Only facet 7, the one turned, is reported as flipped, as a single group.
        EXPECT_EQ(r.flipped, (std::vector<std::int64_t>{7}));
        ASSERT_EQ(r.flipped_groups.size(), 1u);
        const Facet turned_facet = box_turned_facet()[7];
        // Both ends of each inconsistent edge are corners of the turned facet.
        for (const HealthEdge& e : r.inconsistent) {
            EXPECT_NE(std::find(turned_facet.begin(), turned_facet.end(), e.a), turned_facet.end());
            EXPECT_NE(std::find(turned_facet.begin(), turned_facet.end(), e.b), turned_facet.end());
        }
    }
    {
        const HealthReport r = analyse(box_with_degenerates());
        EXPECT_EQ(r.degenerate, (std::vector<std::int64_t>{12, 13, 14, 15}));
        const HealthReport d = analyse(box_with_copy());
        // The appended copies (12 and 13) are reported, not the originals 3 and 8.
        EXPECT_EQ(d.duplicate, (std::vector<std::int64_t>{12, 13}));
    }
    {
        const HealthReport r = analyse(joined(unit_box(), box({1, 1, 0}, {2, 2, 1})));
        ASSERT_EQ(r.non_manifold.size(), 1u);
        const HealthEdge& e = r.non_manifold[0];
        // min and max make the check independent of the edge's stored direction.
        EXPECT_EQ(std::min(e.a, e.b), (HealthPoint{1, 1, 0}));
        EXPECT_EQ(std::max(e.a, e.b), (HealthPoint{1, 1, 1}));
    }
}

// Two triangles each, as x, y, z of three corners.
using Tri = std::array<float, 9>;

// Only interiors that meet count. Touching at a corner, along an edge, or side by side in one
// plane does not.
TEST(HealthTest, CrossingMeansInteriorsMeet) {
    const struct {
        const char* name;
        Tri a, b;
        bool cross;
    } cases[] = {
        {"chain links", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0.5f, 0.5f, -1, 0.5f, 0.5f, 1, 3, 0.5f, 0}, true},
        {"apart", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 1, 2, 0, 1, 0, 2, 1}, false},
        {"a corner on the face", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0.5f, 0.5f, 0, 0.5f, 0.5f, 1, 1, 0.5f, 1}, false},
        {"an edge lying in the face", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0.2f, 0.2f, 0, 0.6f, 0.2f, 0, 0.2f, 0.2f, 1}, false},
        {"edges touching across", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {1, -1, -1, 1, -1, 1, 1, 0, 0}, false},
        {"coplanar, overlapping", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0.5f, 0.5f, 0, 3, 0.5f, 0, 0.5f, 3, 0}, true},
        {"coplanar, side by side", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {2, 0, 0, 0, 2, 0, 2, 2, 0}, false},
        {"coplanar, corner to corner", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {2, 0, 0, 4, 0, 0, 2, 2, 0}, false},
        {"piercing the face", {0, 0, 0, 2, 0, 0, 0, 2, 0}, {0.5f, 0.5f, -1, 0.6f, 0.5f, 1, 0.5f, 0.6f, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test must give the same answer with its arguments swapped.
        EXPECT_EQ(facet_interiors_cross(c.a, c.b), c.cross);
        EXPECT_EQ(facet_interiors_cross(c.b, c.a), c.cross);
        // Swapping corners 1 and 2 reverses b's winding. The answer must not depend on
        // orientation.
        const Tri b_turned{c.b[0], c.b[1], c.b[2], c.b[6], c.b[7], c.b[8], c.b[3], c.b[4], c.b[5]};
        EXPECT_EQ(facet_interiors_cross(c.a, b_turned), c.cross);
    }
}

// Every crossing pair by trying all pairs, for meshes small enough.
std::vector<std::array<std::int64_t, 2>> crossings_by_every_pair(const Mesh& m) {
    std::vector<std::array<std::int64_t, 2>> out;
    const auto tri = [&](const Facet& f) {
        return Tri{f[0][0], f[0][1], f[0][2], f[1][0], f[1][1], f[1][2], f[2][0], f[2][1], f[2][2]};
    };
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = i + 1; j < m.size(); ++j) {
            bool shared = false;
            for (const Corner& p : m[i])
                for (const Corner& q : m[j]) shared = shared || p == q;
            // Pairs that share any exact corner are skipped, so neighbouring facets are not
            // compared. The search under test must leave them out the same way to match.
            if (!shared && facet_interiors_cross(tri(m[i]), tri(m[j])))
                out.push_back({static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)});
        }
    return out;
}

TEST(HealthTest, CrossingSearchFindsEveryPairAnyPairTestFinds) {
    const Mesh boxes = joined(box({0, 0, 0}, {2, 2, 2}), box({1, 0.5f, 0.5f}, {3, 2.5f, 2.5f}));
    const Mesh spheres = joined(sphere({0, 0, 0}, 10, 40, 20), sphere({7, 3, 1}, 8, 36, 18));
    for (const Mesh* m : {&boxes, &spheres}) {
        const HealthReport r = analyse(*m);
        const auto want = crossings_by_every_pair(*m);
        EXPECT_GT(want.size(), 0u);
        // Exact vector equality: the search must list the pairs in this i < j nested order.
        EXPECT_EQ(r.intersecting, want);
        EXPECT_EQ(r.intersecting_pairs, static_cast<std::int64_t>(want.size()));
        // The meshes cross yet stay two separate shells, and each is closed.
        EXPECT_EQ(r.shells, 2);
        EXPECT_TRUE(r.closed());
    }
}

// Edge counts a second way: every edge in a map from its two vertices to the facets running it.
TEST(HealthTest, EdgeCountsAgreeWithAPlainCountOnABrokenSphere) {
    Mesh m = sphere({0, 0, 0}, 5, 30, 15);
    // A fixed seed keeps the broken sphere the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) m.erase(m.begin() + static_cast<long>(random() % m.size()));
    for (int i = 0; i < 25; ++i) {
        const std::size_t k = random() % m.size();
        // The same facet may be drawn twice and turned back, so the count of flipped facets is not
        // fixed at 25.
        m[k] = turned(m[k]);
    }
    // The index is drawn from the current size, which grows with each copy pushed.
    for (int i = 0; i < 10; ++i) m.push_back(m[random() % m.size()]);  // copies: excluded from edges
    const Mesh base = m;
    const HealthReport r = analyse(m);

    // Drop the copies the way the analysis defines them, then count.
    std::map<std::array<Corner, 3>, int> seen;
    std::map<std::array<Corner, 2>, std::vector<int>> edges;  // sorted ends -> +1 / -1 per facet direction
    std::int64_t copies = 0;
    for (const Facet& f : base) {
        std::array<Corner, 3> key = f;
        std::sort(key.begin(), key.end());
        // The sorted corner triple ignores the starting corner and the winding. Only the first
        // facet of each triple adds edges; later ones are counted as copies.
        if (seen[key]++) {
            ++copies;
            continue;
        }
        for (int s = 0; s < 3; ++s) {
            const Corner& a = f[static_cast<std::size_t>(s)];
            const Corner& b = f[static_cast<std::size_t>((s + 1) % 3)];
            // +1 when the facet runs the edge from the smaller end to the larger, -1 otherwise.
            edges[{std::min(a, b), std::max(a, b)}].push_back(a < b ? 1 : -1);
        }
    }
    std::int64_t open = 0, non_manifold = 0, inconsistent = 0;
    for (const auto& [ends, runs] : edges) {
        // One facet makes an open edge and more than two make a non-manifold edge. Two facets
        // running the same way, as in {1, 1}, make an inconsistent edge, while {1, -1} is
        // consistent.
        if (runs.size() == 1) ++open;
        if (runs.size() > 2) ++non_manifold;
        if (runs.size() == 2 && runs[0] == runs[1]) ++inconsistent;
    }
    EXPECT_EQ(r.duplicate_facets, copies);
    EXPECT_EQ(r.open_edges, open);
    EXPECT_EQ(r.non_manifold_edges, non_manifold);
    EXPECT_EQ(r.inconsistent_edges, inconsistent);
    std::int64_t hole_points = 0;
    // The points of all hole loops must add up to the flat list of hole points.
    for (const HealthHole& h : r.hole_loops) hole_points += h.count;
    EXPECT_EQ(hole_points, static_cast<std::int64_t>(r.hole_points.size()));
}

TEST(HealthTest, CancelStopsEarly) {
    const std::vector<float> f = store_facets(sphere({0, 0, 0}, 1, 60, 30));
    // Cancelled before the analysis starts, so it should stop well short of full progress.
    std::atomic<bool> cancel{true};
    std::atomic<int> done{0};
    const HealthReport r = analyse_health(f.data(), static_cast<std::int64_t>(f.size() / 18), &cancel, &done);
    EXPECT_LT(done.load(), 1000);
    cancel = false;
    const HealthReport whole = analyse_health(f.data(), static_cast<std::int64_t>(f.size() / 18), &cancel, &done);
    // A run that is not cancelled reaches 1000 in done, and the sphere comes out closed.
    EXPECT_EQ(done.load(), 1000);
    EXPECT_TRUE(whole.closed());
    (void)r;
}

}  // namespace
}  // namespace kelto
