// Mouse navigation in the running view: drags, the wheel, the section drag and the re-centring
// click, each step re-recording and drawing while earlier frames may still be in flight, with
// the validation layer (synchronisation validation on) watching.
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "box_fixture.h"
#include "interact/pick_readback_vk.h"
#include "mouse_events.h"
#include "render/trace.h"
#include "scene/frame_plan.h"

namespace kelto::test {
namespace {

std::vector<std::string> expected_notices() {
    return trace_enabled ? std::vector<std::string>{"validationが有効です"} : std::vector<std::string>{};
}

// Each step: a frame or two submitted, then the mouse step, which must wait for them before it
// rewrites the label buffers, the command buffers and the uniform buffers.
TEST(NavigationView, DragsAndWheelMoveTheCameraAndRedrawCleanlyWithFramesInFlight) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    view.view_settings().show_origin = true;
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    auto step = [&](auto&& send) {
        view.ReDraw();
        view.ReDraw();
        const int frames = view.frames_presented();
        send();
        return view.frames_presented() - frames;
    };

    // Left drag: rotates; the axis depth directions follow the turn.
    const glm::mat4 start = view.view_camera().rotation;
    EXPECT_EQ(step([&] { press(view, CENTRE, Qt::LeftButton); }), 0);
    EXPECT_EQ(step([&] { move(view, {120, 75}, Qt::LeftButton); }), 1);
    EXPECT_EQ(step([&] { move(view, {125, 90}, Qt::LeftButton); }), 1);
    EXPECT_EQ(step([&] { release(view, {125, 90}, Qt::LeftButton); }), 0);  // the end of a drag picks nothing
    EXPECT_NE(view.view_camera().rotation, start);
    EXPECT_NE(view.axis_depth_directions()[0], 0.0f);
    EXPECT_FALSE(view.navigation().button_down);
    EXPECT_EQ(view.model_store().current_file, 1);  // unchanged: no pick

    // Right drag: pans by the mouse step.
    const glm::vec4 before = view.view_camera().rotation[3];
    press(view, CENTRE, Qt::RightButton);
    EXPECT_EQ(step([&] { move(view, {110, 70}, Qt::RightButton); }), 1);
    EXPECT_EQ(step([&] { release(view, {110, 70}, Qt::RightButton); }), 1);  // the origin labels redrawn
    const float s = view.view_camera().view_scale;
    EXPECT_NEAR(view.view_camera().rotation[3].x, before.x + 10 * s, 1e-4f);
    EXPECT_NEAR(view.view_camera().rotation[3].y, before.y + 5 * s, 1e-4f);

    // Middle drag up: zooms out; the wheel turned forward (away from the user) zooms in, and
    // zooms out with the older direction set.
    press(view, CENTRE, Qt::MiddleButton);
    EXPECT_EQ(step([&] { move(view, {100, 65}, Qt::MiddleButton); }), 1);
    release(view, {100, 65}, Qt::MiddleButton);
    EXPECT_NEAR(view.view_camera().view_scale, s * (1.0f + 3.0f * 10 / VIEW_H), 1e-5f);
    const float zoomed = view.view_camera().view_scale;
    EXPECT_EQ(step([&] { wheel(view, CENTRE, 120); }), 1);
    EXPECT_LT(view.view_camera().view_scale, zoomed);
    const float zoomed_in = view.view_camera().view_scale;
    view.view_settings().wheel_forward_zooms_out = true;
    EXPECT_EQ(step([&] { wheel(view, CENTRE, 120); }), 1);
    EXPECT_GT(view.view_camera().view_scale, zoomed_in);
    view.view_settings().wheel_forward_zooms_out = false;

    // Moves without a button do nothing.
    EXPECT_EQ(step([&] { move(view, {10, 10}, Qt::NoButton); }), 0);

