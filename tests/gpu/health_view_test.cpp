// The health check in the running view, under the validation layer: its overlay buffers follow
// the check and the picked problem, a click on a facet names the facet's problems, and the turn
// onto a problem puts it in the middle of the view.
//
// The scene of box_fixture.h with file a's facet 11 (the upper-left half of its front face,
// z = 8) left out: a hole of three open edges, one of them the diagonal facet 10 shares.
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "app/health_command.h"
#include "box_fixture.h"
#include "mouse_events.h"
#include "scene/health_overlay.h"

namespace kelto::test {
namespace {

struct HoleScene {
    TempDir dir;
    std::vector<std::string> files;
    HoleScene() {
        std::vector<Facet> a = box({0, 0, 0}, {10, 20, 8});
        a.pop_back();
        files = {dir.write("a.stl", binary_stl(a)), dir.write("b.stl", binary_stl(box({12, 2, -3}, {18, 9, 5})))};
    }
};

TEST(HealthView, OverlayTooltipAndTheTurnOntoAProblem) {
    const HoleScene scene;
    ViewHarness h;
    CChildView& view = h.view();
    ModelStore& store = view.model_store();
    ASSERT_EQ(add_command_line_files(store, scene.files), 2);
    view.view_settings().health_check = true;
    view.view_analyses().health.reports = store_health(store);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 6u);  // three open edges
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_facets].vertex_count, 0u);

    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 10);
    EXPECT_EQ(view.tooltip_text(), "面 10: 開いた辺");
    click(view, ON_B, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 1);
    EXPECT_EQ(view.tooltip_text(), "面 " + std::to_string(store.picked_facet) + ": 問題なし");

    // The hole picked in the list: drawn again in cyan, seen from the front (+Z) in the middle.
    const HealthProblemId hole{0, HealthProblemKind::hole, 0};
    const std::optional<HealthFocus> focus = health_problem_focus(store, view.view_analyses().health.reports, hole);
    ASSERT_TRUE(focus);
    view.view_analyses().health.highlight = hole;
    const int frames = view.frames_presented();
    view.focus_on({focus->side[0], focus->side[1], focus->side[2]}, {focus->min[0], focus->min[1], focus->min[2]},
                  {focus->max[0], focus->max[1], focus->max[2]});
    EXPECT_GT(view.frames_presented(), frames);
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 12u);
    const Camera& camera = view.view_camera();
    const glm::vec4 centre = camera.projection * camera.rotation * camera.view_matrix * glm::vec4(5.0f, 10.0f, 8.0f, 1.0f);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-4);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-4);

    // The check off: no overlay, and a click picks the file again.
    view.view_settings().health_check = false;
    view.rebuild_scene();
    EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 0u);
    // World (8, 4) on the front face, in facet 10: the hole's box fills 0.7 of the 150-pixel
    // height, 5.25 pixels a unit, around the hole's centre (5, 10).
    click(view, {116, 106}, Qt::LeftButton);
    EXPECT_EQ(view.tooltip_text(), "a.stl");

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
