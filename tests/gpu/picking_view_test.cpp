// Picking in the running view: a click renders the identification colours off screen, reads
// back the pixel under the cursor and picks the file or the facet there, under the validation
// layer.
#include "view_harness.h"

#include "app/command_line_scene.h"
#include "box_fixture.h"
#include "mouse_events.h"
#include "scene/draft.h"

namespace kelto::test {
namespace {

// A click on a model makes its file the current one: status line and tooltip name it; a click
// on the background keeps the current file, its status line and the frame.
TEST(PickingView, ClickPicksTheFileUnderTheCursorOrNothing) {
    const TwoBoxFiles files;
    ViewHarness h(/*synchronization_validation=*/true);
    CChildView& view = h.view();
    ASSERT_EQ(add_command_line_files(view.model_store(), files.files), 2);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));
    ModelStore& store = view.model_store();

    const struct { QPointF at; std::int32_t file; const char* tooltip; } clicks[] = {
        {ON_A, 0, "a.stl"}, {ON_B, 1, "b.stl"}, {ON_A, 0, "a.stl"}, {BACKGROUND, 0, ""}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.tooltip);
        view.ReDraw();  // a frame in flight
        const int frames = view.frames_presented();
        h.ui.status_texts.clear();
        const bool background = *c.tooltip == 0;
        click(view, c.at, Qt::LeftButton);
        EXPECT_EQ(store.current_file, c.file);
        EXPECT_EQ(store.current_path, files.files[static_cast<std::size_t>(c.file)]);
        EXPECT_EQ(view.tooltip_text(), c.tooltip);
        if (background) {
            EXPECT_TRUE(h.ui.status_texts.empty());
            EXPECT_EQ(view.frames_presented(), frames);
        } else {
            ASSERT_EQ(h.ui.status_texts.size(), 1u);
            EXPECT_EQ(h.ui.status_texts[0], store.status_line(c.file));
            EXPECT_EQ(view.frames_presented(), frames + 1);  // redrawn with the new selected-file box
        }
        EXPECT_EQ(store.picked_file, -1);               // a file pick leaves the facet pick alone
        // The tooltip goes with the first counted move of the next drag.
        press(view, CENTRE, Qt::LeftButton);
        move(view, {101, 75}, Qt::LeftButton);
        release(view, {101, 75}, Qt::LeftButton);
        EXPECT_EQ(view.tooltip_text(), "");
    }

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// With draft colouring on a click picks the facet: file a's front facet 10 faces +Z, 90° against
// the Z pull (-90° reversed) and outlined in white; the background clears the facet pick
// without a redraw. Ctrl held with a section on picks a facet too, measured against +Z.
TEST(PickingView, ClickPicksTheFacetWithDraftOrCtrlWithASection) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    ModelStore& store = view.model_store();
    ASSERT_EQ(add_command_line_files(store, files.files), 2);
    view.view_settings().draft_axis = DRAFT_Z;
    draft_pass(store, view.model_analyses().draft, DRAFT_Z);
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 10);
    EXPECT_EQ(view.tooltip_text(), "90.00°");
    EXPECT_EQ(view.pick_highlight_colour(), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(store.current_file, 1);  // a facet pick leaves the current file alone

    view.view_settings().draft_inverse = true;
    click(view, ON_B, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 1);
    EXPECT_TRUE(store.picked_facet == 10 || store.picked_facet == 11) << store.picked_facet;
    EXPECT_EQ(view.tooltip_text(), "-90.00°");

    const int frames = view.frames_presented();
    click(view, BACKGROUND, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, -1);
    EXPECT_EQ(store.picked_facet, -1);
    EXPECT_EQ(view.frames_presented(), frames);

    // Draft off, a section on: Ctrl at the press makes it a facet pick, without Ctrl a file pick.
    view.view_settings().draft_axis = DRAFT_NONE;
    view.view_settings().draft_inverse = false;
    // The kept half is z >= 6: file a's front face stays, file b (z <= 5) is cut away whole.
    view.view_settings().section_axis = SECTION_XY;
    view.view_settings().section_position = 6.0f;
    view.view_settings().section_inverse = true;
    view.rebuild_scene();
    click(view, ON_A, Qt::LeftButton, true);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 10);
    EXPECT_EQ(view.tooltip_text(), "90.00°");
    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.current_file, 0);
    EXPECT_EQ(view.tooltip_text(), "a.stl");
    click(view, ON_B, Qt::LeftButton, true);  // only the ghost of file b is there
    EXPECT_EQ(store.picked_file, -1);

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// Back faces shown and file a cut open at z = 6 (the kept half is z <= 6): through the opening
// the click sees the inside of a's bottom, facet 9, from behind. Its angle is that of the
// reversed normal: +Z, 90°, where the facet's own normal -Z would give -90°.
TEST(PickingView, ABackFaceSeenThroughACutGivesTheAngleOfTheReversedNormal) {
    const TwoBoxFiles files;
    ViewHarness h;
    CChildView& view = h.view();
    ModelStore& store = view.model_store();
    ASSERT_EQ(add_command_line_files(store, files.files), 2);
    ViewSettings& s = view.view_settings();
    s.backface_mode = BACKFACE_MODEL;
    s.draft_axis = DRAFT_Z;
    draft_pass(store, view.model_analyses().draft, DRAFT_Z);
    s.section_axis = SECTION_XY;
    s.section_position = 6.0f;
    ASSERT_TRUE(h.show(VIEW_W, VIEW_H));

    click(view, ON_A, Qt::LeftButton);
    EXPECT_EQ(store.picked_file, 0);
    EXPECT_EQ(store.picked_facet, 9);
    EXPECT_EQ(view.tooltip_text(), "90.00°");

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

}  // namespace
}  // namespace kelto::test
