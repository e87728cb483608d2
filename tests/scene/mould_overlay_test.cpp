// The view's mould overlays without a window: the thickness map's colours and bar over a store of
// plates whose thickness is known, and the projected outline's fill checked against the exact
// union's area a second way (the triangles' own area), holes and overlaps included.
#include "scene/projected_outline.h"
#include "scene/thickness_map.h"

#include "tests/scene/scene_store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kelto {
namespace {

using test::box;
using test::SceneStore;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(ThicknessColours, TheScaleRunsRedToBlueWithThinFacetsMarkedAndUnmeasuredGrey) {
    const ThicknessScale scale{1.0f, 5.0f, 2.0f};  // red at 1, blue at 5; thinner than 2 marked
    const struct {
        float t;
        Rgb expected;
    } cases[] = {
        {NaN, THICKNESS_UNMEASURED_COLOUR},
        {0.5f, THICKNESS_THIN_COLOUR},
        {1.999f, THICKNESS_THIN_COLOUR},
        {2.0f, {1.0f, 1.0f, 0.0f}},   // a quarter up the scale: yellow
        {3.0f, {0.0f, 1.0f, 0.0f}},   // half-way: green
        {3.5f, {0.0f, 1.0f, 0.5f}},   // between green and cyan
        {5.0f, {0.0f, 0.0f, 1.0f}},   // the top: blue
        {500.0f, {0.0f, 0.0f, 1.0f}}, // beyond it: still blue
        {std::numeric_limits<float>::infinity(), {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        const Rgb got = thickness_colour(c.t, scale);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f) << c.t;
    }
    // With the limit below the scale's low end, the red end shows.
    EXPECT_EQ(thickness_colour(1.0f, {1.0f, 5.0f, 0.5f}), (Rgb{1.0f, 0.0f, 0.0f}));
    // A scale of no width: at or above its one value blue, never a division by zero.
    EXPECT_EQ(thickness_colour(3.0f, {3.0f, 3.0f, 1.0f}), (Rgb{0.0f, 0.0f, 1.0f}));
}

// Two plates side by side, 2 and 0.5 thick, as two files.
SceneStore two_plates() {
    SceneStore s;
    s.add(box({0, 0, 0}, {40, 30, 2}));
    s.add(box({50, 0, 0}, {90, 30, 0.5f}));
    return s;
}

TEST(ThicknessMapOfAStore, EachFacetGetsItsPlatesThicknessAndColourInStoreOrder) {
    const SceneStore s = two_plates();
    const ThicknessScale scale = default_thickness_scale(1.0f);  // 1 (red) .. 4 (blue)
    const ThicknessMap map = measure_thickness_map(*s.store, scale);
    ASSERT_TRUE(map.fits(s.store->total_facets));
    ASSERT_EQ(map.colours.size(), map.per_facet.size() * 9);
    for (std::size_t f = 0; f < map.per_facet.size(); ++f) {
        const float nz = s.store->facets[f * FLOATS_PER_FACET + 5];
        if (std::abs(nz) < 0.5f) continue;  // the sides measure across the plate
        const bool first = f < 12;
        EXPECT_NEAR(map.per_facet[f], first ? 2.0f : 0.5f, 1e-4f) << f;
        // 2 is a third up the scale from 1 to 4: two thirds of the way from yellow to green.
        const Rgb expected = first ? Rgb{2.0f / 3.0f, 1.0f, 0.0f} : THICKNESS_THIN_COLOUR;
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(map.colours[f * 9 + 3 * v], expected.r, 1e-4f) << f;
            EXPECT_NEAR(map.colours[f * 9 + 3 * v + 1], expected.g, 1e-4f) << f;
            EXPECT_NEAR(map.colours[f * 9 + 3 * v + 2], expected.b, 1e-4f) << f;
        }
    }
    // Recoloured for another scale, the thicknesses stay and the colours follow.
    ThicknessMap again = map;
    colour_thickness_map(again, {0.1f, 0.5f, 0.1f});
    EXPECT_EQ(again.per_facet, map.per_facet);
    EXPECT_EQ(again.colours[12 * 9 + 2], 1.0f) << "a 0.5 plate is the top of the new scale: blue";
}

TEST(ThicknessMapOfAStore, ACancelBeforeTheFirstFileLeavesNoMap) {
    const SceneStore s = two_plates();
    std::atomic<bool> cancel{true};
    std::atomic<int> done{0};
    const ThicknessMap map = measure_thickness_map(*s.store, {}, &cancel, &done);
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.fits(s.store->total_facets));
    EXPECT_EQ(done.load(), 0);
}

