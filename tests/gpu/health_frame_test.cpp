// The health check from the ribbon, under the validation layer: 健全性チェック runs the check on its
// worker, fills the problem list and the guide's figures and draws the overlay; a row picked in
// the list is highlighted; a file opened while the check is on is checked too; switched off, the
// list, the figures and the overlay go. 修復して保存… writes the mended file through its chooser.
#include "frame_fixture.h"
#include "view_harness.h"

#include "app/command_table.h"
#include "app/health_command.h"
#include "app/health_panel.h"
#include "app/main_frame.h"
#include "platform/qt_ui.h"
#include "scene/health_overlay.h"

#include <QDockWidget>
#include <QLabel>
#include <QTreeWidget>

namespace kelto::test {
namespace {

std::vector<Facet> box_less_a_facet() {
    std::vector<Facet> f = box({0, 0, 0}, {10, 6, 4});
    f.pop_back();
    return f;
}

TEST(HealthFrame, TheCheckFromTheRibbonListsDrawsAndGoesOff) {
    start_application();
    const TempDir dir;
    const std::string open = dir.write("open.stl", binary_stl(box_less_a_facet()));
    const std::string sound = dir.write("sound.stl", binary_stl(box({20, 0, 0}, {25, 5, 5})));
    ValidationCounter validation;
    const ValidationHook hook = validation.hook(false);
    QtUi ui;
    {
        CMainFrame frame(ui, &hook);
        frame.resize_view(320, 240);
        frame.show();
        CChildView& view = frame.view();
        ASSERT_TRUE(pump_until([&] { return view.is_prepared() && view.frames_presented() > 0; }));
        frame.open_files({open});
        HealthPanel& panel = frame.health_panel();
        EXPECT_FALSE(panel.dock()->isVisible());

        frame.run_command(ID_ANALYSIS_HEALTH);
        EXPECT_TRUE(view.view_settings().health_check);
        EXPECT_TRUE(frame.command_action(ID_ANALYSIS_HEALTH)->isChecked());
        panel.wait_for_run();
        EXPECT_TRUE(panel.dock()->isVisible());
        ASSERT_EQ(view.view_analyses().health.reports.size(), 1u);
        EXPECT_EQ(frame.guide_pane()->text().toStdString(), health_status_text(0, view.view_analyses().health.reports[0]));
        EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 6u);
        QTreeWidget* list = panel.problem_list();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "open.stl");
        EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "開いています");
        ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
        QTreeWidgetItem* hole = list->topLevelItem(0)->child(0);
        EXPECT_EQ(hole->text(0).toStdString(), "穴 1");
        EXPECT_EQ(hole->text(1).toStdString(), "3 辺");

        panel.pick_row(hole);
        EXPECT_EQ(view.view_analyses().health.highlight, (HealthProblemId{0, HealthProblemKind::hole, 0}));
        EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 12u);

        // A file opened while the check is on is checked with the others.
        frame.open_files({sound});
        panel.wait_for_run();
        ASSERT_EQ(view.view_analyses().health.reports.size(), 2u);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "問題なし");
        EXPECT_FALSE(view.view_analyses().health.highlight);

        // 修復して保存… through its chooser: the current file (the sound box) as proposed.
        std::string proposed;
        frame.set_repair_save_chooser([&](const std::string& p) -> std::optional<std::string> {
            proposed = p;
            return p;
        });
        frame.run_command(ID_ANALYSIS_REPAIR_SAVE);
        EXPECT_EQ(proposed, (dir.path() / "sound-repaired.stl").string());
        EXPECT_TRUE(std::filesystem::exists(proposed));
        EXPECT_EQ(frame.status_pane()->text().toStdString().rfind("修復して保存: ", 0), 0u);

        frame.run_command(ID_ANALYSIS_HEALTH);
        EXPECT_FALSE(view.view_settings().health_check);
        EXPECT_FALSE(panel.dock()->isVisible());
        EXPECT_TRUE(view.view_analyses().health.reports.empty());
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(frame.guide_pane()->text().toStdString(), GUIDE_TEXT);
        EXPECT_EQ(view.vertex_buffers()[VertexSlot::health_lines].vertex_count, 0u);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(validation.count, 0);
    for (const std::string& m : validation.texts) ADD_FAILURE() << m;
}

}  // namespace
}  // namespace kelto::test
