// The draft pass over a model store: both colour arrays, the done flags, and the angle shown
// for a picked facet.
#include "scene/draft.h"
#include "scene_store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kelto {
namespace {

using test::Facet;
using test::SceneStore;

// A facet whose normal makes `deg` degrees with the XY plane, leaning towards +Z.
Facet tilted(double deg) {
    const double r = deg * std::numbers::pi / 180.0;
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {float(std::cos(r)), 0.0f, float(std::sin(r))}};
}

Rgb colour_at(const FloatArray& a, int facet, int vertex) {
    const float* p = a.data() + facet * 9 + vertex * 3;
    return {p[0], p[1], p[2]};
}

// The facets are tilted geometrically; the colouring constant sits a little above 180/pi, so
// their angles land up to about 1e-4 degrees off the round values (colour within 5e-4).
void expect_rgb(const Rgb& got, const Rgb& want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 5e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 5e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 5e-4f) << what;
}

TEST(DraftPass, ColoursBothDirectionsForEveryVertex) {
    SceneStore s;
    s.add({tilted(90), tilted(0), tilted(-90), tilted(2), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
           tilted(3.75)});
    draft_pass(*s.store, s.analyses->draft, DRAFT_Z);

    const struct {
        int facet;
        Rgb want, want_inv;
        const char* what;
    } cases[] = {
        {0, {0, 0, 1}, {0.3f, 0.3f, 0.7f}, "+90: blue, reversed -90: stop 16"},
        {1, {1, 0, 0}, {1, 0, 0}, "a wall: red both ways"},
        {2, {0.3f, 0.3f, 0.7f}, {0, 0, 1}, "-90"},
        {3, {0, 1, 0}, {0.3f, 0.7f, 0.3f}, "+2: green, reversed the muted green"},
        {4, {0, 0, 0}, {0, 0, 0}, "zero normal: black in both arrays"},
        {5, {0, 0.325f, 0.975f}, {0.3f, 0.375f, 0.69f}, "3.75, reversed half way between stops 16 and 15"},
    };
    for (const auto& c : cases)
        for (int v = 0; v < 3; ++v) {
            expect_rgb(colour_at(s.analyses->draft.colours, c.facet, v), c.want, c.what);
            expect_rgb(colour_at(s.analyses->draft.colours_inv, c.facet, v), c.want_inv, c.what);
        }
    EXPECT_TRUE(s.analyses->draft.done[0]);
}

TEST(DraftPass, ColoursOnlyFilesNotYetDone) {
    SceneStore s;
    s.add({tilted(2)});
    s.add({});  // a file without facets is marked done without writing anything
    draft_pass(*s.store, s.analyses->draft, DRAFT_Z);
    EXPECT_TRUE(s.analyses->draft.done[1]);
    s.add({tilted(2)});
    // A later axis reaches only the new file: the first keeps its +Z colours.
    draft_pass(*s.store, s.analyses->draft, DRAFT_X);
    expect_rgb(colour_at(s.analyses->draft.colours, 0, 0), {0, 1, 0}, "first file, still against +Z");
    expect_rgb(colour_at(s.analyses->draft.colours, 1, 0), DRAFT_STOPS[0], "new file against +X: 88 deg");
}

TEST(DraftPass, EmptyStoreAndNoAxisDoNothing) {
    SceneStore s;
    draft_pass(*s.store, s.analyses->draft, DRAFT_Z);
    s.add({tilted(2)});
    draft_pass(*s.store, s.analyses->draft, DRAFT_NONE);
    EXPECT_FALSE(s.analyses->draft.done[0]);
    EXPECT_TRUE(s.analyses->draft.colours.empty());
}

TEST(DraftPass, LargeFileOnSeveralThreadsMatchesFacetByFacetColouring) {
    SceneStore s;
    std::mt19937 rng(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<Facet> facets(300000);
    for (Facet& f : facets) f = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {g(rng), g(rng), 0.05f * g(rng)}};
    s.add(facets);
    draft_pass(*s.store, s.analyses->draft, DRAFT_Z);
    const DraftScale scale = draft_scale(s.analyses->draft);
    for (int k = 0; k < 300000; k += 997) {
        const float* n = s.store->facets.data() + std::size_t(k) * 18 + 3;
        for (bool reversed : {false, true}) {
            const Rgb want = draft_band_colour(draft_band(draft_colour_angle(n, {0, 0, 1}, reversed, scale), scale));
            EXPECT_EQ(colour_at(reversed ? s.analyses->draft.colours_inv : s.analyses->draft.colours, k, 2), want) << k;
        }
    }
}

TEST(FacetDraftAngle, IsTheArcsineOfTheNormalAlongThePull) {
    SceneStore s;
    std::mt19937 rng(9);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<Facet> facets;
    for (int i = 0; i < 2000; ++i) facets.push_back({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {g(rng), g(rng), g(rng)}});
    s.add({});
    s.add(facets);  // file 1: the facets are found after file 0's
    for (int i = 0; i < 2000; ++i) {
        const Facet& f = facets[std::size_t(i)];
        const double len = std::sqrt(double(f.n.x) * f.n.x + double(f.n.y) * f.n.y + double(f.n.z) * f.n.z);
        const double comp[3] = {f.n.x / len, f.n.y / len, f.n.z / len};
        for (int axis : {DRAFT_X, DRAFT_Y, DRAFT_Z}) {
            const double want = std::asin(comp[axis - 1]) * 180.0 / std::numbers::pi;
            const double tol = std::fabs(want) > 80.0 ? 0.05 : 1e-3;
            EXPECT_NEAR(facet_draft_angle(*s.store, 1, i, false, axis, false), want, tol);
            EXPECT_NEAR(facet_draft_angle(*s.store, 1, i, true, axis, false), -want, tol);
            EXPECT_NEAR(facet_draft_angle(*s.store, 1, i, false, axis, true), -want, tol);
        }
    }
    // No zero band for a picked facet; DRAFT_NONE measures against Z.
    s.add({tilted(0.005)});
    EXPECT_NEAR(facet_draft_angle(*s.store, 2, 0, false, DRAFT_NONE, false), 0.005, 1e-3);
    EXPECT_NE(facet_draft_angle(*s.store, 2, 0, false, DRAFT_NONE, false), 0.0f);

    // A pick that outlived its file or facet reads nothing.
    for (auto [file, facet] : {std::pair{2, 1}, {3, 0}, {-1, 0}, {1, -1}})
        EXPECT_TRUE(std::isnan(facet_draft_angle(*s.store, file, facet, false, DRAFT_Z, false))) << file << "," << facet;
}

}  // namespace
}  // namespace kelto
