// The main frame around the view: its title, panes and ribbon at start, the Open command through
// its chooser seam (the remembered folder, the status line), commands that switch a setting and
// rebuild under the validation layer, Clear, the first-run sample and the load-progress dialog.
// The per-user settings live in a temporary folder for the whole run; no dialog is ever shown.
#include "frame_fixture.h"
#include "mouse_events.h"
#include "view_harness.h"

#include "app/command_table.h"
#include "app/file_open.h"
#include "app/load_failure.h"
#include "app/main_frame.h"
#include "platform/qt_ui.h"
#include "tests/model/stl_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kelto::test {
namespace {

std::string text_of(QLabel* label) { return label->text().toStdString(); }

// The status pane's text area ends 10 pixels inside the frame's client width.
int status_text_right_inset(CMainFrame& frame) {
    QLabel* pane = frame.status_pane();
    const int right = pane->mapTo(&frame, QPoint(pane->width(), 0)).x() - pane->contentsMargins().right();
    return frame.width() - right;
}

TEST(MainFrame, StartsTitledWithTheGuideABlankStatusAndTheDefaultChecks) {
    start_application();
    QtUi ui;
    CMainFrame frame(ui);
    EXPECT_EQ(frame.windowTitle().toStdString(), "Kelto");
    EXPECT_EQ(text_of(frame.guide_pane()), GUIDE_TEXT);
    EXPECT_EQ(text_of(frame.status_pane()), std::string(54, ' '));
    EXPECT_TRUE(frame.status_pane()->alignment() & Qt::AlignRight);

    std::vector<std::int32_t> checked;
    for (const CommandDescriptor& c : COMMANDS)
        if (frame.command_action(c.id)->isChecked()) checked.push_back(c.id);
    EXPECT_EQ(checked, (std::vector<std::int32_t>{ID_VIEW_COORDINATE, ID_VIEW_SHADING, ID_VIEW_BOUNDING_SEL,
                                                  ID_SETTING_BACKFACE_HIDDEN}));
    // Of the quick access toolbar only Open works.
    for (const CommandId id : QUICK_ACCESS)
        EXPECT_EQ(frame.command_action(id)->isEnabled(), id == ID_FILE_OPEN) << id;

    std::vector<std::string> tabs;
    for (int i = 0; i < frame.ribbon()->count(); ++i) tabs.push_back(frame.ribbon()->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"ホーム", "外形表示", "断面", "勾配", "解析", "設定"}));

    const std::unique_ptr<QDialog> about = frame.make_about_box();
    EXPECT_EQ(about->windowTitle().toStdString(), "バージョン情報");
    EXPECT_EQ(about->findChild<QLabel*>("about_text")->text().toStdString(), "Kelto version 0.80");
}