    h.close();
    EXPECT_EQ(h.ui.messages, expected_notices());
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// A Ctrl + left drag moves the section plane with the cursor and rebuilds its outline; the
// ribbon is told.
TEST(NavigationView, CtrlDragMovesTheSection) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    view.view_settings().section_axis = SECTION_YZ;  // the plane across x
    view.view_settings().section_position = 5.0f;
    int moved = 0;
    view.set_section_moved_handler([&] { ++moved; });
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    const float s = view.view_camera().view_scale;
    press(view, CENTRE, Qt::LeftButton, true);
    move(view, {110, 75}, Qt::LeftButton, true);
    EXPECT_NEAR(view.view_settings().section_position, 5.0f + 10 * s, 1e-4f);
    EXPECT_EQ(moved, 1);
    EXPECT_GT(view.model_analyses().section.total, 0);
    EXPECT_NE(view.vertex_buffers()[VertexSlot::section].buffer, VkBuffer{VK_NULL_HANDLE});
    move(view, {190, 75}, Qt::LeftButton, true);
    EXPECT_EQ(view.view_settings().section_position, 18.0f);  // held at the models' bound
    release(view, {190, 75}, Qt::LeftButton, true);
    EXPECT_EQ(view.model_store().picked_file, -1);  // a drag, not a click

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// A view command turns the axes as a mouse rotation does: from below, the Z axis points away
// from the viewer and the XY cut face looks away, so its outline is depth-tested again.
TEST(NavigationView, ViewCommandsTurnTheAxesForTheSectionOutline) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    view.view_settings().section_axis = SECTION_XY;
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
    const ViewSettings& s = view.view_settings();
    for (const auto& [side, z_towards_viewer] : {std::pair{StandardView::top, true}, std::pair{StandardView::bottom, false},
                                                 std::pair{StandardView::iso, true}}) {
        view.look_from(view_from(standard_view_side(side)));
        const std::array<float, 3> dir = view.axis_depth_directions();
        EXPECT_EQ(dir[2] < 0.0f, z_towards_viewer) << static_cast<int>(side);
        EXPECT_EQ(section_outline_on_top(s.section_axis, s.section_inverse, dir), z_towards_viewer)
            << static_cast<int>(side);
    }
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// A right click on a model makes the clicked point the window centre: a click there then
// picks that model. A right click on the background after a pan brings the fitted centre back
// (without a rotation: no translation left).
TEST(NavigationView, RightClickRecentres) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    view.ReDraw();
    click(view, CENTRE, Qt::LeftButton);  // the fitted centre lies on file a
    EXPECT_EQ(view.model_store().current_file, 0);
    click(view, ON_B, Qt::RightButton);
    click(view, CENTRE, Qt::LeftButton);
    EXPECT_EQ(view.model_store().current_file, 1);

    const glm::vec4 centred = view.view_camera().rotation[3];
    press(view, CENTRE, Qt::RightButton);
    move(view, {140, 100}, Qt::RightButton);
    release(view, {140, 100}, Qt::RightButton);
    EXPECT_NE(view.view_camera().rotation[3], centred);
    view.ReDraw();
    click(view, BACKGROUND, Qt::RightButton);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(view.view_camera().rotation[3][i], 0.0f, 1e-3f);

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// The depth read-back of the last frame: file a's front face (z = 8) lies 5.5 units in front
// of the fitted centre (z = 2.5), which sits at depth 0.6 of a 5 * 20 deep range; the
// background keeps the cleared 1.0; a point outside the image reads nothing.
TEST(NavigationView, DepthReadBackOfTheLastFrame) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    view.ReDraw();
    vkDeviceWaitIdle(view.context().device);
    auto depth_at = [&](QPointF p) {
        return glReadPixels_depth(view.context(), view.render_targets(), static_cast<int>(p.x()),
                                  static_cast<int>(p.y()), VIEW_W, VIEW_H);
    };
    ASSERT_TRUE(depth_at(ON_A).has_value());
    EXPECT_NEAR(*depth_at(ON_A), 0.6f - 5.5f / 100.0f, 2e-4f);
    EXPECT_NEAR(*depth_at(ON_B), 0.6f - 2.5f / 100.0f, 2e-4f);
    EXPECT_EQ(*depth_at(BACKGROUND), 1.0f);
    EXPECT_FALSE(depth_at({-1, 10}).has_value());
    EXPECT_FALSE(depth_at({VIEW_W, 10}).has_value());
    EXPECT_FALSE(depth_at({10, VIEW_H}).has_value());
    // The view draws on after the read-back moved the depth image and back.
    const int frames = view.frames_presented();
    view.ReDraw();
    EXPECT_EQ(view.frames_presented(), frames + 1);

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
