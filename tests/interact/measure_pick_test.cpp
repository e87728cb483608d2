// Measure picks: the view ray of a pixel, its point on a facet and the snap to corners and edge
// midpoints, against answers worked out by hand for a camera of 0.1 units a pixel looking down
// on the XY plane.
#include "interact/camera.h"
#include "interact/measure_pick.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace kelto {
namespace {

// 200 x 300 pixels over x -5 … 15 and y -5 … 25, seen from +Z: pixel (px, py) has its centre
// at x = -5 + (px + 0.5) / 10, y = 25 - (py + 0.5) / 10.
constexpr int WIDTH = 200, HEIGHT = 300;
glm::mat4 top_view() {
    return ortho_flipped(-10.0f, 10.0f, -15.0f, 15.0f, 1.0f, 100.0f) *
           glm::lookAt(glm::vec3(5.0f, 10.0f, 50.0f), glm::vec3(5.0f, 10.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

const std::array<glm::dvec3, 3> FACET{glm::dvec3(0, 0, 0), glm::dvec3(10, 0, 0), glm::dvec3(0, 20, 0)};

TEST(MeasurePick, ViewRayRunsThroughThePixelCentreAlongTheSightLine) {
    const std::optional<ViewRay> ray = view_ray(top_view(), {123, 45}, WIDTH, HEIGHT);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->origin.x, -5.0 + 12.35, 1e-5);
    EXPECT_NEAR(ray->origin.y, 25.0 - 4.55, 1e-5);
    EXPECT_NEAR(ray->direction.z, -1.0, 1e-9);
    const glm::dvec2 back = screen_position(top_view(), ray->origin + 7.0 * ray->direction, WIDTH, HEIGHT);
    EXPECT_NEAR(back.x, 123.5, 1e-4);
    EXPECT_NEAR(back.y, 45.5, 1e-4);
    EXPECT_FALSE(view_ray(top_view(), {1, 1}, 0, HEIGHT));
    EXPECT_FALSE(view_ray(glm::mat4(0.0f), {1, 1}, WIDTH, HEIGHT));
}

TEST(MeasurePick, RayMeetsTheFacetPlaneExactly) {
    // The plane z = x through (0,0,0), (1,0,1), (0,1,0), hit from above at (0.3, 0.2).
    const std::array<glm::dvec3, 3> slope{glm::dvec3(0, 0, 0), glm::dvec3(1, 0, 1), glm::dvec3(0, 1, 0)};
    const std::optional<glm::dvec3> hit = ray_facet_point({{0.3, 0.2, 10.0}, {0.0, 0.0, -1.0}}, slope);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 0.3, 1e-12);
    EXPECT_NEAR(hit->y, 0.2, 1e-12);
    EXPECT_NEAR(hit->z, 0.3, 1e-12);
    // A ray along the plane, and a facet without area, give no point.
    EXPECT_FALSE(ray_facet_point({{0.0, 0.0, 5.0}, {1.0, 0.0, 1.0}}, slope));
    EXPECT_FALSE(ray_facet_point({{0.0, 0.0, 5.0}, {0.0, 0.0, -1.0}}, {glm::dvec3(0), glm::dvec3(1, 1, 0), glm::dvec3(2, 2, 0)}));
}

TEST(MeasurePick, SnapsToTheNearestCornerOrMidpointWithinTheRadius) {
    struct Case {
        const char* what;
        glm::dvec2 cursor;  // pixels
        bool snap;
        SnapKind kind;
        glm::dvec3 point;  // for the surface cases: the point under the cursor
    };
    const auto px = [](double x, double y) { return glm::dvec2((x + 5.0) * 10.0, (25.0 - y) * 10.0); };
    const Case cases[] = {
        {"2 px from the corner (10, 0)", px(10.0, 0.0) + glm::dvec2(-2, -1), true, SnapKind::corner, {10, 0, 0}},
        {"3 px from the midpoint (5, 10)", px(5.0, 10.0) + glm::dvec2(-3, 0), true, SnapKind::edge_midpoint, {5, 10, 0}},
        {"7.9 px from the corner (0, 0)", px(0.0, 0.0) + glm::dvec2(7.9, 0), true, SnapKind::corner, {0, 0, 0}},
        {"9 px from the corner (0, 0)", px(0.0, 0.0) + glm::dvec2(9, 0), true, SnapKind::surface, {0.9, 0, 0}},
        {"Ctrl held at the corner (10, 0)", px(10.0, 0.0) + glm::dvec2(-2, -1), false, SnapKind::surface, {9.8, 0.1, 0}},
        {"the middle of the facet", px(3.0, 5.0), true, SnapKind::surface, {3, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The surface point is the ray's own hit, as the view computes it.
        const glm::dvec3 surface(-5.0 + c.cursor.x / 10.0, 25.0 - c.cursor.y / 10.0, 0.0);
        const SurfacePick pick = snap_pick(surface, FACET, top_view(), c.cursor, WIDTH, HEIGHT, c.snap);
        EXPECT_EQ(pick.snap, c.kind);
        EXPECT_NEAR(pick.point.x, c.point.x, 1e-9);
        EXPECT_NEAR(pick.point.y, c.point.y, 1e-9);
        EXPECT_NEAR(pick.point.z, c.point.z, 1e-9);
    }
}

TEST(MeasurePick, TheNearestOfManyCandidatesInReachWins) {
    // A facet so small on the screen that its corners and midpoints all lie within the radius.
    const std::array<glm::dvec3, 3> tiny{glm::dvec3(1, 1, 0), glm::dvec3(1.2, 1, 0), glm::dvec3(1, 1.2, 0)};
    const glm::dvec2 cursor = screen_position(top_view(), {1.1, 1.0, 0.0}, WIDTH, HEIGHT);  // on a midpoint
    EXPECT_EQ(snap_pick({1.1, 1.0, 0.0}, tiny, top_view(), cursor, WIDTH, HEIGHT, true).snap, SnapKind::edge_midpoint);
    const glm::dvec2 near_corner = screen_position(top_view(), {1.03, 1.0, 0.0}, WIDTH, HEIGHT);
    const SurfacePick pick = snap_pick({1.03, 1.0, 0.0}, tiny, top_view(), near_corner, WIDTH, HEIGHT, true);
    EXPECT_EQ(pick.snap, SnapKind::corner);
    EXPECT_EQ(pick.point, glm::dvec3(1, 1, 0));
}

TEST(MeasurePick, PickedPixelOnAFacetLandsOnItsPlane) {
    // The whole path of a click: pixel -> ray -> point on a sloping facet, seen from the side.
    const glm::mat4 side = ortho_flipped(-10.0f, 10.0f, -15.0f, 15.0f, 1.0f, 100.0f) *
                           glm::lookAt(glm::vec3(30.0f, -30.0f, 20.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const std::array<glm::dvec3, 3> slope{glm::dvec3(0, 0, 0), glm::dvec3(4, 0, 4), glm::dvec3(0, 4, 0)};
    for (const glm::ivec2 pixel : {glm::ivec2(100, 150), glm::ivec2(104, 149), glm::ivec2(97, 152)}) {
        const std::optional<ViewRay> ray = view_ray(side, pixel, WIDTH, HEIGHT);
        ASSERT_TRUE(ray);
        const std::optional<glm::dvec3> hit = ray_facet_point(*ray, slope);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->z, hit->x, 1e-9);  // on the plane z = x
        const glm::dvec2 seen = screen_position(side, *hit, WIDTH, HEIGHT);
        EXPECT_NEAR(seen.x, pixel.x + 0.5, 1e-3);
        EXPECT_NEAR(seen.y, pixel.y + 0.5, 1e-3);
    }
}

TEST(MeasurePick, TooltipShowsTheCoordinatesAndTheSnap) {
    EXPECT_EQ(point_tooltip({{10.0, 0.0, 30.0}, SnapKind::corner}), "(10.000000, 0.000000, 30.000000) 頂点");
    EXPECT_EQ(point_tooltip({{5.0, -2.5, 0.125}, SnapKind::edge_midpoint}), "(5.000000, -2.500000, 0.125000) 中点");
    EXPECT_EQ(point_tooltip({{-0.0000001, 1.0, 2.0}, SnapKind::surface}), "(0.000000, 1.000000, 2.000000)");
}

}  // namespace
}  // namespace kelto
