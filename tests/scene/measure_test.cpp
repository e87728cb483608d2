// Measurements: the circle through three points and the fitted circle against answers written
// out by hand, a 10 x 20 x 30 box measured through the same picks a click makes (its edges
// and its right angles), the rim of a tessellated hole followed as an edge loop, and the texts
// the panel and the clipboard get.
#include "interact/camera.h"
#include "interact/measure_pick.h"
#include "model/view_settings.h"
#include "scene/measure.h"
#include "scene/measure_rim.h"
#include "tests/scene/solid_fixtures.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kelto {
namespace {

using test::MouldPart;
using test::P3;

constexpr double PI = std::numbers::pi;

void expect_near(const glm::dvec3& a, const glm::dvec3& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Circle, ThroughThreePointsAgainstWrittenOutAnswers) {
    // The unit circle about the origin in the XY plane.
    const std::optional<Circle> unit = circle_through({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    ASSERT_TRUE(unit);
    expect_near(unit->centre, {0, 0, 0}, 1e-12);
    EXPECT_NEAR(unit->radius, 1.0, 1e-12);
    EXPECT_NEAR(std::abs(unit->axis.z), 1.0, 1e-12);
    // (0,0,0), (6,0,0), (0,8,0): a right angle at the origin puts the centre at the middle of
    // the hypotenuse, (3, 4, 0), radius 5.
    const std::optional<Circle> right = circle_through({0, 0, 0}, {6, 0, 0}, {0, 8, 0});
    ASSERT_TRUE(right);
    expect_near(right->centre, {3, 4, 0}, 1e-12);
    EXPECT_NEAR(right->radius, 5.0, 1e-12);
    // A tilted circle: centre (1, 2, 3), radius 5, in the plane spanned by (1,-1,0)/√2 and
    // (1,1,-2)/√6, through the points at 0°, 100° and 230°.
    const glm::dvec3 u = glm::normalize(glm::dvec3(1, -1, 0)), v = glm::normalize(glm::dvec3(1, 1, -2));
    const auto at = [&](double degrees) {
        const double t = degrees * PI / 180.0;
        return glm::dvec3(1, 2, 3) + 5.0 * (std::cos(t) * u + std::sin(t) * v);
    };
    const std::optional<Circle> tilted = circle_through(at(0), at(100), at(230));
    ASSERT_TRUE(tilted);
    expect_near(tilted->centre, {1, 2, 3}, 1e-9);
    EXPECT_NEAR(tilted->radius, 5.0, 1e-9);
    EXPECT_NEAR(std::abs(glm::dot(tilted->axis, glm::normalize(glm::dvec3(1, 1, 1)))), 1.0, 1e-12);
    // Points on one line, or two the same, make no circle.
    EXPECT_FALSE(circle_through({0, 0, 0}, {1, 1, 1}, {3, 3, 3}));
    EXPECT_FALSE(circle_through({0, 0, 0}, {0, 0, 0}, {3, 1, 0}));
}

TEST(Circle, FitThroughManyPointsFindsTheCircleTheyLieOn) {
    // 48 points on a circle of radius 7.5 about (10, -4, 2), tilted about X by 30°.
    std::vector<glm::dvec3> points;
    const glm::dvec3 u(1, 0, 0), v(0, std::cos(PI / 6), std::sin(PI / 6));
    for (int k = 0; k < 48; ++k) {
        const double t = 2.0 * PI * k / 48;
        points.push_back(glm::dvec3(10, -4, 2) + 7.5 * (std::cos(t) * u + std::sin(t) * v));
    }
    const std::optional<Circle> fitted = fit_circle(points);
    ASSERT_TRUE(fitted);
    expect_near(fitted->centre, {10, -4, 2}, 1e-9);
    EXPECT_NEAR(fitted->radius, 7.5, 1e-9);
    EXPECT_FALSE(fit_circle(std::span(points).first(2)));
    const std::vector<glm::dvec3> line{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_FALSE(fit_circle(line));
}

// The box [0,10] x [0,20] x [0,30] as the store holds it, and one facet of it as corners.
std::array<glm::dvec3, 3> corners_of(const MouldPart& part, std::size_t facet) {
    const float* f = part.facets.data() + facet * FLOATS_PER_FACET;
    return {glm::dvec3(f[0], f[1], f[2]), glm::dvec3(f[6], f[7], f[8]), glm::dvec3(f[12], f[13], f[14])};
}
glm::dvec3 normal_of(const std::array<glm::dvec3, 3>& c) { return glm::cross(c[1] - c[0], c[2] - c[0]); }

TEST(MeasureBox, EdgesAndRightAnglesOfA10By20By30Box) {
    const MouldPart box = test::box({0, 0, 0}, {10, 20, 30});
    // An isometric camera of 0.1 units a pixel; clicks land 3 pixels off each corner.
    const int width = 800, height = 800;
    const glm::mat4 mvp = ortho_flipped(-40.0f, 40.0f, -40.0f, 40.0f, 1.0f, 400.0f) *
                          glm::lookAt(glm::vec3(105.0f, -90.0f, 115.0f), glm::vec3(5.0f, 10.0f, 15.0f), glm::vec3(0, 0, 1));
    // Picks the corner `corner` on any facet that has it, as a click beside it does.
    const auto click_corner = [&](const glm::dvec3& corner) -> std::optional<MeasuredPoint> {
        for (std::size_t f = 0; f < box.size(); ++f) {
            const std::array<glm::dvec3, 3> c = corners_of(box, f);
            if (c[0] != corner && c[1] != corner && c[2] != corner) continue;
            const glm::dvec2 at = screen_position(mvp, corner, width, height) + glm::dvec2(3.0, -2.0);
            const std::optional<ViewRay> ray = view_ray(mvp, glm::ivec2(glm::floor(at)), width, height);
            const std::optional<glm::dvec3> hit = ray ? ray_facet_point(*ray, c) : std::nullopt;
            if (!hit) continue;
            const SurfacePick pick = snap_pick(*hit, c, mvp, glm::floor(at) + 0.5, width, height, true);
            if (pick.snap != SnapKind::corner) return std::nullopt;
            return MeasuredPoint{pick.point, normal_of(c)};
        }
        return std::nullopt;
    };
    struct Edge {
        glm::dvec3 from, to;
        double length;
        glm::dvec3 parts;
    };
    const Edge edges[] = {
        {{0, 0, 0}, {10, 0, 0}, 10.0, {10, 0, 0}},
        {{10, 0, 30}, {10, 20, 30}, 20.0, {0, 20, 0}},
        {{0, 20, 30}, {0, 20, 0}, 30.0, {0, 0, -30}},
        {{0, 0, 0}, {10, 20, 30}, std::sqrt(1400.0), {10, 20, 30}},  // the space diagonal
    };
    for (const Edge& e : edges) {
        Measurements m;
        const std::optional<MeasuredPoint> a = click_corner(e.from), b = click_corner(e.to);
        ASSERT_TRUE(a && b);
        EXPECT_FALSE(add_measure_point(m, MEASURE_DISTANCE, *a).finished);
        EXPECT_TRUE(add_measure_point(m, MEASURE_DISTANCE, *b).finished);
        ASSERT_EQ(m.done.size(), 1u);
        EXPECT_DOUBLE_EQ(m.done[0].value, e.length);
        EXPECT_EQ(m.done[0].parts, e.parts);
    }

    // Every pair of facets: 90° between neighbouring faces, 180° between opposite ones, 0° on one face.
    for (std::size_t f = 0; f < box.size(); ++f)
        for (std::size_t g = 0; g < box.size(); ++g) {
            const glm::dvec3 nf = normal_of(corners_of(box, f)), ng = normal_of(corners_of(box, g));
            Measurements m;
            add_measure_point(m, MEASURE_ANGLE, {corners_of(box, f)[0], nf});
            ASSERT_TRUE(add_measure_point(m, MEASURE_ANGLE, {corners_of(box, g)[0], ng}).finished);
            const double dot = glm::dot(glm::normalize(nf), glm::normalize(ng));
            const double expected = dot > 0.5 ? 0.0 : (dot < -0.5 ? 180.0 : 90.0);
            EXPECT_NEAR(m.done[0].value, expected, 1e-12) << "facets " << f << " and " << g;
        }
}

TEST(MeasureSteps, PointsGatherPerModeAndBadOnesAreRefused) {
    Measurements m;
    // A point of another mode is dropped when the mode changes.
    add_measure_point(m, MEASURE_DISTANCE, {{0, 0, 0}, {}});
    EXPECT_FALSE(add_measure_point(m, MEASURE_DIAMETER, {{1, 0, 0}, {}}).finished);
    EXPECT_FALSE(add_measure_point(m, MEASURE_DIAMETER, {{0, 1, 0}, {}}).finished);
    EXPECT_EQ(m.pending.size(), 2u);
    EXPECT_TRUE(add_measure_point(m, MEASURE_DIAMETER, {{-1, 0, 0}, {}}).finished);
    ASSERT_EQ(m.done.size(), 1u);
    EXPECT_NEAR(m.done[0].value, 2.0, 1e-12);
    EXPECT_TRUE(m.pending.empty());
    // Three points on one line: refused with the reason, nothing added, the points dropped.
    add_measure_point(m, MEASURE_DIAMETER, {{0, 0, 0}, {}});
    add_measure_point(m, MEASURE_DIAMETER, {{1, 0, 0}, {}});
    const MeasureStep collinear = add_measure_point(m, MEASURE_DIAMETER, {{2, 0, 0}, {}});
    EXPECT_FALSE(collinear.finished);
    EXPECT_EQ(collinear.message, MEASURE_COLLINEAR);
    EXPECT_EQ(m.done.size(), 1u);
    EXPECT_TRUE(m.pending.empty());
    // A facet without area has no plane to take an angle from.
    add_measure_point(m, MEASURE_ANGLE, {{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(add_measure_point(m, MEASURE_ANGLE, {{1, 0, 0}, {0, 0, 0}}).message, MEASURE_NO_PLANE);
    // No mode measures nothing.
    EXPECT_FALSE(add_measure_point(m, MEASURE_NONE, {{1, 0, 0}, {}}).finished);
    EXPECT_TRUE(m.pending.empty());
    clear_measurements(m);
    EXPECT_TRUE(m.empty());
}

// A plate 40 across with a round hole of diameter 10 through it along z (a washer turned
// about z), `sectors` facets around.
// The last sector's far side, at 360°, gets sin(2π) ≈ -2e-15 for 0: those are written as 0, so
// that the mesh closes there as a modeller's would.
MouldPart plate_with_hole(int sectors) {
    MouldPart part = test::revolved({{{5, 0, 0}, "bottom"}, {{20, 0, 0}, "bottom"}, {{20, 0, 10}, "outside"},
                                     {{5, 0, 10}, "top"}, {{5, 0, 0}, "hole"}},
                                    sectors);
    for (float& v : part.facets)
        if (std::abs(v) < 1e-6f) v = 0.0f;
    return part;
}

TEST(MeasureRim, AHolesRimFollowedAsAnEdgeLoopGivesItsDiameter) {
    for (const int sectors : {8, 48, 180}) {
        SCOPED_TRACE(sectors);
        const MouldPart part = plate_with_hole(sectors);
        // A top facet with only a corner on the hole's rim (its own sharp edge is the plate's
        // outer rim), picked just beside that corner: the near rim is the one followed.
        std::optional<glm::dvec3> near_rim;
        std::size_t facet = 0;
        for (; facet < part.size() && !near_rim; ++facet) {
            if (part.feature[facet] != "top") continue;
            std::vector<glm::dvec3> on_rim;
            for (const glm::dvec3& p : corners_of(part, facet))
                if (glm::length(glm::dvec2(p)) < 5.0 + 1e-4) on_rim.push_back(p);
            if (on_rim.size() == 1) near_rim = on_rim[0] * glm::dvec3(1.05, 1.05, 1.0);
        }
        ASSERT_TRUE(near_rim);
        --facet;
        const glm::dvec3 picked = *near_rim;
        const std::optional<std::vector<glm::dvec3>> loop = rim_loop(part.facets, static_cast<std::int64_t>(facet), picked);
        ASSERT_TRUE(loop);
        EXPECT_EQ(loop->size(), static_cast<std::size_t>(sectors));
        for (const glm::dvec3& p : *loop) EXPECT_NEAR(p.z, 10.0, 1e-6);
        Measurements m;
        ASSERT_TRUE(add_rim(m, *loop).finished);
        EXPECT_NEAR(m.done[0].value, 10.0, 10.0 * 0.001);  // within 0.1 %
        expect_near(m.done[0].circle.centre, {0, 0, 10}, 1e-4);
        // Three of the rim's corners give the same circle.
        const std::optional<Measurement> three =
            diameter_measurement(std::array{(*loop)[0], (*loop)[loop->size() / 3], (*loop)[2 * loop->size() / 3]});
        ASSERT_TRUE(three);
        EXPECT_NEAR(three->value, 10.0, 10.0 * 0.001);
    }
}

TEST(MeasureRim, NoRimFarFromSharpEdgesAndALoneFacetIsItsOwnLoop) {
    // The middle of a finely cut face lies farther from its border than the search reaches.
    const MouldPart box = test::box({0, 0, 0}, {30, 30, 30}, 0.3);
    std::size_t middle = 0;
    for (; middle < box.size(); ++middle) {
        const auto c = corners_of(box, middle);
        const glm::dvec3 centre = (c[0] + c[1] + c[2]) / 3.0;
        if (centre.z == 30.0 && std::abs(centre.x - 15.0) < 0.3 && std::abs(centre.y - 15.0) < 0.3) break;
    }
    ASSERT_LT(middle, box.size());
    EXPECT_FALSE(rim_loop(box.facets, static_cast<std::int64_t>(middle), {15, 15, 30}));
    // One lone facet: its border edges meet in a triangle, which is a loop of three corners.
    MouldPart lone;
    lone.triangle({0, 0, 0}, {6, 0, 0}, {0, 8, 0}, {0, 0, 1}, "lone");
    const std::optional<std::vector<glm::dvec3>> three = rim_loop(lone.facets, 0, {3, 0, 0});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->size(), 3u);
    // Out of range: nothing.
    EXPECT_FALSE(rim_loop(lone.facets, 1, {3, 0, 0}));
}

TEST(MeasureText, LinesForThePanelAndTheClipboard) {
    Measurements m;
    add_measure_point(m, MEASURE_DISTANCE, {{0, 0, 0}, {}});
    add_measure_point(m, MEASURE_DISTANCE, {{10, 20, -30}, {}});
    add_measure_point(m, MEASURE_ANGLE, {{0, 0, 0}, {0, 0, 1}});
    add_measure_point(m, MEASURE_ANGLE, {{1, 0, 0}, {1, 0, 0}});
    add_measure_point(m, MEASURE_DIAMETER, {{1, 0, 5}, {}});
    add_measure_point(m, MEASURE_DIAMETER, {{-1, 0, 5}, {}});
    add_measure_point(m, MEASURE_DIAMETER, {{0, 1, 5}, {}});
    EXPECT_EQ(measurement_list_text(m),
              "距離 1: 37.416574 (X 10.000000, Y 20.000000, Z -30.000000)\n"
              "角度 2: 90.000000°\n"
              "直径 3: 2.000000, 中心 (0.000000, 0.000000, 5.000000)\n");
    EXPECT_EQ(measurement_label(m.done[0]), "37.417");
    EXPECT_EQ(measurement_label(m.done[1]), "90.00°");
    EXPECT_EQ(measurement_label(m.done[2]), "D 2.000");
    EXPECT_EQ(measurement_list_text(Measurements{}), "");
}

}  // namespace
}  // namespace kelto
