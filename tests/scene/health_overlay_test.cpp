// What the health check shows, over broken boxes whose problems are known by construction: the
// overlay's lines and tinted facets (colours, places, left-out and stale cases), the problem
// list's rows, the side and box the view turns to for a problem, and a facet's tooltip names.
#include "scene/health_overlay.h"

#include "platform/recording_ui.h"
#include "scene/health_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace kelto {
namespace {

using namespace kelto::test;

// A store holding each mesh as a file, as add_file leaves the fields the overlay reads.
struct Scene {
    // The recording UI is declared before the store so that it already exists when the store below
    // is built from it.
    RecordingUi ui;
    std::unique_ptr<ModelStore> store = std::make_unique<ModelStore>(ui);
    // Holds one report per mesh, pushed in the constructor's order, so reports[i] describes store
    // file i.
    HealthResults results;

    explicit Scene(const std::vector<Mesh>& files) {
        ModelStore& s = *store;
        for (const Mesh& m : files) {
            // Each mesh takes the next free file slot. The slot index is read before file_count is
            // bumped at the end of the loop.
            const std::size_t i = static_cast<std::size_t>(s.file_count);
            // The bounds start at opposite extremes, so the first finite corner sets both. A mesh
            // with no finite corner keeps lo above hi.
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (float x : store_facets(m)) s.facets.push_back(x);
            for (const auto& f : m)
                for (const Corner& c : f) {
                    // A NaN or infinite coordinate makes the sum non-finite, so such corners stay
                    // out of the file's bounds. Their facets still go into the store and the
                    // report.
                    if (!std::isfinite(c[0] + c[1] + c[2])) continue;
                    lo = {std::min(lo.x, c[0]), std::min(lo.y, c[1]), std::min(lo.z, c[2])};
                    hi = {std::max(hi.x, c[0]), std::max(hi.y, c[1]), std::max(hi.z, c[2])};
                }
            s.facet_counts[i] = static_cast<std::int32_t>(m.size());
            s.file_min[i] = lo;
            s.file_max[i] = hi;
            s.file_count += 1;
            s.total_facets += static_cast<std::int32_t>(m.size());
            // The analysis gets its own flattened copy of the mesh, so the report's facet indices
            // count from 0 within this file.
            const std::vector<float> f = store_facets(m);
            results.reports.push_back(analyse_health(f.data(), static_cast<std::int64_t>(m.size())));
        }
    }
    // Rebuilt on every call from the store and the current results. A test can change
    // results.highlight and call again to see the change.
    HealthOverlayGeometry geometry() const { return health_overlay_geometry(*store, results); }
};

using Colour = std::array<float, 3>;

// The vertices of a buffer of one colour, as points.
std::vector<Corner> points_of(const std::vector<float>& v, const Colour& colour) {
    // Each vertex takes HEALTH_FLOATS_PER_VERTEX floats: position in 0..2 and colour in 3..5. The
    // loop bound drops a trailing partial vertex.
    std::vector<Corner> out;
    for (std::size_t i = 0; i + HEALTH_FLOATS_PER_VERTEX <= v.size(); i += HEALTH_FLOATS_PER_VERTEX)
        if (v[i + 3] == colour[0] && v[i + 4] == colour[1] && v[i + 5] == colour[2]) out.push_back({v[i], v[i + 1], v[i + 2]});
    return out;
}

// The box keeps 11 facets, and the hole's loop is the removed facet's three edges.
Mesh box_less_top_facet() {  // facet 3 of box(): the second half of the +Z side
    Mesh m = box({0, 0, 0}, {10, 6, 4});
    m.erase(m.begin() + 3);
    return m;
}

// The facet count stays at 12. Only the top half's winding changes, so the problem shows as a
// flipped facet instead of a hole.
Mesh box_turned_top_facet() {
    Mesh m = box({0, 0, 0}, {10, 6, 4});
    m[3] = turned(m[3]);
    return m;
}

// The cubes overlap in [5, 10]³, so their surfaces cut through each other within a single file.
Mesh crossing_boxes() { return joined(box({0, 0, 0}, {10, 10, 10}), box({5, 5, 5}, {15, 15, 15})); }

TEST(HealthOverlay, EachProblemIsDrawnInItsColourWhereItIs) {
    {
        SCOPED_TRACE("box less a facet: the hole's three edges in red, nothing tinted");
        const Scene scene({box_less_top_facet()});
        const HealthOverlayGeometry g = scene.geometry();
        const std::vector<Corner> red = points_of(g.lines, HEALTH_OPEN_COLOUR);
        // Three open edges at two endpoints each give six vertices. All of them must be red,
        // because the count of all lines equals the red count.
        EXPECT_EQ(g.lines.size(), 6u * HEALTH_FLOATS_PER_VERTEX);
        ASSERT_EQ(red.size(), 6u);
        const Facet gone = box({0, 0, 0}, {10, 6, 4})[3];
        // Each endpoint is exactly one corner of the removed facet, so the lines trace the hole
        // and nothing else.
        for (const Corner& p : red) EXPECT_TRUE(std::count(gone.begin(), gone.end(), p) == 1);
        EXPECT_TRUE(g.facets.empty());
    }
    {
        SCOPED_TRACE("a facet turned round: that facet tinted, no lines");
        const Scene scene({box_turned_top_facet()});
        const HealthOverlayGeometry g = scene.geometry();
        // The turned facet makes inconsistent edges, yet the overlay draws it only as a tinted
        // facet, with no lines.
        EXPECT_TRUE(g.lines.empty());
        const std::vector<Corner> tinted = points_of(g.facets, HEALTH_FLIPPED_COLOUR);
        ASSERT_EQ(tinted.size(), 3u);
        EXPECT_EQ(g.facets.size(), 3u * HEALTH_FLOATS_PER_VERTEX);
        // z = 4 is the top of the 10×6×4 box, where facet 3 lies.
        for (const Corner& p : tinted) EXPECT_EQ(p[2], 4.0f);
    }
    {
        SCOPED_TRACE("two crossing boxes: every facet of a crossing pair yellow, three vertices a facet");
        const Scene scene({crossing_boxes()});
        const HealthReport& r = scene.results.reports[0];
        // Guards the check below, which would pass trivially with zero pairs.
        ASSERT_GT(r.intersecting_pairs, 0);
        const HealthOverlayGeometry g = scene.geometry();
        // Each pair adds both of its facets at three vertices each, so six points per pair. For
        // example, 4 pairs give 24 points.
        EXPECT_EQ(points_of(g.facets, HEALTH_CROSSING_COLOUR).size(), 6u * r.intersecting.size());
        EXPECT_TRUE(g.lines.empty());
    }
    {
        SCOPED_TRACE("two boxes sharing one edge: that edge in orange");
        // The boxes touch only along x = y = 1, z from 0 to 1. Four facets meet on that edge,
        // which makes it non-manifold.
        const Scene scene({joined(box({0, 0, 0}, {1, 1, 1}), box({1, 1, 0}, {2, 2, 1}))});
        const std::vector<Corner> orange = points_of(scene.geometry().lines, HEALTH_NON_MANIFOLD_COLOUR);
        ASSERT_EQ(orange.size(), 2u);
        for (const Corner& p : orange) EXPECT_TRUE(p[0] == 1.0f && p[1] == 1.0f);
    }
}

TEST(HealthOverlay, DegenerateFacetsShowTheirSidesAndFacetsWithoutNumbersAreLeftOut) {
    Mesh m = box({0, 0, 0}, {1, 1, 1});
    m.push_back({Corner{0, 0, 0}, Corner{0.5f, 0, 0}, Corner{1, 0, 0}});  // zero area
    m.push_back({Corner{0, 0, 0}, Corner{std::numeric_limits<float>::quiet_NaN(), 0, 0}, Corner{1, 0, 1}});
    const Scene scene({m});
    // The NaN facet counts as degenerate too. The lines below show it is still kept out of the
    // drawing.
    ASSERT_EQ(scene.results.reports[0].degenerate_facets, 2);
    const HealthOverlayGeometry g = scene.geometry();
    // The zero-area facet only: three sides and one (flat) facet; nothing of the NaN one.
    EXPECT_EQ(points_of(g.lines, HEALTH_DEGENERATE_COLOUR).size(), 6u);
    EXPECT_EQ(points_of(g.facets, HEALTH_DEGENERATE_COLOUR).size(), 3u);
    // No NaN from the skipped facet reaches either buffer.
    for (float x : g.lines) EXPECT_TRUE(std::isfinite(x));
    for (float x : g.facets) EXPECT_TRUE(std::isfinite(x));
}

TEST(HealthOverlay, StaleReportsDrawNothing) {
    // The two files hold 11 and 12 facets, so swapping their reports below breaks the per-file
    // facet counts.
    Scene scene({box_less_top_facet(), box_turned_top_facet()});
    // Shows that fresh results do draw something, so the empty buffers below come from staleness
    // alone.
    ASSERT_FALSE(scene.geometry().lines.empty());
    HealthResults one_short = scene.results;
    one_short.reports.pop_back();
    HealthResults other_counts = scene.results;
    std::swap(other_counts.reports[0], other_counts.reports[1]);  // 11 and 12 facets the other way round
    // Too few reports, reports whose facet counts do not match their files, and no reports at all
    // each draw nothing.
    for (const HealthResults& stale : {one_short, other_counts, HealthResults{}}) {
        const HealthOverlayGeometry g = health_overlay_geometry(*scene.store, stale);
        EXPECT_TRUE(g.lines.empty());
        EXPECT_TRUE(g.facets.empty());
    }
}

TEST(HealthOverlay, TheHighlightedProblemIsDrawnAgainLastInCyan) {
    Scene scene({box_less_top_facet(), box_turned_top_facet()});
    // Sizes without a highlight. The highlight's extra vertices are measured against these.
    const std::size_t plain_lines = scene.geometry().lines.size(), plain_facets = scene.geometry().facets.size();

    scene.results.highlight = HealthProblemId{0, HealthProblemKind::hole, 0};
    HealthOverlayGeometry g = scene.geometry();
    // The hole's three edges are appended again, as six more line vertices.
    EXPECT_EQ(g.lines.size(), plain_lines + 6u * HEALTH_FLOATS_PER_VERTEX);
    // Only the tail after the plain lines is searched, so the cyan copy is shown to come last.
    EXPECT_EQ(points_of(std::vector<float>(g.lines.begin() + static_cast<long>(plain_lines), g.lines.end()),
                        HEALTH_HIGHLIGHT_COLOUR).size(), 6u);

    // A flipped group gets both a cyan facet and a cyan outline: three facet vertices and three
    // edges of two vertices each.
    scene.results.highlight = HealthProblemId{1, HealthProblemKind::flipped_group, 0};
    g = scene.geometry();
    EXPECT_EQ(g.facets.size(), plain_facets + 3u * HEALTH_FLOATS_PER_VERTEX);
    EXPECT_EQ(points_of(g.facets, HEALTH_HIGHLIGHT_COLOUR).size(), 3u);
    EXPECT_EQ(points_of(g.lines, HEALTH_HIGHLIGHT_COLOUR).size(), 6u);  // its outline

    scene.results.highlight = HealthProblemId{1, HealthProblemKind::hole, 0};  // file 1 has no hole
    g = scene.geometry();
    // An id the report does not have adds nothing to either buffer.
    EXPECT_EQ(g.lines.size(), plain_lines);
    EXPECT_EQ(g.facets.size(), plain_facets);
}

TEST(HealthProblemRows, OneRowAProblemWithItsSize) {
    const Scene scene({box_less_top_facet(), box_turned_top_facet(), crossing_boxes(),
                       joined(box({0, 0, 0}, {1, 1, 1}), box({1, 1, 0}, {2, 2, 1}))});
    // Joins each row's text and size with " | " so a whole row compares as one string.
    const auto texts = [&](int file, std::size_t limit) {
        std::vector<std::string> out;
        for (const HealthProblemRow& row : health_problem_rows(file, scene.results.reports[std::size_t(file)], limit))
            out.push_back(row.text + " | " + row.size);
        return out;
    };
    // Rows number problems from 1. The hole's size is its count of three edges.
    EXPECT_EQ(texts(0, 10), (std::vector<std::string>{"穴 1 | 3 辺"}));
    EXPECT_EQ(texts(1, 10), (std::vector<std::string>{"裏返しの面 1 | 1 面"}));
    // The edge length is written with three decimals.
    EXPECT_EQ(texts(3, 10), (std::vector<std::string>{"非多様体エッジ 1 | 長さ 1.000"}));
    const HealthReport& crossing = scene.results.reports[2];
    const std::vector<std::string> pairs = texts(2, 10);
    // Rows cap at the limit, plus one more row when pairs are left out. For example, 14 pairs give
    // 10 + 1 = 11 rows, and 6 pairs give 6.
    ASSERT_EQ(pairs.size(), std::min<std::size_t>(10, crossing.intersecting.size()) + (crossing.intersecting.size() > 10));
    // The first row carries the first pair's two facet indices as stored in the report.
    EXPECT_EQ(pairs[0], "交差 1 | 面 " + std::to_string(crossing.intersecting[0][0]) + " / " +
                            std::to_string(crossing.intersecting[0][1]));
    // Past the limit, one row without an id says how many are left out.
    const std::vector<HealthProblemRow> two = health_problem_rows(2, crossing, 2);
    // Two problem rows plus the summary row.
    ASSERT_EQ(two.size(), 3u);
    EXPECT_FALSE(two[2].id.has_value());
    EXPECT_EQ(two[2].text, "交差 … 他 " + std::to_string(crossing.intersecting.size() - 2) + " 件");
    // Ids count from 0 while the row text counts from 1, so the second row's id has index 1.
    EXPECT_EQ(two[1].id, (HealthProblemId{2, HealthProblemKind::crossing, 1}));
}

TEST(HealthProblemFocus, LooksAtEachProblemFromOutsideTheFile) {
    const Scene scene({box_less_top_facet(), box_turned_top_facet(), crossing_boxes(),
                       joined(box({0, 0, 0}, {1, 1, 1}), box({1, 1, 0}, {2, 2, 1}))});
    const auto unit = [](const std::array<float, 3>& v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return std::array<float, 3>{v[0] / l, v[1] / l, v[2] / l};
    };
    struct Case {
        const char* what;
        HealthProblemId id;
        std::array<float, 3> side;  // unit
        std::array<float, 3> min, max;
    };
    const Case cases[] = {
        // The missing top facet's loop: seen from above, the loop's box.
        {"hole", {0, HealthProblemKind::hole, 0}, {0, 0, 1}, {0, 0, 4}, {10, 6, 4}},
        // The facet turned round faces into the box; the view still comes from above.
        {"flipped", {1, HealthProblemKind::flipped_group, 0}, {0, 0, 1}, {0, 0, 4}, {10, 6, 4}},
        // The shared edge (1, 1, 0)-(1, 1, 1) runs through the file's centre (1, 1, 0.5): the
        // isometric side made square to it.
        {"edge", {3, HealthProblemKind::non_manifold_edge, 0}, unit({1, -1, 0}), {1, 1, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<HealthFocus> focus = health_problem_focus(*scene.store, scene.results.reports, c.id);
        ASSERT_TRUE(focus);
        // Bounds are compared exactly, so they must be built from the corners without padding.
        EXPECT_EQ(focus->min, c.min);
        EXPECT_EQ(focus->max, c.max);
        // The focus side need not have unit length, so it is normalised before the comparison.
        const std::array<float, 3> side = unit(focus->side);
        for (float x : side) EXPECT_TRUE(std::isfinite(x));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(side[std::size_t(k)], c.side[std::size_t(k)], 1e-6);
    }
    // A crossing of the two boxes lies towards the larger corner of the file's centre (7.5, 7.5,
    // 7.5) or the smaller: the view looks from the side the pair lies on.
    const std::optional<HealthFocus> crossing =
        health_problem_focus(*scene.store, scene.results.reports, {2, HealthProblemKind::crossing, 0});
    ASSERT_TRUE(crossing);
    // Takes the dot product of the focus box's centre minus the file centre (7.5 on each axis,
    // since the bounds run 0..15) with the side. A non-negative result means the view looks from
    // the pair's side of the centre.
    float along = 0;
    for (int k = 0; k < 3; ++k) along += ((crossing->min[std::size_t(k)] + crossing->max[std::size_t(k)]) / 2 - 7.5f) * crossing->side[std::size_t(k)];
    EXPECT_GE(along, 0.0f);
    // Ids the reports do not have.
    for (const HealthProblemId id : {HealthProblemId{0, HealthProblemKind::hole, 1}, HealthProblemId{4, HealthProblemKind::hole, 0},
                                     HealthProblemId{-1, HealthProblemKind::hole, 0}, HealthProblemId{0, HealthProblemKind::crossing, 0}})
        EXPECT_FALSE(health_problem_focus(*scene.store, scene.results.reports, id));
}

TEST(HealthFacetProblems, NamesEveryProblemOfTheFacet) {
    Mesh m = box_less_top_facet();              // facets 0..10; the hole borders facet 2 (the top's other half)
    m[0] = turned(m[0]);                        // bottom: a second orientation island
    m.push_back(m[5]);                          // facet 11: a copy of facet 5
    m.push_back({Corner{0, 0, 0}, Corner{0, 0, 0}, Corner{1, 1, 1}});  // facet 12: two equal vertices
    const Scene scene({m});
    const HealthReport& r = scene.results.reports[0];
    // Facet 2 borders the hole and has no other problem, so its name stands alone.
    EXPECT_EQ(health_facet_problems(r, 2), "開いた辺");
    EXPECT_EQ(health_facet_problems(r, 11), "重複");
    EXPECT_EQ(health_facet_problems(r, 12), "縮退");
    // Facet 0 is searched rather than matched, because its turned edges may give it more than one
    // name.
    EXPECT_NE(health_facet_problems(r, 0).find("裏返し"), std::string::npos);
    // An untouched facet gets an empty string.
    EXPECT_EQ(health_facet_problems(r, 10), "");
    const Scene crossing({crossing_boxes()});
    // The first facet of the first crossing pair is named only as crossing.
    EXPECT_EQ(health_facet_problems(crossing.results.reports[0], crossing.results.reports[0].intersecting[0][0]), "交差");
}

TEST(HealthStatusText, CarriesTheFiguresOfTheHealthLine) {
    const Scene scene({box_less_top_facet()});
    // The figures follow the report's fields. The last word is "open" because the box less a facet
    // is not closed.
    EXPECT_EQ(health_status_text(0, scene.results.reports[0]),
              "健全性チェック ファイル 0: 11 facets, 1 shells, 3 open edges, 1 holes, 0 non-manifold edges, "
              "0 inconsistent edges, 0 flipped facets, 0 degenerate facets, 0 duplicate facets, "
              "0 intersecting facet pairs, open");
}

}  // namespace
}  // namespace kelto
