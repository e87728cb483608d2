// The camera: fit, resize, pivot and the triad, checked through where points land on screen.
#include "interact/camera.h"
#include "platform/recording_ui.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

namespace kelto {
namespace {

CameraBounds cube_bounds(float size, Vec3 centre = {}) { return {1, glm::dvec3(centre.x, centre.y, centre.z), size}; }

// Window pixel of a world point (x right, y down), and its depth.
glm::vec3 to_window(const glm::mat4& mvp, glm::vec3 p, int width, int height) {
    const glm::vec4 c = mvp * glm::vec4(p, 1.0f);
    return {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width),
            (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height), c.z / c.w};
}

void expect_near(const glm::mat4& a, const glm::mat4& b, float tolerance = 1e-4f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], tolerance) << "column " << c << " row " << r;
}

// Each standard view, fitted: the side it looks from faces the viewer (nearest), world +Z points
// up on the screen (+Y for the views along Z), and the turn is a rotation, not a mirror.
TEST(Camera, StandardViewsLookFromTheirSideWithZUp) {
    struct Case {
        StandardView view;
        glm::vec3 side, up, right;
    };
    const float s = 1.0f / std::sqrt(3.0f);
    const Case cases[] = {
        {StandardView::top, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},     {StandardView::bottom, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {StandardView::front, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},  {StandardView::back, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {StandardView::left, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {StandardView::right, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {StandardView::iso, {s, -s, s}, {0, 0, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.view));
        Camera cam;
        cam.rotation = view_from(standard_view_side(c.view));
        ASSERT_TRUE(camera_resize(cam, cube_bounds(100.0f), 800, 600, true));
        const glm::mat4 mvp = camera_uniform_values(cam).mvp;
        const glm::vec3 centre = to_window(mvp, {0, 0, 0}, 800, 600);
        EXPECT_NEAR(centre.x, 400.0f, 1e-2f);
        EXPECT_NEAR(centre.y, 300.0f, 1e-2f);
        EXPECT_LT(to_window(mvp, 50.0f * c.side, 800, 600).z, centre.z) << "the side looked from is nearer";
        const glm::vec3 up = to_window(mvp, 50.0f * c.up, 800, 600);
        EXPECT_NEAR(up.x, 400.0f, 1e-2f);
        EXPECT_LT(up.y, 300.0f) << "world up is up on the screen";
        if (c.right != glm::vec3(0.0f)) {
            const glm::vec3 right = to_window(mvp, 50.0f * c.right, 800, 600);
            EXPECT_GT(right.x, 400.0f);
            EXPECT_NEAR(right.y, 300.0f, 1e-2f);
        }
        EXPECT_NEAR(glm::determinant(glm::mat3(cam.rotation)), 1.0f, 1e-5f);
    }
}

TEST(Camera, FitsAHundredUnitCubeIn800By600) {
    Camera cam;
    ASSERT_TRUE(camera_resize(cam, cube_bounds(100.0f), 800, 600, true));
    EXPECT_FLOAT_EQ(cam.view_scale, 140.0f / 600.0f);
    EXPECT_EQ(cam.eye, glm::vec3(0, 0, 300));
    EXPECT_EQ(cam.target, glm::vec3(0, 0, 0));
    EXPECT_EQ(cam.origin_axis_length, 120);
    EXPECT_FLOAT_EQ(cam.view_size, 100.0f);
    // Far plane 500: eye-space depth -500 maps to 1, the eye plane to 0.
    EXPECT_FLOAT_EQ(cam.projection[2][2], -1.0f / 500.0f);
    EXPECT_FLOAT_EQ(cam.projection[3][2], 0.0f);
    EXPECT_LT(cam.projection[1][1], 0.0f);  // +Y up on screen

    const CameraUniformValues u = camera_uniform_values(cam);
    const glm::vec3 left = to_window(u.mvp, {-50, 0, 0}, 800, 600);
    const glm::vec3 right = to_window(u.mvp, {50, 0, 0}, 800, 600);
    EXPECT_NEAR(right.x - left.x, 428.571f, 0.01f);
    const glm::vec3 centre = to_window(u.mvp, {0, 0, 0}, 800, 600);
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 0.6f, 1e-6f);
    EXPECT_LT(to_window(u.mvp, {0, 50, 0}, 800, 600).y, centre.y);  // world +Y is up
    // The lights follow the fitted size, in eye space.
    const glm::vec4 lights[4] = {{30, 30, -100, 1}, {100, 200, -20, 1}, {-100, 200, -20, 1}, {-30, -200, -100, 1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(u.light_position[i][k], lights[i][k], 1e-4f) << "light " << i;
}

TEST(Camera, FitCentresAnOffCentreModelOnThePivot) {
    Camera cam;
    camera_resize(cam, cube_bounds(40.0f, {10, -20, 5}), 640, 480, true);
    EXPECT_EQ(cam.eye, glm::vec3(10, -20, 125));
    const CameraUniformValues u = camera_uniform_values(cam);
    const glm::vec4 centre = u.mv * glm::vec4(10, -20, 5, 1);
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -120.0f, 1e-4f);
    EXPECT_EQ(cam.origin_axis_length, 48);
}

TEST(Camera, EveryResizeWithoutFilesRefitsTheEmptyScene) {
    Camera cam;
    camera_resize(cam, {}, 800, 600, true);
    EXPECT_FLOAT_EQ(cam.view_scale, 280.0f / 600.0f);
    EXPECT_EQ(cam.eye, glm::vec3(0, 0, 600));
    EXPECT_EQ(cam.origin_axis_length, 20);

    cam.view_scale *= 0.5f;  // a zoom
    camera_resize(cam, {}, 1000, 500, false);
    EXPECT_FLOAT_EQ(cam.view_scale, 280.0f / 500.0f);
    EXPECT_FLOAT_EQ(cam.projection[2][2], -1.0f / 1000.0f);
    // The empty scene leaves the lights of an earlier fit alone.
    EXPECT_EQ(cam.light_position[0], glm::vec4(0, 0, 0, 1));
}

TEST(Camera, PlainResizeKeepsZoomAndRotationAndPixelSize) {
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    cam.rotation = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 1, 0)) * cam.rotation;
    cam.view_scale *= 0.5f;  // zoom in
    update_projection(cam, 800, 600);
    const glm::mat4 rotation = cam.rotation;
    const float before = [&] {
        const CameraUniformValues u = camera_uniform_values(cam);
        return to_window(u.mvp, {50, 0, 0}, 800, 600).x - to_window(u.mvp, {-50, 0, 0}, 800, 600).x;
    }();

    ASSERT_TRUE(camera_resize(cam, cube_bounds(100.0f), 1200, 900, false));
    EXPECT_FLOAT_EQ(cam.view_scale, 70.0f / 600.0f);
    expect_near(cam.rotation, rotation, 0.0f);
    EXPECT_EQ(cam.origin_axis_length, 120);
    const CameraUniformValues u = camera_uniform_values(cam);
    const float after = to_window(u.mvp, {50, 0, 0}, 1200, 900).x - to_window(u.mvp, {-50, 0, 0}, 1200, 900).x;
    EXPECT_NEAR(after, before, 1e-3f);
}

TEST(Camera, FitKeepsTheOrientationAndDropsThePan) {
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    // Turn about the pivot, then pan.
    glm::mat4 r = glm::rotate(glm::mat4(1.0f), 1.1f, glm::normalize(glm::vec3(1, 2, 0))) * cam.rotation;
    apply_pivot(r, -300.0f);
    cam.rotation = glm::translate(glm::mat4(1.0f), glm::vec3(40, -25, 0)) * r;

    camera_resize(cam, cube_bounds(50.0f, {5, 5, 5}), 800, 600, true);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) EXPECT_FLOAT_EQ(cam.rotation[c][row], r[c][row]);
    const CameraUniformValues u = camera_uniform_values(cam);
    const glm::vec4 centre = u.mv * glm::vec4(5, 5, 5, 1);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.z, -150.0f, 1e-3f);
}

