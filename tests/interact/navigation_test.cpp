// Mouse navigation: the gestures checked through where points land on screen, the click and
// drag state of the three buttons, the wheel's speed rule and the section drag.
#include "interact/navigation.h"

#include "platform/recording_ui.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <numbers>

namespace kelto {
namespace {

constexpr ClientSize CLIENT{800, 600};

// A 100-unit cube centred on the origin, fitted to an 800 x 600 client area: 140/600 units a
// pixel, the centre at the pivot (0, 0, -300), far plane 500.
Camera fitted_camera() {
    Camera cam;
    camera_resize(cam, CameraBounds{1, glm::dvec3(0.0), 100.0}, CLIENT.width, CLIENT.height, true);
    return cam;
}

glm::mat4 mvp(const Camera& cam) { return cam.projection * cam.rotation * cam.view_matrix * cam.model_matrix; }

// Window pixel (x right, y down) and depth of a world point.
glm::vec3 to_window(const Camera& cam, glm::vec3 p) {
    const glm::vec4 c = mvp(cam) * glm::vec4(p, 1.0f);
    return {(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(CLIENT.width),
            (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(CLIENT.height), c.z / c.w};
}

void expect_near(glm::vec3 a, glm::vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct Scene {
    RecordingUi ui;
    ModelStore store{ui};
    ViewSettings settings;
    Camera camera = fitted_camera();
    Navigation nav;

    explicit Scene(int files = 1) {
        store.file_count = files;
        store.sel_min = {-50, -50, -50};
        store.sel_max = {50, 50, 50};
    }
    MoveAction move(int x, int y, bool ctrl = false) {
        return mouse_move(nav, camera, settings, store, {x, y}, ctrl, CLIENT);
    }
    void press(std::int32_t mode, int x, int y, bool ctrl = false) {
        mouse_press(nav, mode, {x, y}, ctrl, camera, settings, CLIENT);
    }
};

// The rotation step against its written-out form: linear rows (cos a, 0, sin a),
// (sin a sin b, cos b, -sin b cos a), (-cos b sin a, sin b, cos b cos a) and translation
// (3N sin a, -3N sin b cos a, 3N cos b cos a - 3N), for a few mouse steps from identity.
TEST(Navigation, RotationStepTurnsAboutThePivot) {
    const struct { float dx, dy, n; } cases[] = {{10, 0, 100}, {0, -25, 100}, {37, 12, 5}, {-200, 150, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " N " << c.n);
        Camera cam;
        cam.view_size = c.n;
        rotate_step(cam, c.dx, c.dy, CLIENT);
        const double a = c.dx * 12.566371 / CLIENT.width, b = c.dy * 12.566371 / CLIENT.height;
        const double rows[3][4] = {
            {std::cos(a), 0, std::sin(a), 3 * c.n * std::sin(a)},
            {std::sin(a) * std::sin(b), std::cos(b), -std::sin(b) * std::cos(a), -3 * c.n * std::sin(b) * std::cos(a)},
            {-std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a), 3 * c.n * std::cos(b) * std::cos(a) - 3 * c.n},
        };
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_NEAR(cam.rotation[col][r], rows[r][col], 1e-3 * (1 + c.n / 100));
        // The pivot itself does not move.
        expect_near(glm::vec3(cam.rotation * glm::vec4(0, 0, -3 * c.n, 1)), {0, 0, -3 * c.n}, 1e-2f);
    }
}

TEST(Navigation, AFullWidthOrHeightTurnsTheModelsTwice) {
    for (const glm::vec2 step : {glm::vec2(800, 0), glm::vec2(0, 600)}) {
        Camera cam = fitted_camera();
        const glm::mat4 before = cam.rotation;
        rotate_step(cam, step.x / 2, step.y / 2, CLIENT);  // half the width: one full turn
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(cam.rotation[c][r], before[c][r], 1e-3f);
        rotate_step(cam, step.x / 8, step.y / 8, CLIENT);  // an eighth: a quarter turn
        EXPECT_NEAR(std::abs(cam.rotation[2][2]), 0.0f, 1e-5f);
    }
}

// A pan moves every point by the mouse step on screen; a zoom drag scales about the centre.
TEST(Navigation, PanFollowsTheCursorAndZoomDragScales) {
    Camera cam = fitted_camera();
    const glm::vec3 q(20, -10, 30);
    const glm::vec3 before = to_window(cam, q);
    pan_step(cam, 30, -12);
    expect_near(to_window(cam, q), before + glm::vec3(30, -12, 0));

    // Up by the full height: 4 times the scale; down by 30 % or more: no change.
    const struct { int last_y, y; float factor; } zooms[] = {
        {600, 0, 4.0f}, {0, 180, 1.0f}, {0, 300, 1.0f}, {0, 120, 0.4f}, {300, 300, 1.0f}, {300, 250, 1.25f}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(testing::Message() << z.last_y << " -> " << z.y);
        Camera c = fitted_camera();
        const float scale = c.view_scale;
        zoom_step(c, z.last_y, z.y, CLIENT);
        EXPECT_NEAR(c.view_scale, scale * z.factor, 1e-6f);
        // The projection follows the scale: a world unit is 1/view_scale pixels wide.
        EXPECT_NEAR(c.projection[0][0] * 0.5f * static_cast<float>(CLIENT.width), 1.0f / c.view_scale, 1e-3f);
    }
}

TEST(Navigation, WheelSpeedDependsOnTheTimeBetweenNotches) {
    const struct { double seconds; float factor; } steps[] = {
        {0.1, 120.0f / 370}, {0.2, 120.0f / 1200}, {0.39, 120.0f / 1200}, {0.4, 120.0f / 3800},
        {0.6, 120.0f / 7200}, {5.0, 120.0f / 7200}};
    for (const auto& s : steps) EXPECT_FLOAT_EQ(wheel_factor(120, s.seconds), s.factor) << s.seconds;
    EXPECT_FLOAT_EQ(wheel_factor(-240, 0.1), -240.0f / 370);

    // Notches 0.1 s apart zoom far faster than notches a second apart; the first message
    // measures from time zero and takes the slowest step.
    auto scale_after = [](std::int64_t first_ms, std::int64_t gap_ms, int notches) {
        Navigation nav;
        Camera cam = fitted_camera();
        const float start = cam.view_scale;
        for (int i = 0; i < notches; ++i) wheel_zoom(nav, cam, 120, first_ms + i * gap_ms, CLIENT);
        return cam.view_scale / start;
    };
    EXPECT_NEAR(scale_after(1'000'000, 0, 1), 1.0f + 120.0f / 7200, 1e-6f);
    const float fast = scale_after(1'000'000, 100, 4), slow = scale_after(1'000'000, 1000, 4);
    EXPECT_NEAR(fast, (1.0f + 120.0f / 7200) * std::pow(1.0f + 120.0f / 370, 3.0f), 1e-4f);
    EXPECT_GT(fast, slow * 2.0f);
    // A hard turn towards the user never collapses the view.
    Navigation nav;
    Camera cam = fitted_camera();
    const float start = cam.view_scale;
    wheel_zoom(nav, cam, -1200, 1'000'000, CLIENT);
    wheel_zoom(nav, cam, -1200, 1'000'010, CLIENT);  // f = -3.2: skipped
    EXPECT_NEAR(cam.view_scale, start * (1.0f - 1200.0f / 7200), 1e-6f);
}

// The section follows the cursor: one world unit along the normal per its on-screen length.
TEST(Navigation, SectionDragFactorAndClamp) {
    const Camera cam = fitted_camera();
    const float scale = cam.view_scale;
    // Seen from the front: X to the right, Y up (screen y down), Z end-on.
    EXPECT_NEAR(section_drag_factor(cam, SECTION_YZ, CLIENT).x, scale, 1e-5f);
    EXPECT_EQ(section_drag_factor(cam, SECTION_YZ, CLIENT).y, 0.0f);
    EXPECT_EQ(section_drag_factor(cam, SECTION_ZX, CLIENT).x, 0.0f);
    EXPECT_NEAR(section_drag_factor(cam, SECTION_ZX, CLIENT).y, -scale, 1e-5f);
    EXPECT_EQ(section_drag_factor(cam, SECTION_XY, CLIENT), glm::vec2(0.0f));
    EXPECT_EQ(section_drag_factor(cam, SECTION_NONE, CLIENT), glm::vec2(0.0f));
    // Turned a little about the vertical axis, Z shows up horizontally.
    Camera turned = cam;
    rotate_step(turned, 20, 0, CLIENT);
    EXPECT_NE(section_drag_factor(turned, SECTION_XY, CLIENT).x, 0.0f);
    EXPECT_EQ(section_drag_factor(turned, SECTION_XY, CLIENT).y, 0.0f);

    Scene s;
    const struct { float position, fx, fy, dx, dy; std::int32_t axis; float expected; } moves[] = {
        {0, 0.5f, 0, 10, 99, SECTION_YZ, 5},     // only the factor's direction counts
        {0, 0, -0.5f, 0, 10, SECTION_ZX, -5},
        {40, 1, 0, 30, 0, SECTION_YZ, 50},       // beyond the bounds: at the bound
        {-40, 1, 0, -30, 0, SECTION_XY, -50},
        {50, 1, 0, 0, 0, SECTION_XY, 50},
    };
    for (const auto& m : moves)
        EXPECT_FLOAT_EQ(section_move_position(m.position, {m.fx, m.fy}, m.dx, m.dy, s.store, m.axis), m.expected);
}

// A release with no counted move is a click; which pick it makes depends on the settings.
TEST(Navigation, LeftClicksAndDrags) {
    const struct {
        const char* name;
        int files;
        std::int32_t draft, section;
        bool ctrl, moved;
        LeftRelease expected;
    } cases[] = {
        {"click", 1, DRAFT_NONE, SECTION_NONE, false, false, LeftRelease::file_pick},
        {"drag", 1, DRAFT_NONE, SECTION_NONE, false, true, LeftRelease::none},
        {"draft on", 1, DRAFT_Z, SECTION_NONE, false, false, LeftRelease::facet_pick},
        {"section with ctrl", 1, DRAFT_NONE, SECTION_XY, true, false, LeftRelease::facet_pick},
        {"section without ctrl", 1, DRAFT_NONE, SECTION_XY, false, false, LeftRelease::file_pick},
        {"ctrl without section", 1, DRAFT_NONE, SECTION_NONE, true, false, LeftRelease::file_pick},
        {"no file", 0, DRAFT_Z, SECTION_NONE, true, false, LeftRelease::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.files);
        s.settings.draft_axis = c.draft;
        s.settings.section_axis = c.section;
        s.press(DRAG_LEFT, 100, 100, c.ctrl);
        if (c.moved) {
            EXPECT_EQ(s.move(101, 100, c.ctrl), c.ctrl ? MoveAction::section_move : MoveAction::rotate);
        }
        EXPECT_EQ(left_release(s.nav, s.store, s.settings), c.expected);
        EXPECT_FALSE(s.nav.button_down);
        EXPECT_FALSE(s.nav.click_pending);
        EXPECT_EQ(s.nav.drag_mode, DRAG_NONE);
        if (c.files == 0) {
            EXPECT_FALSE(s.nav.ctrl_at_press);
        }
    }
    // Moves while idle do nothing at all.
    Scene s;
    const glm::mat4 before = s.camera.rotation;
    EXPECT_EQ(s.move(300, 300), MoveAction::ignored);
    EXPECT_EQ(s.camera.rotation, before);
}

// Right button: moves of up to 2 pixels still re-centre; 3 pixels pan. Ctrl held stops a pan.
TEST(Navigation, RightButtonDeadZone) {
    const struct { int dx, dy; bool ctrl; MoveAction move; RightRelease release; } cases[] = {
        {2, 2, false, MoveAction::ignored, RightRelease::recentre},
        {-2, 1, false, MoveAction::ignored, RightRelease::recentre},
        {3, 0, false, MoveAction::pan, RightRelease::redraw},
        {0, -3, false, MoveAction::pan, RightRelease::redraw},
        {1, 0, true, MoveAction::none, RightRelease::redraw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << (c.ctrl ? " ctrl" : ""));
        Scene s;
        const glm::vec3 before = to_window(s.camera, {0, 0, 0});
        s.press(DRAG_RIGHT, 100, 100);
        EXPECT_EQ(s.move(100 + c.dx, 100 + c.dy, c.ctrl), c.move);
        const glm::vec3 shift = c.move == MoveAction::pan ? glm::vec3(c.dx, c.dy, 0) : glm::vec3(0);
        expect_near(to_window(s.camera, {0, 0, 0}), before + shift);
        EXPECT_EQ(right_release(s.nav, 1), c.release);
    }
    Scene empty(0);
    empty.press(DRAG_RIGHT, 10, 10);
    EXPECT_EQ(right_release(empty.nav, 0), RightRelease::none);
}

// Ctrl pressed during a left drag switches to moving the section from that point, releasing it
// switches back to rotating, and neither switch jumps.
TEST(Navigation, LeftDragSwitchesBetweenRotatingAndSectionWithoutAJump) {
    Scene s;
    s.settings.section_axis = SECTION_YZ;
    s.press(DRAG_LEFT, 100, 100);
    EXPECT_EQ(s.move(110, 100), MoveAction::rotate);
    const glm::mat4 rotated = s.camera.rotation;
    EXPECT_EQ(s.move(150, 100, true), MoveAction::section_move);  // the switch point: no movement
    EXPECT_EQ(s.settings.section_position, 0.0f);
    EXPECT_EQ(s.camera.rotation, rotated);
    EXPECT_TRUE(s.nav.ctrl_at_press);
    const float fx = s.nav.section_drag_factor.x;
    EXPECT_NE(fx, 0.0f);
    EXPECT_EQ(s.move(160, 100, true), MoveAction::section_move);
    EXPECT_NEAR(s.settings.section_position, 10 * fx, 1e-5f);
    EXPECT_EQ(s.move(200, 100), MoveAction::rotate);  // Ctrl released: again no movement
    EXPECT_EQ(s.camera.rotation, rotated);
    EXPECT_FALSE(s.nav.ctrl_at_press);
    EXPECT_EQ(s.move(2000, 100, true), MoveAction::section_move);
    EXPECT_EQ(s.move(4000, 100, true), MoveAction::section_move);
    EXPECT_EQ(s.settings.section_position, 50.0f);  // held at the bound
}

// A right click on a model makes the clicked point the centre at the pivot depth; on the
// background after a pan it brings the old pivot point back to the centre.
TEST(Navigation, RecentreOnAPointAndOnTheBackground) {
    Camera cam = fitted_camera();
    const glm::vec3 q(28, 14, 10);
    const glm::vec3 w = to_window(cam, q);
    expect_near(w, {520, 240, 0.58f});
    recentre(cam, {520, 240}, w.z, CLIENT);
    expect_near(to_window(cam, q), {400, 300, 0.6f});
    // Later rotations turn about the clicked point.
    rotate_step(cam, 33, -21, CLIENT);
    expect_near(to_window(cam, q), {400, 300, 0.6f});

    Camera panned = fitted_camera();
    pan_step(panned, 40, 25);
    rotate_step(panned, 10, 0, CLIENT);
    recentre(panned, {7, 9}, 1.0f, CLIENT);
    expect_near(to_window(panned, {0, 0, 0}), {400, 300, 0.6f});
}

// The depth direction of each axis is the depth change along it: computed here from the
// orientation's third row and the projection's depth scale.
TEST(Navigation, AxisDepthDirections) {
    Camera cam = fitted_camera();
    const struct { float dx, dy; } steps[] = {{0, 0}, {100, 0}, {0, -75}, {37, 54}};
    for (const auto& st : steps) {
        rotate_step(cam, st.dx, st.dy, CLIENT);
        const std::array<float, 3> dir = axis_depth_dir(cam);
        for (int i = 0; i < 3; ++i) {
            glm::vec4 e(0.0f);
            e[i] = 1.0f;
            EXPECT_NEAR(dir[static_cast<std::size_t>(i)], cam.projection[2][2] * (cam.rotation * e).z, 1e-6f);
        }
    }
    const std::array<float, 3> front = axis_depth_dir(fitted_camera());
    EXPECT_EQ(front[0], 0.0f);
    EXPECT_EQ(front[1], 0.0f);
    EXPECT_LT(front[2], 0.0f);  // +Z points at the viewer
}

}  // namespace
}  // namespace kelto
