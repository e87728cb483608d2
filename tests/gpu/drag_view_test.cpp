// Drags on a scene whose full frame is slower than the budget: the steps draw the reduced copy
// (here the budget is 0 ms and the copy holds at most 300 facets, so the small test scene
// takes that road), and the release draws the full scene again, pixel for pixel the frame a
// plain rebuild draws for the same camera and section. Draft colours and a section are on;
// the validation layer with its synchronisation checks watches every step.
//
//   +----------------------+
//   | [triad]   (  ball  ) |   a finely divided ball (file a) beside a box (file b),
//   |           [  box  ]  |   coloured by draft angle, cut by the YZ plane
//   +----------------------+
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "mouse_events.h"
#include "render/trace.h"
#include "screenshot_png.h"
#include "tests/model/stl_fixtures.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <unistd.h>

namespace kelto::test {
namespace {

constexpr int W = 240, H = 180;
constexpr QPointF MIDDLE{120, 90};

// A ball of radius 10 at the origin, 40 rings of 48 facets, outward.
std::vector<Facet> ball() {
    std::vector<Facet> out;
    auto point = [](int i, int j) {
        const double t = std::numbers::pi * i / 40, p = 2 * std::numbers::pi * j / 24;
        return std::array<float, 3>{float(10 * std::sin(t) * std::cos(p)), float(10 * std::sin(t) * std::sin(p)),
                                    float(10 * std::cos(t))};
    };
    auto facet = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        out.push_back({{n[0] / len, n[1] / len, n[2] / len}, {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
    };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 24; ++j) {
            if (i != 39) facet(point(i, j), point(i + 1, j), point(i + 1, j + 1));
            if (i != 0) facet(point(i, j), point(i + 1, j + 1), point(i, j + 1));
        }
    return out;
}

struct BallAndBox {
    TempDir dir;
    std::vector<std::string> files{dir.write("ball.stl", binary_stl(ball())),
                                   dir.write("box.stl", binary_stl(box({12, -6, -4}, {20, 4, 6})))};
};

// A fresh view of the ball and the box, draft colours on, cut by the YZ plane at x = 3. With
// `copy` the budget is 0 ms and the copy holds at most 300 facets, so drag steps draw the
// copy; without, the view drags the full scene as it always did.
class DragScene {
public:
    explicit DragScene(bool copy) {
        CChildView& v = view();
        v.set_drag_copy_policy({.enabled = copy, .budget_ms = 0.0, .facet_limit = 300});
        Options options;
        options.settings.draft_axis = DRAFT_Z;
        options.settings.section_axis = SECTION_YZ;
        options.section_position = 3.0f;
        EXPECT_EQ(add_command_line_files(v.model_store(), files.files), 2);
        apply_command_line_settings(options, v.model_store(), v.model_analyses(), v.view_settings());
        EXPECT_TRUE(h.show(W, H));
        // The copy is made on its worker; the frame time is known after the first frames.
        int frames = 0;
        EXPECT_TRUE(pump_until([&] {
            v.ReDraw();
            return copy ? v.drags_draw_reduced_copy() : ++frames > 3;
        }));
    }
    ~DragScene() {
        h.close();
        EXPECT_EQ(h.ui.messages, trace_enabled ? std::vector<std::string>{"validationが有効です"} : std::vector<std::string>{});
        EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
    }

    CChildView& view() { return h.view(); }

    // The picture of the frame that `draw` presents (a merged step is waited for).
    Picture frame_of(const std::function<void()>& draw) {
        bool saved = false;
        view().capture_next_frame(path, [&](bool ok, const std::string&) { saved = ok; });
        draw();
        EXPECT_TRUE(pump_until([&] { return saved && !view().drag_step_pending(); }));
        Picture p;
        EXPECT_TRUE(read_png(path, p));
        std::remove(path.c_str());
        return p;
    }
    // The picture the view shows now.
    Picture still() { return frame_of([&] { view().ReDraw(); }); }

private:
    BallAndBox files;
    ViewHarness h{/*synchronization_validation=*/true};
    const std::string path = testing::TempDir() + "kelto_drag_" + std::to_string(getpid()) + ".png";
};

// A left drag of two steps (Ctrl held: the section plane moves), then the release.
struct DragRun {
    Picture last_step;  // the frame of the drag's last step
    Picture still;      // what the view shows after the release
    bool copy_drawn = false;
};

DragRun drag_once(bool copy, bool ctrl) {
    DragScene scene(copy);
    CChildView& view = scene.view();
    DragRun run;
    press(view, MIDDLE, Qt::LeftButton, ctrl);
    move(view, {110, 95}, Qt::LeftButton, ctrl);
    run.last_step = scene.frame_of([&] { move(view, {100, 100}, Qt::LeftButton, ctrl); });
    run.copy_drawn = view.drawing_reduced_copy();
    release(view, {100, 100}, Qt::LeftButton, ctrl);
    EXPECT_FALSE(view.drawing_reduced_copy());
    run.still = scene.still();
    if (ctrl) {
        EXPECT_LT(view.view_settings().section_position, 3.0f);
    }
    return run;
}

// A pan there and back again (the fitted view has no translation, so the way back is exact):
// the picture after the release is the picture before the drag.
TEST(DragView, PanThereAndBackLeavesThePictureAsBefore) {
    DragScene scene(true);
    CChildView& view = scene.view();
    const Picture before = scene.still();
    press(view, MIDDLE, Qt::RightButton);
    const Picture away = scene.frame_of([&] { move(view, {150, 110}, Qt::RightButton); });
    EXPECT_TRUE(view.drawing_reduced_copy());
    move(view, MIDDLE, Qt::RightButton);
    release(view, MIDDLE, Qt::RightButton);
    const Picture after = scene.still();
    ASSERT_EQ(before.width, W);
    EXPECT_EQ(after.rgba, before.rgba);
    EXPECT_NE(away.rgba, before.rgba);
}

TEST(DragView, RotateDrawsTheCopyAndTheReleaseLeavesThePictureOfAFullDrag) {
    const DragRun with = drag_once(true, false);
    const DragRun without = drag_once(false, false);
    EXPECT_TRUE(with.copy_drawn);
    EXPECT_FALSE(without.copy_drawn);
    ASSERT_EQ(with.still.width, W);
    EXPECT_EQ(with.still.rgba, without.still.rgba);
    EXPECT_EQ(without.still.rgba, without.last_step.rgba);
    EXPECT_NE(with.last_step.rgba, without.last_step.rgba);  // the copy is coarser than the ball
}

// The section drag cuts the copy while it moves; the release cuts the full scene where the
// plane was left.
TEST(DragView, SectionDragCutsTheCopyAndTheReleaseTheFullScene) {
    const DragRun with = drag_once(true, true);
    const DragRun without = drag_once(false, true);
    EXPECT_TRUE(with.copy_drawn);
    ASSERT_EQ(with.still.width, W);
    EXPECT_EQ(with.still.rgba, without.still.rgba);
    EXPECT_NE(with.last_step.rgba, without.last_step.rgba);
}

}  // namespace
}  // namespace kelto::test
