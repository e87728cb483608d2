// The turn and fit onto one small part of the scene: the box's centre lands in the middle of the
// view, the box fills the share of the view it should, the eye looks from the side asked for, and
// the whole scene stays inside the depth range (nothing of the part is clipped away).
#include "interact/camera_focus.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelto {
namespace {

glm::vec3 clip(const Camera& camera, glm::vec3 world) {
    const glm::vec4 p = camera.projection * camera.rotation * camera.view_matrix * glm::vec4(world, 1.0f);
    return glm::vec3(p) / p.w;
}

TEST(CameraFocus, TheBoxFillsTheMiddleOfTheViewSeenFromItsSide) {
    // A scene of 100 x 60 x 40 around (50, 30, 20).
    const CameraBounds scene{1, glm::dvec3{50, 30, 20}, 100.0f};
    const glm::vec3 scene_lo(0, 0, 0), scene_hi(100, 60, 40);
    struct Case {
        const char* what;
        glm::vec3 side, lo, hi;
        int width, height;
    };
    const Case cases[] = {
        {"a hole in the top, seen from above", {0, 0, 1}, {10, 10, 40}, {14, 12, 40}, 800, 600},
        {"a facet on the -Y side, tall window", {0, -3, 0}, {90, 0, 5}, {95, 0, 15}, 300, 900},
        {"an edge seen obliquely", {1, -1, 1}, {100, 0, 0}, {100, 0, 40}, 640, 480},
        {"a crossing deep inside", {-1, 2, 0.5f}, {49, 29, 19}, {51, 31, 21}, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera camera;
        ASSERT_TRUE(focus_camera(camera, scene, c.side, c.lo, c.hi, c.width, c.height));
        const glm::vec3 centre = clip(camera, 0.5f * (c.lo + c.hi));
        EXPECT_NEAR(centre.x, 0.0f, 1e-4);
        EXPECT_NEAR(centre.y, 0.0f, 1e-4);
        // The box's widest extent fills FOCUS_FILL of the view across or down, never more.
        float widest = 0;
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? c.hi.x : c.lo.x, (k & 2) ? c.hi.y : c.lo.y, (k & 4) ? c.hi.z : c.lo.z);
            const glm::vec3 p = clip(camera, corner);
            widest = std::max({widest, std::fabs(p.x), std::fabs(p.y)});
        }
        EXPECT_NEAR(widest, FOCUS_FILL, 1e-3);
        // The eye looks from `side`: that direction points straight out of the screen.
        const glm::vec3 towards_eye = glm::normalize(glm::vec3(glm::transpose(glm::mat3(camera.rotation))[2]));
        EXPECT_NEAR(glm::dot(towards_eye, glm::normalize(c.side)), 1.0f, 1e-5);
        // Every corner of the scene lies within the depth range.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? scene_hi.x : scene_lo.x, (k & 2) ? scene_hi.y : scene_lo.y,
                                   (k & 4) ? scene_hi.z : scene_lo.z);
            const float depth = clip(camera, corner).z;
            EXPECT_GT(depth, 0.0f);
            EXPECT_LT(depth, 1.0f);
        }
    }
}

TEST(CameraFocus, ABoxLargerThanTheSceneKeepsTheFitAndAPointGetsAShareOfTheScene) {
    const CameraBounds scene{1, glm::dvec3{0, 0, 0}, 10.0f};
    Camera fitted;
    fitted.rotation = view_from({0, 0, 1});
    ASSERT_TRUE(camera_resize(fitted, scene, 400, 400, true));

    Camera large;
    ASSERT_TRUE(focus_camera(large, scene, {0, 0, 1}, {-50, -50, -5}, {50, 50, 5}, 400, 400));
    EXPECT_FLOAT_EQ(large.view_scale, fitted.view_scale);

    Camera point;
    ASSERT_TRUE(focus_camera(point, scene, {0, 0, 1}, {1, 2, 3}, {1, 2, 3}, 400, 400));
    EXPECT_NEAR(point.view_scale, FOCUS_SMALLEST * 10.0f / (FOCUS_FILL * 400.0f), 1e-7);
    EXPECT_TRUE(std::isfinite(point.projection[0][0]));

    Camera none;
    EXPECT_FALSE(focus_camera(none, scene, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, 0, 400));
    EXPECT_FALSE(focus_camera(none, CameraBounds{}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, 400, 400));
    // A side without a direction falls back to the isometric side.
    Camera iso;
    ASSERT_TRUE(focus_camera(iso, scene, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 400, 400));
    const glm::vec3 towards_eye = glm::vec3(glm::transpose(glm::mat3(iso.rotation))[2]);
    EXPECT_NEAR(glm::dot(towards_eye, glm::normalize(glm::vec3(1, -1, 1))), 1.0f, 1e-5);
}

}  // namespace
}  // namespace kelto
