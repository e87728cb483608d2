// Clicks in the running view answered by the ray pick (its limit lowered to the two boxes'
// 24 facets): the same files, facets, tooltips and status lines as the identification renders
// give in the picking view test, under the validation layer.
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "box_fixture.h"
#include "mouse_events.h"
#include "scene/draft.h"

namespace kelto::test {
namespace {

// Waits for the hierarchy the view builds on its worker after a rebuild.
bool ray_pick_built(CChildView& view) {
    view.rebuild_scene();
    return pump_until([&view] { return view.ray_pick_ready(); });
}

TEST(RayPickView, FilePicksAndFacetPicksAnswerAsTheIdentificationRenders) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    view.set_ray_pick_facets(1);
    ModelStore& store = view.model_store();
    ASSERT_EQ(add_command_line_files(store, files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
    ASSERT_TRUE(ray_pick_built(view));

    // The background keeps the current file, its tooltip and the status line.
    const struct { QPointF at; std::int32_t file; const char* tooltip; bool status; } clicks[] = {
        {ON_A, 0, "a.stl", true}, {ON_B, 1, "b.stl", true}, {BACKGROUND, 1, "b.stl", false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.tooltip);
        h.ui.status_texts.clear();
        click(view, c.at, Qt::LeftButton);
        EXPECT_EQ(store.current_file, c.file);
        EXPECT_EQ(view.tooltip_text(), c.tooltip);
        if (c.status) {
            EXPECT_EQ(h.ui.status_texts, std::vector<std::string>{store.status_line(c.file)});
        } else {
            EXPECT_TRUE(h.ui.status_texts.empty());
        }
    }
    EXPECT_TRUE(view.ray_pick_ready());  // a pick changes no facet: the hierarchy stays

    // Draft along Z: a click picks the facet. a's front facet 10 faces +Z, 90°.
    draft_pass(view.model_store(), view.model_analyses().draft, DRAFT_Z);
    view.view_settings().draft_axis = DRAFT_Z;
    ASSERT_TRUE(ray_pick_built(view));
    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 10);
    EXPECT_EQ(view.tooltip_text(), "90.00°");
    click(view, BACKGROUND, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, -1);
    EXPECT_EQ(store.picked_facet, -1);

    // Back faces shown and a cut open at z = 6: through the opening the inside of a's bottom,
    // facet 9, from behind, with the reversed normal's angle.
    view.view_settings().backface_mode = BACKFACE_MODEL;
    view.view_settings().section_axis = SECTION_XY;
    view.view_settings().section_position = 6.0f;
    ASSERT_TRUE(ray_pick_built(view));
    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 9);
    EXPECT_EQ(view.tooltip_text(), "90.00°");
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