TEST(ThicknessMapOfAStore, AStoreWithoutFacetsOrWithAnOpenPartGivesNoCrashAndGreyWhereUnmeasured) {
    SceneStore empty;
    EXPECT_TRUE(measure_thickness_map(*empty.store, {}).empty());
    SceneStore open;
    std::vector<test::Facet> facets = box({0, 0, 0}, {40, 30, 2});
    facets.erase(facets.begin() + 2, facets.begin() + 4);  // the top taken off
    open.add(facets);
    const ThicknessMap map = measure_thickness_map(*open.store, {});
    ASSERT_TRUE(map.fits(open.store->total_facets));
    // The bottom's rays go up and out of the part.
    EXPECT_TRUE(std::isnan(map.per_facet[0]));
    EXPECT_EQ(map.colours[0], THICKNESS_UNMEASURED_COLOUR.r);
}

TEST(ThicknessBar, LabelsGiveTheScaleFromTopToBottomThenTheMarkAndTheGrey) {
    std::vector<std::string> texts;
    const std::vector<ThicknessLabel> labels = thickness_bar_labels({1.0f, 4.0f, 1.5f}, 350);
    for (const ThicknessLabel& label : labels) texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"4.00", "3.25", "2.50", "1.75", "1.00", "<1.50", "--"}));
    for (std::size_t k = 1; k < 5; ++k) EXPECT_GT(labels[k].pen_y, labels[k - 1].pen_y) << "downwards";
    EXPECT_EQ(thickness_label_text(12500.0), "12500");

    // The bar: blue at its top row, red at its bottom, the swatches in their own colours.
    const std::vector<float> v = thickness_bar_vertices(90, 350);
    ASSERT_EQ(v.size(), std::size_t{THICKNESS_BAR_VERTEX_COUNT} * 5);
    const auto colour_at_row = [&](float row) {
        const float y = 2.0f * row / 350.0f - 1.0f;
        for (std::size_t i = 0; i < v.size(); i += 5)
            if (std::abs(v[i + 1] - y) < 1e-5f) return Rgb{v[i + 2], v[i + 3], v[i + 4]};
        return Rgb{-1, -1, -1};
    };
    EXPECT_EQ(colour_at_row(THICKNESS_BAR_TOP), (Rgb{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(colour_at_row(350.0f), (Rgb{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(colour_at_row(6.0f), THICKNESS_THIN_COLOUR);
    EXPECT_EQ(colour_at_row(26.0f), THICKNESS_UNMEASURED_COLOUR);
}

TEST(ThicknessTooltip, ThicknessWithThreeDecimalsOrWhyThereIsNone) {
    EXPECT_EQ(thickness_tooltip(2.0f, 1.0f), "肉厚 2.000");
    EXPECT_EQ(thickness_tooltip(0.75f, 1.0f), "肉厚 0.750 (しきい値未満)");
    EXPECT_EQ(thickness_tooltip(NaN, 1.0f), "肉厚 測定できません");
}

// The area of the fill's triangles (x, y pairs, three a triangle).
double fill_area(const std::vector<float>& vertices, std::uint32_t count, int u, int v) {
    double area = 0.0;
    for (std::uint32_t t = 0; t + 2 < count; t += 3) {
        const float* a = vertices.data() + t * PROJECTED_FLOATS_PER_VERTEX;
        const float* b = a + PROJECTED_FLOATS_PER_VERTEX;
        const float* c = b + PROJECTED_FLOATS_PER_VERTEX;
        area += 0.5 * std::abs((b[u] - a[u]) * (c[v] - a[v]) - (c[u] - a[u]) * (b[v] - a[v]));
    }
    return area;
}

TEST(ProjectedOutline, TheFillCoversTheUnionOnceWithItsHoleLeftOpen) {
    // A square frame 30 x 30 of four bars (two overlapping the other two at the corners) around
    // a 20 x 20 hole, and a plate overlapping the frame's right bar in plan.
    SceneStore s;
    s.add(box({0, 0, 0}, {30, 5, 4}));
    s.add(box({0, 25, 0}, {30, 30, 4}));
    s.add(box({0, 0, 0}, {5, 30, 4}));
    s.add(box({25, 0, 0}, {30, 30, 4}));
    s.add(box({28, 10, 1}, {40, 20, 2}));
    const double frame = 30.0 * 30.0 - 20.0 * 20.0, plate_outside = 10.0 * 10.0;
    const ProjectedOutline outline = make_projected_outline(*s.store, DRAFT_Z, false);
    EXPECT_NEAR(outline.areas.total, frame + plate_outside, 1e-6 * frame);
    ASSERT_GT(outline.fill_vertices, 0u);
    EXPECT_EQ(outline.fill_vertices % 3, 0u);
    EXPECT_NEAR(fill_area(outline.vertices, outline.fill_vertices, 0, 1), outline.areas.total, 1e-4 * frame);
    // The fill lies beyond the parts' top, seen from +z; the outline a little nearer still.
    const float top = s.store->all_max.z;
    EXPECT_GT(outline.vertices[2], top);
    const float* line = outline.vertices.data() + outline.fill_vertices * PROJECTED_FLOATS_PER_VERTEX;
    EXPECT_GT(line[2], outline.vertices[2]);
    EXPECT_EQ(outline.line_vertices % 2, 0u);
    EXPECT_EQ((Rgb{line[3], line[4], line[5]}), PROJECTED_LINE_COLOUR);
    EXPECT_TRUE(outline.fits(s.store->total_facets, DRAFT_Z, false));
    EXPECT_FALSE(outline.fits(s.store->total_facets, DRAFT_Z, true));

    // Reversed, the fill is below the parts' bottom; along x its plane is (y, z).
    const ProjectedOutline below = make_projected_outline(*s.store, DRAFT_Z, true);
    EXPECT_LT(below.vertices[2], s.store->all_min.z);
    const ProjectedOutline along_x = make_projected_outline(*s.store, DRAFT_X, false);
    EXPECT_NEAR(fill_area(along_x.vertices, along_x.fill_vertices, 1, 2), along_x.areas.total,
                1e-4 * along_x.areas.total);
}

TEST(ProjectedOutline, NothingToProjectGivesNoFillAndTheStatusLineReadsAsTheReport) {
    SceneStore s;
    s.add({});  // a file without facets
    const ProjectedOutline none = make_projected_outline(*s.store, DRAFT_Y, false);
    EXPECT_EQ(none.areas.total, 0.0);
    EXPECT_EQ(none.fill_vertices + none.line_vertices, 0u);
    EXPECT_EQ(projected_status_text(none, 30.0), "投影面積 Y: 0.00 mm², 型締力 0.00 kN (30 MPa)");

    SceneStore plate;
    plate.add(box({0, 0, 0}, {100, 50, 2}));
    const ProjectedOutline p = make_projected_outline(*plate.store, DRAFT_Z, true);
    // 5,000 mm² at 40 MPa: 200 kN.
    EXPECT_EQ(projected_status_text(p, 40.0), "投影面積 -Z: 5000.00 mm², 型締力 200.00 kN (40 MPa)");
    // A loop that crosses itself (the union never gives one) is filled by the even-odd rule: a
    // bow tie's two lobes, 25 each.
    const std::vector<double> bow = fill_triangles({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
    double area = 0.0;
    for (std::size_t i = 0; i + 5 < bow.size(); i += 6)
        area += 0.5 * std::abs((bow[i + 2] - bow[i]) * (bow[i + 5] - bow[i + 1]) -
                               (bow[i + 4] - bow[i]) * (bow[i + 3] - bow[i + 1]));
    EXPECT_NEAR(area, 50.0, 1e-9);
}

}  // namespace
}  // namespace kelto