TEST(Camera, ClearThenLoadShowsTheFront) {
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    cam.rotation = glm::rotate(glm::mat4(1.0f), 2.0f, glm::vec3(0, 0, 1)) * cam.rotation;
    reset_scene_matrices(cam);
    camera_resize(cam, {}, 800, 600, true);
    camera_resize(cam, cube_bounds(10.0f), 800, 600, true);
    const CameraUniformValues u = camera_uniform_values(cam);
    // Pure translation: +X right, +Y up, +Z towards the viewer.
    expect_near(u.mv, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -30)));
}

TEST(Camera, PivotRuleTurnsAboutThePivotAndDropsTranslations) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(7, -3, 11)) *
                  glm::rotate(glm::mat4(1.0f), 0.9f, glm::normalize(glm::vec3(1, -1, 2)));
    const glm::mat4 before = m;
    apply_pivot(m, -250.0f);
    // The pivot point stays where it is and the linear part is unchanged.
    const glm::vec4 p = m * glm::vec4(0, 0, -250, 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, -250.0f, 1e-3f);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(m[c][row], before[c][row]);
    // Applying it again changes nothing: the earlier translation is already gone.
    glm::mat4 again = m;
    apply_pivot(again, -250.0f);
    expect_near(again, m, 1e-3f);
}

TEST(Camera, TriadFollowsTheRotationButNotThePanOrZoom) {
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(1, 0, 0));
    cam.rotation = turn * cam.rotation;
    const CameraUniformValues turned = camera_uniform_values(cam);

    cam.rotation = glm::translate(glm::mat4(1.0f), glm::vec3(100, 50, 0)) * cam.rotation;
    cam.view_scale *= 3.0f;
    update_projection(cam, 800, 600);
    const CameraUniformValues panned = camera_uniform_values(cam);
    expect_near(panned.triad_mvp, turned.triad_mvp);
    expect_near(panned.triad_mv, turned.triad_mv);

    // At the default orientation the triad is one world unit per pixel of its 120-pixel square.
    Camera fresh;
    camera_resize(fresh, {}, 800, 600, true);
    const CameraUniformValues u = camera_uniform_values(fresh);
    EXPECT_NEAR(to_window(u.triad_mvp, {30, 0, 0}, 120, 120).x, 90.0f, 1e-4f);
    EXPECT_NEAR(to_window(u.triad_mvp, {0, 30, 0}, 120, 120).y, 30.0f, 1e-4f);
    EXPECT_NEAR(to_window(u.triad_mvp, {0, 0, 0}, 120, 120).z, 0.6f, 1e-6f);
}