TEST(MainFrame, OpenSwitchAndClearUnderValidation) {
    start_application();
    const TempDir dir;
    const std::string path = box_file(dir, "box.stl");
    ValidationCounter validation;
    const ValidationHook hook = validation.hook(false);
    QtUi ui;
    {
        CMainFrame frame(ui, &hook);
        frame.resize_view(320, 240);
        frame.show();
        CChildView& view = frame.view();
        ASSERT_TRUE(pump_until([&] { return view.is_prepared() && view.frames_presented() > 0; }));
        EXPECT_EQ(view.view_size().view_width, 320);
        EXPECT_EQ(view.view_size().view_height, 240);
        EXPECT_EQ(status_text_right_inset(frame), STATUS_PANE_RIGHT_INSET);

        // Open: the chooser starts at the root, the folder is remembered, the status line shown.
        std::string start_folder;
        frame.set_file_chooser([&](const std::string& start) -> std::optional<std::string> {
            start_folder = start;
            return path;
        });
        frame.run_command(ID_FILE_OPEN);
        EXPECT_EQ(start_folder, "/");
        EXPECT_EQ(read_last_path(), dir.path().string());
        ASSERT_EQ(view.model_store().file_count, 1);
        EXPECT_EQ(text_of(frame.status_pane()), view.model_store().status_line(0));
        EXPECT_TRUE(view.is_prepared());
        EXPECT_EQ(status_text_right_inset(frame), STATUS_PANE_RIGHT_INSET);

        // A cancelled dialog changes nothing; the next one starts in the remembered folder.
        frame.set_file_chooser([&](const std::string& start) -> std::optional<std::string> {
            start_folder = start;
            return std::nullopt;
        });
        frame.run_command(ID_FILE_OPEN);
        EXPECT_EQ(start_folder, dir.path().string());
        EXPECT_EQ(view.model_store().file_count, 1);

        // Commands switch their setting, rebuild and show the new check state.
        frame.run_command(ID_VIEW_WIREFRAME);
        EXPECT_EQ(view.view_settings().display_mode, DISPLAY_WIREFRAME);
        EXPECT_TRUE(frame.command_action(ID_VIEW_WIREFRAME)->isChecked());
        EXPECT_FALSE(frame.command_action(ID_VIEW_SHADING)->isChecked());
        frame.run_command(ID_VIEW_ORIGIN);
        EXPECT_TRUE(frame.command_action(ID_VIEW_ORIGIN)->isChecked());
        frame.run_command(ID_DRAFT_Z);
        EXPECT_TRUE(view.model_store().draft_done[0]);
        EXPECT_TRUE(frame.command_action(ID_DRAFT_Z)->isChecked());
        frame.run_command(ID_DRAFT_INVERSE);
        frame.run_command(ID_SETTING_BACKFACE_RED);

        // The section: the plane through the middle, the list of every unit, a typed position.
        frame.run_command(ID_SECTION_XY);
        EXPECT_FLOAT_EQ(view.view_settings().section_position, 5.0f);
        EXPECT_EQ(frame.section_combo()->currentText().toStdString(), "       5.000000");
        EXPECT_EQ(frame.section_combo()->count(), 11);
        frame.section_combo_entered("1e9");
        EXPECT_FLOAT_EQ(view.view_settings().section_position, 10.0f);
        EXPECT_EQ(frame.section_combo()->currentText().toStdString(), "       10.00000");
        frame.section_combo_entered("  2.5");
        EXPECT_FLOAT_EQ(view.view_settings().section_position, 2.5f);
        EXPECT_GT(view.model_store().section_total, 0);

        // A Ctrl + left drag across the YZ plane (seen edge-on from the front) moves it, and the
        // section box follows.
        {
            using namespace kelto::test;
            frame.run_command(ID_SECTION_YZ);
            const float centre = view.view_settings().section_position;
            const QPointF from(160, 120), to(150, 120);
            press(view, from, Qt::LeftButton, true);
            move(view, to, Qt::LeftButton, true);
            release(view, to, Qt::LeftButton, true);
            EXPECT_NE(view.view_settings().section_position, centre);
            EXPECT_EQ(frame.section_combo()->currentText().toStdString(),
                      format_position(view.view_settings().section_position));
            frame.run_command(ID_SECTION_XY);
        }
        frame.run_command(ID_SECTION_INVERSE);
        frame.run_command(ID_VIEW_FIT);
        EXPECT_TRUE(view.is_prepared());

        frame.resize_view(400, 260);
        ASSERT_TRUE(pump_until([&] { return view.is_prepared() && view.view_size().view_width == 400; }));
        frame.show_status_text(view.model_store().status_line(0));
        EXPECT_EQ(status_text_right_inset(frame), STATUS_PANE_RIGHT_INSET);

        // Clear: the store empties and the pane blanks; the settings stay.
        frame.run_command(ID_VIEW_CLEAR);
        EXPECT_EQ(view.model_store().file_count, 0);
        EXPECT_EQ(text_of(frame.status_pane()), "");
        EXPECT_EQ(view.view_settings().section_axis, SECTION_XY);
        EXPECT_EQ(view.view_settings().display_mode, DISPLAY_WIREFRAME);
        EXPECT_TRUE(view.is_prepared());

        // Open into the emptied store: cut at the unchanged position, coloured at once.
        frame.set_file_chooser([&](const std::string&) -> std::optional<std::string> { return path; });
        frame.run_command(ID_FILE_OPEN);
        EXPECT_EQ(view.model_store().file_count, 1);
        EXPECT_TRUE(view.model_store().draft_done[0]);
        EXPECT_GT(view.model_store().section_total, 0);
        EXPECT_GT(view.frames_presented(), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(validation.count, 0);
    for (const std::string& m : validation.texts) ADD_FAILURE() << m;
}

// 断面出力: disabled until a section is on, then the chosen file gets the drawing of the cut; a
// cancelled dialog writes nothing and a file that cannot be written gets the message box.
TEST(MainFrame, SectionDrawingIsSavedThroughTheChooser) {
    start_application();
    const TempDir dir;
    const std::string path = box_file(dir, "box.stl");
    QtUi ui;
    CMainFrame frame(ui);
    frame.resize_view(320, 240);
    frame.show();
    CChildView& view = frame.view();
    ASSERT_TRUE(pump_until([&] { return view.is_prepared(); }));
    frame.set_file_chooser([&](const std::string&) -> std::optional<std::string> { return path; });
    frame.run_command(ID_FILE_OPEN);
    QAction* save = frame.command_action(ID_SECTION_EXPORT);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());

    frame.run_command(ID_SECTION_XY);
    EXPECT_TRUE(save->isEnabled());
    std::string proposed;
    const std::string svg = (dir.path() / "cut.svg").string();
    frame.set_save_chooser([&](const std::string& start) -> std::optional<std::string> {
        proposed = start;
        return svg;
    });
    frame.run_command(ID_SECTION_EXPORT);
    // In the folder of the last file opened, named after the part, the plane and the position.
    EXPECT_EQ(proposed, (dir.path() / "box_XY_5.000.svg").string());
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    // The one slanted facet cut at z = 5: a single open chain across y = 4.5.
    EXPECT_NE(text.str().find("<polyline points=\"6,4.5 1,4.5\"/>"), std::string::npos)
        << text.str();

    const std::string dxf = (dir.path() / "cut.dxf").string();
    frame.set_save_chooser([&](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    frame.run_command(ID_SECTION_EXPORT);
    EXPECT_FALSE(std::filesystem::exists(dxf));

    const std::string nowhere = (dir.path() / "no-such-folder" / "cut.dxf").string();
    frame.set_save_chooser([&](const std::string&) -> std::optional<std::string> { return nowhere; });
    ::testing::internal::CaptureStderr();
    frame.run_command(ID_SECTION_EXPORT);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ 断面出力 ]\n\n   > 断面を保存できませんでした。\n   > " + nowhere), std::string::npos) << err;

    frame.run_command(ID_SECTION_XY);  // off again
    EXPECT_FALSE(save->isEnabled());
}

// What the program writes to stderr (its message boxes, without a user) while `run` runs.
std::string stderr_of(const TempDir& dir, const std::function<void()>& run) {
    const std::string path = (dir.path() / "stderr.txt").string();
    std::fflush(stderr);
    const int saved = dup(2);
    if (!std::freopen(path.c_str(), "w", stderr)) return "(stderr not captured)";
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A refused file shows the store's box, then the load-failure box, and the view is re-fitted all
// the same; a file that cannot be opened shows only its own message, ends the command after the
// folder was remembered, and leaves the view drawn.
TEST(MainFrame, OpenFailuresShowTheirBoxesAndTheViewStaysDrawn) {
    start_application();
    const TempDir dir;
    const std::string path = box_file(dir, "box.stl");
    const std::string missing = (dir.path() / "gone" / "missing.stl").string();
    ValidationCounter validation;
    const ValidationHook hook = validation.hook(false);
    QtUi ui;
    {
        CMainFrame frame(ui, &hook);
        frame.resize_view(240, 180);
        frame.show();
        CChildView& view = frame.view();
        ASSERT_TRUE(pump_until([&] { return view.is_prepared() && view.frames_presented() > 0; }));
        std::string chosen = path;
        frame.set_file_chooser([&](const std::string&) -> std::optional<std::string> { return chosen; });
        frame.run_command(ID_FILE_OPEN);
        ASSERT_EQ(view.model_store().file_count, 1);

        const int before = view.frames_presented();
        // One box, naming the file; no second, generic one.
        const std::string twice = stderr_of(dir, [&] { frame.run_command(ID_FILE_OPEN); });
        EXPECT_EQ(twice, path + "\nすでにロード済みです。\n");
        EXPECT_EQ(view.model_store().file_count, 1);
        EXPECT_TRUE(view.is_prepared());
        EXPECT_GT(view.frames_presented(), before);

        frame.run_command(ID_VIEW_CLEAR);
        chosen = missing;
        const std::string gone = stderr_of(dir, [&] { frame.run_command(ID_FILE_OPEN); });
        EXPECT_NE(gone.find("missing.stl"), std::string::npos) << gone;
        EXPECT_EQ(gone.find(LOAD_FAILURE_MESSAGE), std::string::npos) << gone;
        EXPECT_EQ(read_last_path(), (dir.path() / "gone").string());
        EXPECT_EQ(view.model_store().file_count, 0);
        EXPECT_TRUE(view.is_prepared());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(validation.count, 0);
    for (const std::string& m : validation.texts) ADD_FAILURE() << m;
}

// A file opened into the scene but given up by the view because the device cannot hold it (the
// test seam's heap of 500,000 bytes, a grid of 518,400 bytes of facets) gets the GPU-memory box
// and stays out of the recent files; the file before it stays first there.
TEST(MainFrame, AFileTheDeviceCannotHoldStaysOutOfTheRecentFiles) {
    start_application();
    const TempDir dir;
    const std::string box = box_file(dir, "box.stl");
    const std::string grid = dir.write("grid.stl", binary_stl(square_grid(60)));
    ValidationCounter validation;
    const ValidationHook hook = validation.hook(false);
    QtUi ui;
    {
        CMainFrame frame(ui, &hook);
        frame.resize_view(240, 180);
        frame.show();
        CChildView& view = frame.view();
        ASSERT_TRUE(pump_until([&] { return view.is_prepared() && view.frames_presented() > 0; }));
        std::string chosen = box;
        frame.set_file_chooser([&](const std::string&) -> std::optional<std::string> { return chosen; });
        frame.run_command(ID_FILE_OPEN);
        chosen = grid;
        setenv("KELTO_TEST_MEMORY", "heap=500000", 1);
        const std::string boxes = stderr_of(dir, [&] { frame.run_command(ID_FILE_OPEN); });
        unsetenv("KELTO_TEST_MEMORY");
        EXPECT_NE(boxes.find(upload_refusal_message(UploadResult::out_of_memory, grid)), std::string::npos) << boxes;
        EXPECT_EQ(view.model_store().file_count, 1);
        EXPECT_EQ(read_recent_files(), std::vector<std::string>{box});
        EXPECT_TRUE(view.is_prepared());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(validation.count, 0);
    for (const std::string& m : validation.texts) ADD_FAILURE() << m;
}

TEST(FileOpen, TheSampleLoadsOnlyWhileNoFolderIsRemembered) {
    start_application();
    const TempDir dir;
    const std::string sample = box_file(dir, "sample-part.stl");
    RecordingUi ui;
    ModelStore store(ui);
    EXPECT_FALSE(load_first_run_sample(store, (dir.path() / "missing.stl").string()));
    EXPECT_EQ(read_last_path(), "");
    EXPECT_TRUE(load_first_run_sample(store, sample));
    EXPECT_EQ(store.file_count, 1);
    EXPECT_EQ(read_last_path(), dir.path().string());
    ModelStore later(ui);
    EXPECT_FALSE(load_first_run_sample(later, sample));
    EXPECT_EQ(later.file_count, 0);
}

TEST(ProgressDialog, ShowsTheCountMovesTheBarAndItsCloseButtonCancels) {
    start_application();
    QtUi ui;
    QWidget owner;
    ui.set_parent(&owner);
    ui.progress_show("123,456 facets");
    const CFileLoadProgDialog* progress = ui.progress_dialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->dialog()->windowTitle().toStdString(), "STLファイル入力中...");
    EXPECT_FALSE(progress->dialog()->isModal());
    EXPECT_TRUE(progress->dialog()->isVisible());
    EXPECT_TRUE(progress->dialog()->windowFlags() & Qt::WindowCloseButtonHint);  // closing it cancels the read
    EXPECT_EQ(progress->bar()->minimum(), 0);
    EXPECT_EQ(progress->bar()->maximum(), 100);
    EXPECT_EQ(progress->count_label()->text().toStdString(), "123,456 facets");
    EXPECT_TRUE(progress->count_label()->alignment() & Qt::AlignRight);
    ui.progress_set(40);
    EXPECT_EQ(progress->bar()->value(), 40);
    ui.progress_close();
    EXPECT_EQ(ui.progress_dialog(), nullptr);
    ui.progress_set(50);  // after the close: nothing to move
}

// The units hint and the properties in the status pane's tooltip follow the current file: a part
// under 1 mm or over 10 m gets the hint, a millimetre part none, an empty view neither.
TEST(MainFrame, UnitsHintAndPropertiesFollowTheCurrentFile) {
    start_application();
    const TempDir dir;
    const std::string tiny = dir.write("tiny.stl", binary_stl(box({0, 0, 0}, {0.4f, 0.2f, 0.3f})));
    const std::string part = dir.write("part.stl", binary_stl(box({0, 0, 0}, {10, 20, 30})));
    const std::string huge = dir.write("huge.stl", binary_stl(box({0, 0, 0}, {20000, 100, 100})));
    QtUi ui;
    CMainFrame frame(ui);
    frame.resize_view(320, 240);
    frame.show();
    ASSERT_TRUE(pump_until([&] { return frame.view().is_prepared(); }));
    const struct {
        std::string path;
        const char* hint;
        const char* properties;
    } files[] = {
        {tiny, "最大寸法1mm未満：単位はm/inch？", "体積 0.024000 mm³   表面積 0.520000 mm²   重心 (0.200000, 0.100000, 0.150000)"},
        {part, "", "体積 6000.000000 mm³   表面積 2200.000000 mm²   重心 (5.000000, 10.000000, 15.000000)"},
        {huge, "最大寸法10,000mm超：単位はµm？", "体積 200000000.000000 mm³"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        frame.open_files({f.path});
        EXPECT_EQ(frame.units_hint_pane()->text().toStdString(), f.hint);
        EXPECT_EQ(frame.units_hint_pane()->isHidden(), *f.hint == 0);
        EXPECT_NE(frame.status_tooltip().toStdString().find(f.properties), std::string::npos)
            << frame.status_tooltip().toStdString();
    }
    frame.run_command(ID_VIEW_CLEAR);
    EXPECT_TRUE(frame.units_hint_pane()->isHidden());
    EXPECT_EQ(frame.status_tooltip().toStdString(), "");
}

}  // namespace
}  // namespace kelto::test
