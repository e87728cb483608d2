// The C++ reference of the lit shaders against colours worked out by hand.
//
// Set-up: mv = identity, all four lights at the eye (the starting light positions), the vertex
// 10 units in front of the eye. Then L = E = H = (0, 0, 1) for every light, so with a unit
// normal n: d = n.z, s = max(n.z, 0), and per channel
//   colour = 0.1 * material_ambient + c * (0.1125 + 3 * 0.25/6) + d * c * (0.36 + 3 * 0.8/6)
//            + s^25 * 0.8 * (0.27 + 3 * 0.6/6)
// with the alpha channel summed the same way from alpha values 1.
#include "support/lighting_oracle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelto {
namespace {

constexpr double AMBIENT = 0.1125 + 0.125;  // 0.2375
constexpr double DIFFUSE = 0.36 + 0.4;      // 0.76
constexpr double SPECULAR = 0.8 * (0.27 + 0.3);  // 0.456
const glm::dvec4 MODEL_COLOUR(1.0, 0.5, 0.25, 1.0);
const glm::dvec3 VERTEX(0.0, 0.0, -10.0);

glm::dvec4 by_hand(double d, double s) {
    const glm::dvec4 material(88.0 / 255, 144.0 / 255, 216.0 / 255, 1.0);
    const double highlight = std::pow(s, 25.0);
    glm::dvec4 c;
    for (int k = 0; k < 3; ++k)
        c[k] = 0.1 * material[k] + MODEL_COLOUR[k] * AMBIENT + d * MODEL_COLOUR[k] * DIFFUSE + highlight * SPECULAR;
    // Every alpha in the block is 1: four lights each add colour alpha, d x colour alpha, s^25.
    c.w = 1.0 + 4.0 * MODEL_COLOUR.w + 4.0 * d * MODEL_COLOUR.w + 4.0 * highlight;
    return c;
}

void expect_near(glm::dvec4 got, glm::dvec4 want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "channel " << i;
}

TEST(LightingOracle, NormalsFacingAwayAndTiltedMatchTheHandComputation) {
    const UniformData u;
    const double tilt = std::acos(0.5);  // 60 degrees from the view direction
    struct Case {
        const char* what;
        glm::dvec3 normal;
        bool normal_inverse;
        double d, s;
    } cases[] = {
        {"facing the eye", {0, 0, 1}, false, 1.0, 1.0},
        {"facing away: diffuse subtracts, no highlight", {0, 0, -1}, false, -1.0, 0.0},
        {"facing away, lit as a back face", {0, 0, -1}, true, 1.0, 1.0},
        {"tilted by 60 degrees", {std::sin(tilt), 0, std::cos(tilt)}, false, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_near(oracle::lit_colour(u, MODEL_COLOUR, VERTEX, c.normal, c.normal_inverse),
                    by_hand(c.d, c.s));
    }
    // The first case written out: red = 0.1 * 88/255 + 0.2375 + 0.76 + 0.456.
    EXPECT_NEAR(oracle::lit_colour(u, MODEL_COLOUR, VERTEX, {0, 0, 1}, false).x,
                0.1 * 88 / 255 + 1.4535, 1e-6);
}

TEST(LightingOracle, TheTranslationOfMvDoesNotTurnTheNormal) {
    UniformData u;
    u.mv[3] = glm::vec4(5.0f, -3.0f, 0.0f, 1.0f);  // moves the vertex, not the normal
    // The vertex moves to (5, -3, -10): L = E = normalize(-(5, -3, -10)); with the normal
    // along that direction d = s = 1 exactly as in the straight-on case.
    const glm::dvec3 towards_eye = glm::normalize(glm::dvec3(-5, 3, 10));
    expect_near(oracle::lit_colour(u, MODEL_COLOUR, VERTEX, towards_eye, false), by_hand(1.0, 1.0));
}

TEST(LightingOracle, SectionClipKeepsTheLowerSideExceptForTheZxPlane) {
    struct Case {
        std::uint32_t type;
        double inverse;
        glm::dvec3 position;
        double want;
    } cases[] = {
        {1, +1, {0, 0, 2}, 3},    // XY at 5: z below is kept
        {1, +1, {0, 0, 7}, -2},   // z above removed
        {2, +1, {7, 0, 0}, -2},   // YZ: x above removed
        {3, +1, {0, 2, 0}, -3},   // ZX: y below removed
        {3, +1, {0, 7, 0}, 2},
        {3, -1, {0, 2, 0}, 3},    // reversed side
        {1, -1, {0, 0, 2}, -3},
        {0, +1, {0, 0, 9}, 0},    // no section: nothing removed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_DOUBLE_EQ(oracle::section_clip_distance(c.type, 5.0, c.inverse, c.position), c.want);
    }
    EXPECT_EQ(oracle::front_clip_distance(0.0), -1.0);
    EXPECT_EQ(oracle::front_clip_distance(0.25), 1.0);
}

}  // namespace
}  // namespace kelto