TEST(Camera, EdgeCasesLeaveAFiniteCamera) {
    // An empty client area (a minimised window) leaves the camera as it was.
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    const Camera before = cam;
    EXPECT_FALSE(camera_resize(cam, cube_bounds(100.0f), 0, 600, true));
    EXPECT_FALSE(camera_resize(cam, cube_bounds(100.0f), 800, -1, false));
    EXPECT_EQ(cam.view_scale, before.view_scale);
    expect_near(cam.projection, before.projection, 0.0f);

    // Bounds without extent (one file without facets) fit like the empty scene.
    Camera flat;
    ASSERT_TRUE(camera_resize(flat, cube_bounds(0.0f), 800, 600, true));
    EXPECT_FLOAT_EQ(flat.view_scale, 280.0f / 600.0f);
    const CameraUniformValues u = camera_uniform_values(flat);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(u.mvp[c][r]));

    // Coordinates far beyond the int32 range still give a defined origin-axis length.
    Camera huge;
    camera_resize(huge, cube_bounds(1e30f), 800, 600, true);
    EXPECT_EQ(huge.origin_axis_length, std::numeric_limits<std::int32_t>::max());
}

TEST(Camera, UniformBlocksReceiveTheMatricesAndLightsOnly) {
    Camera cam;
    camera_resize(cam, cube_bounds(100.0f), 800, 600, true);
    UniformData scene;
    UniformDataCoordinate triad;
    const UniformData untouched;
    update_uniform_blocks(cam, scene, triad);
    const CameraUniformValues u = camera_uniform_values(cam);
    expect_near(scene.mvp, u.mvp, 0.0f);
    expect_near(scene.mv, u.mv, 0.0f);
    expect_near(triad.mvp, u.triad_mvp, 0.0f);
    expect_near(triad.mv, u.triad_mv, 0.0f);
    EXPECT_EQ(scene.light0_position, cam.light_position[0]);
    EXPECT_EQ(scene.light3_position, cam.light_position[3]);
    EXPECT_EQ(scene.material_ambient, untouched.material_ambient);
    EXPECT_EQ(scene.light1_diffuse, untouched.light1_diffuse);
    EXPECT_EQ(scene.material_shininess, 25.0f);
}

// A part of ordinary size at the origin beside a file whose coordinates reach far beyond it: the
// fit's matrices stay finite and both parts land inside the view volume (the far file's extent
// beyond 1e37 is fitted as 1e37 about its centre, which still holds the small part).
TEST(Camera, FarFilesKeepTheMatricesFiniteAndTheOtherFilesInView) {
    struct Case {
        float far;  // the far file spans -far .. +far on every axis, or 0 .. far when one_sided
        bool one_sided;
    };
    const Case cases[] = {{1e19f, false}, {1e19f, true}, {1e30f, false}, {1e30f, true},
                          {1e37f, true},  {3e38f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.far << (c.one_sided ? " one-sided" : ""));
        RecordingUi ui;
        ModelStore store(ui);
        FileBounds part, far;
        for (const float v : {0.0f, 10.0f}) {
            const float p[3] = {v, v, v};
            part.add(p);
        }
        for (const float v : {c.one_sided ? 0.0f : -c.far, c.far}) {
            const float p[3] = {v, v, v};
            far.add(p);
        }
        store.set_file_bounds(0, part);
        store.set_file_bounds(1, far);
        store.file_count = 2;
        store.file_selected[0] = store.file_selected[1] = true;
        store.update_bounds();

        Camera cam;
        ASSERT_TRUE(camera_resize(cam, camera_bounds(store), 640, 480, true));
        const CameraUniformValues u = camera_uniform_values(cam);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) ASSERT_TRUE(std::isfinite(u.mvp[col][row])) << col << ", " << row;
        const auto inside = [&](glm::vec3 p) {
            const glm::vec4 clip = u.mvp * glm::vec4(p, 1.0f);
            return std::fabs(clip.x / clip.w) <= 1.0f && std::fabs(clip.y / clip.w) <= 1.0f && clip.z / clip.w >= 0.0f &&
                   clip.z / clip.w <= 1.0f;
        };
        EXPECT_TRUE(inside({0, 0, 0}));
        EXPECT_TRUE(inside({10, 10, 10}));
        if (c.far <= 1e37f) {
            EXPECT_TRUE(inside({c.far, c.far, c.far}));
        }
    }
}

}  // namespace
}  // namespace kelto
