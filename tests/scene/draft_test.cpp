// Draft colouring without a store: the angle formula, the band search and the colour scale.
#include "scene/draft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace kelto {
namespace {

const DraftScale DEFAULT_SCALE = [] {
    DraftScale s;
    s.lo = -4.0f;
    s.mid = 0.0f;
    s.hi = 4.0f;
    s.upper_step = s.lower_step = 0.5f;
    for (int k = 0; k < 8; ++k) s.upper_edge[k] = 0.5f * float(k);
    for (int k = 0; k < 9; ++k) s.lower_edge[k] = -0.5f * float(k);
    s.zero_band = 0.01f;
    return s;
}();

Rgb colour_of(float e) { return draft_band_colour(draft_band(e, DEFAULT_SCALE)); }

void expect_rgb(const Rgb& got, const Rgb& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
}

// The band search written the slow way: compare against every stop from the top down.
int row_by_comparisons(float e) {
    if (e >= 4.0f) return 0;
    if (e <= -4.0f) return 17;
    for (int k = 7; k >= 0; --k)
        if (e >= 0.5f * float(k) && e < 0.5f * float(k + 1)) return 8 - k;
    for (int k = 0; k < 8; ++k)
        if (e >= -0.5f * float(k + 1) && e < -0.5f * float(k)) return 9 + k;
    return 18;
}

TEST(DraftColour, ScaleColoursAtAndBetweenStops) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float e;
        Rgb want;
        const char* what;
    } cases[] = {
        {90.0f, {0, 0, 1}, "facing the pull: blue"},
        {4.0f, {0, 0, 1}, "exactly hi: stop 0"},
        {3.75f, {0, 0.325f, 0.975f}, "half way between 3.5 and 4"},
        {3.5f, {0, 0.65f, 0.95f}, "on stop 1"},
        {2.0f, {0, 1, 0}, "+2: green"},
        {0.5f, {0.95f, 0.65f, 0}, "on stop 7"},
        {0.0f, {1, 0, 0}, "exactly mid: red"},
        {-0.0f, {1, 0, 0}, "negative zero is mid too"},
        {-0.25f, {0.69f, 0.425f, 0.3f}, "half way below mid"},
        {-0.5f, {0.68f, 0.55f, 0.3f}, "on stop 9"},
        {-2.0f, {0.3f, 0.7f, 0.3f}, "-2: muted green"},
        {-4.0f, {0.3f, 0.3f, 0.7f}, "exactly lo: stop 16"},
        {-90.0f, {0.3f, 0.3f, 0.7f}, "opposite the pull"},
        {nan, {0, 0, 0}, "no normal: black"},
    };
    for (const auto& c : cases) expect_rgb(colour_of(c.e), c.want, c.what);

    // Just below mid the colour leaves red for the muted red, not for orange.
    expect_rgb(colour_of(-1e-6f), DRAFT_STOP_8_LOWER, "just below mid");
}

TEST(DraftColour, BandSearchAgreesWithStopComparisonsAtEveryEdge) {
    std::vector<float> probes;
    for (int k = -9; k <= 9; ++k) {
        const float edge = 0.5f * float(k);
        probes.insert(probes.end(), {edge, std::nextafter(edge, -100.0f), std::nextafter(edge, 100.0f)});
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-6.0f, 6.0f);
    for (int i = 0; i < 20000; ++i) probes.push_back(any(rng));
    probes.push_back(std::numeric_limits<float>::quiet_NaN());
    for (float e : probes) {
        const DraftBand band = draft_band(e, DEFAULT_SCALE);
        EXPECT_EQ(band.row, row_by_comparisons(e)) << "E = " << e;
        if (band.row >= 1 && band.row <= 16) {
            EXPECT_GE(band.a, 0.0f) << e;
            EXPECT_LT(band.a, 1.0f + 1e-6f) << e;
        }
    }
}

Vec3 axis_vector(int c) { return draft_direction(c + 1); }

TEST(DraftAngle, ZeroBandTurnsNearlyVerticalWallsRed) {
    // A facet tilted by `deg` towards +Z from a vertical wall.
    auto angle_of = [](double deg, bool reversed) {
        const double r = deg * std::numbers::pi / 180.0;
        const float n[3] = {float(std::cos(r)), 0.0f, float(std::sin(r))};
        return draft_colour_angle(n, axis_vector(2), reversed, DEFAULT_SCALE);
    };
    // The colouring constant is a little above 180/pi, so a true 0 deg wall comes out at
    // about -7e-5 deg: only the zero band keeps it red in both directions.
    EXPECT_EQ(angle_of(0.0, false), 0.0f);
    EXPECT_EQ(angle_of(0.0, true), 0.0f);
    EXPECT_EQ(angle_of(0.005, false), 0.0f);
    EXPECT_EQ(angle_of(0.005, true), 0.0f);
    const float e = angle_of(0.02, false);
    EXPECT_GT(e, 0.0f);
    EXPECT_EQ(draft_band(e, DEFAULT_SCALE).row, 8);
    EXPECT_GT(draft_band_colour(draft_band(e, DEFAULT_SCALE)).g, 0.0f) << "already inside the first band";
}

TEST(DraftAngle, ZeroNormalIsNotANumberInBothDirections) {
    const float n[3] = {0.0f, 0.0f, 0.0f};
    for (bool reversed : {false, true}) {
        const float e = draft_colour_angle(n, axis_vector(1), reversed, DEFAULT_SCALE);
        EXPECT_TRUE(std::isnan(e));
        EXPECT_EQ(draft_band(e, DEFAULT_SCALE).row, DRAFT_ROW_NO_NORMAL);
    }
}

TEST(DraftAngle, MatchesArcsineOfNormalAlongPullForRandomNormals) {
    std::mt19937 rng(11);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (int i = 0; i < 5000; ++i) {
        float n[3] = {g(rng), g(rng), g(rng)};
        const float scale = std::exp(g(rng));  // normals need not be unit length
        const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        for (float& x : n) x *= scale;
        for (int c = 0; c < 3; ++c) {
            const double want = std::asin(double(n[c]) / (len * scale)) * 180.0 / std::numbers::pi;
            for (bool reversed : {false, true}) {
                const float e = draft_colour_angle(n, axis_vector(c), reversed, DEFAULT_SCALE);
                const double w = reversed ? -want : want;
                if (std::fabs(w) < 0.02) continue;  // the zero band's neighbourhood
                // acos in float loses digits near +-1, so near-parallel normals get more room.
                EXPECT_NEAR(e, w, std::fabs(w) > 80.0 ? 0.05 : 2e-3) << "axis " << c;
            }
        }
    }
}

}  // namespace
}  // namespace kelto
