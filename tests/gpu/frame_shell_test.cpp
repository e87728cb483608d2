// The main frame as a user meets it: the status line read whole or with its path shortened, the
// progress dialog on the screen while a large file is read, the overlay labels after their
// switches, the section box after an Open into an empty store, the keyboard shortcuts, files
// dropped on the window and the recent files of the application menu. Keys and drops go through
// Qt's event delivery as the platform's would; the per-user settings live in a temporary folder.
#include "frame_fixture.h"
#include "mouse_events.h"
#include "view_harness.h"

#include "app/command_table.h"
#include "app/language_setting.h"
#include "app/last_path.h"
#include "app/main_frame.h"
#include "app/measure_panel.h"
#include "app/reports.h"
#include "app/ribbon_panel.h"
#include "platform/language.h"
#include "platform/qt_ui.h"
#include "tests/model/store_checks.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QClipboard>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <filesystem>
#include <functional>

namespace kelto::test {
namespace {

// A frame shown with its view drawn, under the validation layer.
struct ShownFrame {
    ValidationCounter validation;
    ValidationHook hook = validation.hook(false);
    QtUi ui;
    std::unique_ptr<CMainFrame> frame;

    explicit ShownFrame(int view_width = 320, int view_height = 240) {
        start_application();
        frame = std::make_unique<CMainFrame>(ui, &hook);
        frame->resize_view(view_width, view_height);
        frame->show();
        EXPECT_TRUE(pump_until([&] { return view().is_prepared() && view().frames_presented() > 0; }));
    }
    ~ShownFrame() {
        frame.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(validation.count, 0);
        for (const std::string& m : validation.texts) ADD_FAILURE() << m;
    }
    CChildView& view() { return frame->view(); }
    void open(const std::string& path) {
        frame->set_file_chooser([path](const std::string&) -> std::optional<std::string> { return path; });
        frame->run_command(ID_FILE_OPEN);
    }
};

std::string status_line_for(const std::string& path) {
    return "[ 選択ファイル ]  :  " + path +
           "      [  120.000000   x   80.000000   x   40.000000  ]      264,000  facets";
}

// At 1024 pixels the line is drawn whole and the guide keeps clear of it; at 600 the path is
// shortened in its middle, the rest of the line stays, and the whole line is the tooltip.
TEST(FrameShell, TheStatusLineIsReadWholeOrWithItsPathShortenedInTheMiddle) {
    ShownFrame shown;
    CMainFrame& frame = *shown.frame;
    const std::string path = "/home/user/moulds/2026/part-a/sample-part.stl";
    const QString line = QString::fromStdString(status_line_for(path));
    frame.show_status_text(line.toStdString());
    QLabel* pane = frame.status_pane();
    const QFontMetrics metrics = pane->fontMetrics();

    frame.resize(1024, frame.height());
    ASSERT_TRUE(pump_until([&] { return frame.width() == 1024; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.shown_status_text(), line);
    EXPECT_TRUE(pane->toolTip().isEmpty());
    const int text_left = pane->mapTo(&frame, pane->contentsRect().topRight()).x() - metrics.horizontalAdvance(line);
    EXPECT_GE(text_left, 0);
    QLabel* guide = frame.guide_pane();
    EXPECT_LE(guide->mapTo(&frame, QPoint(guide->fontMetrics().horizontalAdvance(frame.shown_guide_text()), 0)).x(),
              text_left);
    EXPECT_EQ(frame.width() - pane->mapTo(&frame, pane->contentsRect().topRight()).x() - 1, STATUS_PANE_RIGHT_INSET);

    frame.resize(600, frame.height());
    ASSERT_TRUE(pump_until([&] { return frame.width() == 600; }));
    QCoreApplication::processEvents();
    const QString fitted = frame.shown_status_text();
    EXPECT_NE(fitted, line);
    EXPECT_TRUE(fitted.startsWith(QStringLiteral("[ 選択ファイル ]  :  /"))) << fitted.toStdString();
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("tl      [  120.000000   x   80.000000   x   40.000000  ]      264,000  facets")))
        << fitted.toStdString();
    EXPECT_TRUE(fitted.contains(QStringLiteral("…"))) << fitted.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(fitted), pane->contentsRect().width());
    EXPECT_EQ(pane->toolTip(), line);
    EXPECT_TRUE(frame.shown_guide_text().isEmpty());
    EXPECT_EQ(pane->text(), line);  // the pane keeps the whole line
}

// Counts the paints of a progress bar while it shows a position above zero.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && static_cast<QProgressBar*>(object)->value() > 0) ++paints;
        return false;
    }
};

// Watches the progress dialog from inside the read: each move of the bar is checked once the Qt
// side has handled it.
class WatchingUi final : public Ui {
public:
    explicit WatchingUi(QtUi& qt) : qt_(qt) {}
    void message_box(const std::string& text) override { qt_.message_box(text); }
    void show_status_text(const std::string& text) override { qt_.show_status_text(text); }
    void progress_show(const std::string& text) override {
        qt_.progress_show(text);
        qt_.progress_dialog()->bar()->installEventFilter(&bar_paints);
    }
    void progress_set(int position) override {
        qt_.progress_set(position);
        const QDialog* dialog = qt_.progress_dialog()->dialog();
        if (position > 0 && dialog->windowHandle() && dialog->windowHandle()->isExposed() &&
            qt_.progress_dialog()->bar()->value() == position)
            ++exposed_moves;
    }
    void progress_close() override { qt_.progress_close(); }

    int exposed_moves = 0;
    PaintCounter bar_paints;

private:
    QtUi& qt_;
};

// The dialog is mapped and exposed, and its bar painted at positions above zero, while the
// reader is still running.
TEST(FrameShell, TheProgressDialogIsOnTheScreenAndMovesBeforeTheReadEnds) {
    start_application();
    const TempDir dir;
    const std::string path = dir.write("large.stl", binary_stl(std::vector<Facet>(150'000, facet_between(0, 0, 0, 1, 1, 1))));
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(pump_until([&] { return owner.windowHandle()->isExposed(); }));
    QtUi qt;
    qt.set_parent(&owner);
    WatchingUi ui(qt);
    ModelStore store(ui);
    ASSERT_TRUE(store.add_file(path));
    EXPECT_GT(ui.exposed_moves, 0);
    EXPECT_GT(ui.bar_paints.paints, 0);
    EXPECT_EQ(qt.progress_dialog(), nullptr);
}

// 座標系 and 座標軸 make their label buffers again: switched off, the view turned, switched on,
// the letters are there.
TEST(FrameShell, TheOverlaySwitchesRebuildTheirLabels) {
    ShownFrame shown;
    const TempDir dir;
    shown.open(box_file(dir, "box.stl"));
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    const auto labels = [&](VertexSlot slot) { return view.vertex_buffers()[slot].vertex_count; };
    const auto turn = [&] {
        press(view, {160, 120}, Qt::LeftButton);
        move(view, {190, 130}, Qt::LeftButton);
        release(view, {190, 130}, Qt::LeftButton);
    };
    ASSERT_TRUE(view.view_settings().show_coordinate);
    frame.run_command(ID_VIEW_COORDINATE);  // off
    turn();
    EXPECT_EQ(labels(VertexSlot::text_coordinate), 0u);
    frame.run_command(ID_VIEW_COORDINATE);  // on
    EXPECT_GT(labels(VertexSlot::text_coordinate), 0u);

    ASSERT_FALSE(view.view_settings().show_origin);
    turn();
    frame.run_command(ID_VIEW_ORIGIN);  // on
    EXPECT_GT(labels(VertexSlot::text_origin), 0u);
    EXPECT_TRUE(view.is_prepared());
}

// A section switched on with no file, then Open: the box shows the position in force and its
// list, as after a section command.
TEST(FrameShell, AnOpenIntoAnEmptyStoreShowsTheSectionPositionInForce) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    frame.run_command(ID_SECTION_XY);
    ASSERT_EQ(shown.view().view_settings().section_axis, SECTION_XY);
    EXPECT_EQ(frame.section_combo()->count(), 0);
    shown.open(box_file(dir, "box.stl"));
    ASSERT_EQ(shown.view().model_store().file_count, 1);
    EXPECT_GT(frame.section_combo()->count(), 0);
    EXPECT_EQ(frame.section_combo()->currentText().toStdString(),
              format_position(shown.view().view_settings().section_position));
}

// What the ribbon shows now that can be pressed or typed in, in the frame's coordinates: the tab
// row's buttons and tabs, and the current tab's buttons and section box.
std::vector<std::pair<std::string, QRect>> ribbon_controls(CMainFrame& frame) {
    QTabWidget* ribbon = frame.ribbon();
    std::vector<std::pair<std::string, QRect>> controls;
    const auto add = [&](QWidget* w, const QString& name) {
        if (w->isVisible()) controls.emplace_back(name.toStdString(), QRect(w->mapTo(&frame, QPoint(0, 0)), w->size()));
    };
    add(ribbon->tabBar(), QStringLiteral("tabs"));
    for (QToolButton* button : ribbon->findChildren<QToolButton*>())
        if (!ribbon->tabBar()->isAncestorOf(button)) add(button, button->text());
    for (QComboBox* box : ribbon->findChildren<QComboBox*>()) add(box, QStringLiteral("section box"));
    return controls;
}

// At 560, 800 and 1024 pixels no two of the ribbon's controls overlap on any tab and all end
// inside the window: panels give way to small buttons, then to drop-downs, from the right end.
// Every button shown has room for its whole label; at 1024 the large buttons' labels take one or
// two lines (of seven characters at most in Japanese). The same in English.
TEST(FrameShell, TheRibbonFitsItsWidthWithoutOverlaps) {
    for (const Language language : {Language::japanese, Language::english})
    for (const int width : {1024, 800, 560}) {
        SCOPED_TRACE(width);
        SCOPED_TRACE(language == Language::english ? "English" : "Japanese");
        set_shown_language(language);
        struct Restore {
            ~Restore() { set_shown_language(Language::japanese); }
        } restore;
        ShownFrame shown(width, 400);
        CMainFrame& frame = *shown.frame;
        ASSERT_TRUE(pump_until([&] { return frame.width() == width; }));
        QTabWidget* ribbon = frame.ribbon();
        const int height = ribbon->height();
        int drop_downs = 0;
        for (int tab = 0; tab < ribbon->count(); ++tab) {
            ribbon->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            SCOPED_TRACE(ribbon->tabText(tab).toStdString());
            EXPECT_EQ(ribbon->height(), height);  // the view below keeps its size
            const auto controls = ribbon_controls(frame);
            for (std::size_t i = 0; i < controls.size(); ++i) {
                EXPECT_LE(controls[i].second.right(), width) << controls[i].first;
                EXPECT_GE(controls[i].second.left(), 0) << controls[i].first;
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
                        << controls[i].first << " overlaps " << controls[j].first;
            }
            for (QToolButton* button : ribbon->widget(tab)->findChildren<QToolButton*>()) {
                if (!button->isVisible()) continue;
                if (!button->defaultAction()) {
                    ++drop_downs;
                    continue;
                }
                const QString label = button->text();
                SCOPED_TRACE(label.toStdString());
                EXPECT_EQ(QString(label).remove(QLatin1Char('\n')), button->defaultAction()->text().remove(QLatin1Char('&')));
                EXPECT_GE(button->width(), button->sizeHint().width());
                if (button->toolButtonStyle() != Qt::ToolButtonTextUnderIcon) continue;
                for (const QString& line : label.split(QLatin1Char('\n'))) {
                    if (language == Language::japanese) {
                        EXPECT_LE(line.size(), 7);
                    }
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width());
                }
            }
        }
        if (width == 1024) {
            EXPECT_EQ(drop_downs, 0);
        }
        if (width == 560) {
            EXPECT_GT(drop_downs, 0);
        }
    }
}

// A panel given way to a drop-down shows its large buttons in the drop-down's popup; a command
// run there closes the popup, and the buttons go back into the collapsed panel.
TEST(FrameShell, ACollapsedPanelRunsItsCommandsFromItsPopup) {
    ShownFrame shown(560, 400);
    CMainFrame& frame = *shown.frame;
    frame.ribbon()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    RibbonPanel* collapsed = nullptr;
    for (RibbonPanel* panel : frame.ribbon()->widget(0)->findChildren<RibbonPanel*>())
        if (panel->size() == PanelSize::collapsed) collapsed = panel;
    ASSERT_NE(collapsed, nullptr);
    ASSERT_TRUE(collapsed->drop_down()->isVisible());
    QTest::mouseClick(collapsed->drop_down(), Qt::LeftButton);
    ASSERT_NE(collapsed->popup(), nullptr);
    ASSERT_TRUE(pump_until([&] { return collapsed->popup()->isVisible(); }));
    RibbonButton* first = collapsed->buttons().front();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    int runs = 0;
    QObject::connect(first->defaultAction(), &QAction::triggered, [&] { ++runs; });
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(pump_until([&] { return !collapsed->popup()->isVisible(); }));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(collapsed->isAncestorOf(first));
    EXPECT_TRUE(collapsed->drop_down()->isVisible());
    // Wider again: the panel has its buttons back.
    frame.resize_view(1280, 400);
    ASSERT_TRUE(pump_until([&] { return first->isVisible(); }));
    EXPECT_FALSE(collapsed->drop_down()->isVisible());
}

// The default window on a 1366 x 768 screen (1024 x 768 view, ribbon and status bar) fits the
// screen's available area, status bar included.
TEST(FrameShell, TheFirstWindowFitsTheScreensAvailableArea) {
    start_application();
    QtUi ui;
    CMainFrame frame(ui);
    frame.resize_view(1024, 768);
    ASSERT_GT(frame.height(), 768);
    const QRect available(0, 32, 1366, 736);
    frame.fit_to_screen(available);
    frame.show();
    ASSERT_TRUE(pump_until([&] { return frame.windowHandle() && frame.windowHandle()->isExposed(); }));
    EXPECT_TRUE(available.contains(frame.geometry())) << frame.geometry().height();
    const QWidget* bar = frame.statusBar();
    EXPECT_TRUE(available.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
    EXPECT_EQ(frame.width(), 1024);
}

TEST(FrameShell, ShortcutsRunTheirCommandsAndShowInTheTooltips) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    frame.activateWindow();
    frame.view_container()->setFocus();
    ASSERT_TRUE(pump_until([&] { return QGuiApplication::focusWindow() != nullptr; }));

    EXPECT_EQ(frame.command_action(ID_VIEW_FIT)->toolTip().toStdString(), "全体表示 (F, Home)");
    EXPECT_EQ(frame.command_action(ID_FILE_OPEN)->toolTip().toStdString(), "STL、OBJ、PLY、OFF、3MFのファイルを開きます。 (Ctrl+O)");
    EXPECT_EQ(frame.command_action(ID_VIEW_HLR)->toolTip().toStdString(), "隠線消去 (2)");
    EXPECT_EQ(frame.command_action(ID_VIEW_CLEAR)->toolTip().toStdString(), "表示をクリアします。");
    EXPECT_EQ(frame.command_action(ID_VIEW_TOP)->toolTip().toStdString(), "上 (+Z) から見ます。 (Ctrl+1)");

    // The keys reach the frame's shortcuts from the view, which has the focus.
    const std::pair<Qt::Key, std::int32_t> modes[] = {
        {Qt::Key_1, DISPLAY_WIREFRAME}, {Qt::Key_2, DISPLAY_HLR}, {Qt::Key_4, DISPLAY_SHADING_WIRE}, {Qt::Key_3, DISPLAY_SHADING}};
    for (const auto& [key, mode] : modes) {
        QTest::keyClick(&view, key);
        EXPECT_EQ(view.view_settings().display_mode, mode) << key;
        EXPECT_TRUE(frame.command_action(find_command(ID_VIEW_WIREFRAME + mode - DISPLAY_WIREFRAME)->id)->isChecked());
    }

    int asked = 0;
    const std::string path = box_file(dir, "box.stl");
    frame.set_file_chooser([&](const std::string&) -> std::optional<std::string> {
        ++asked;
        return path;
    });
    QTest::keyClick(&view, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(view.model_store().file_count, 1);

    // F and Home fit the view again after a pan.
    for (const Qt::Key key : {Qt::Key_F, Qt::Key_Home}) {
        const glm::mat4 fitted = view.view_camera().rotation;
        press(view, {160, 120}, Qt::RightButton);
        move(view, {200, 150}, Qt::RightButton);
        release(view, {200, 150}, Qt::RightButton);
        ASSERT_NE(view.view_camera().rotation, fitted);
        QTest::keyClick(&view, key);
        EXPECT_EQ(view.view_camera().rotation, fitted) << key;
    }

    // Ctrl+digit turns the view as the viewpoint button does.
    for (const auto& [key, id] : {std::pair{Qt::Key_1, ID_VIEW_TOP}, std::pair{Qt::Key_0, ID_VIEW_ISO}, std::pair{Qt::Key_3, ID_VIEW_FRONT}}) {
        frame.run_command(id == ID_VIEW_ISO ? ID_VIEW_TOP : ID_VIEW_ISO);
        const glm::mat4 before = view.view_camera().rotation;
        QTest::keyClick(&view, key, Qt::ControlModifier);
        const glm::mat4 by_key = view.view_camera().rotation;
        EXPECT_NE(by_key, before) << key;
        frame.run_command(id);
        EXPECT_EQ(view.view_camera().rotation, by_key) << key;
    }

    // Typing in the section box stays typing.
    frame.run_command(ID_SECTION_XY);
    frame.section_combo()->lineEdit()->setFocus();
    frame.section_combo()->lineEdit()->clear();
    QTest::keyClicks(frame.section_combo()->lineEdit(), "1");
    EXPECT_EQ(frame.section_combo()->currentText().toStdString(), "1");
    EXPECT_EQ(view.view_settings().display_mode, DISPLAY_SHADING);

    QTest::keyClick(&view, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame.isVisible());
}

QMimeData* urls_of(const std::vector<std::string>& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
    return data;
}

// Whether the view, where the frame's window hands a drag over it, takes the drag.
bool view_takes_drag(CMainFrame& frame, const std::vector<std::string>& paths) {
    const std::unique_ptr<QMimeData> data(urls_of(paths));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame.view(), &enter);
    return enter.isAccepted();
}

// Dragged files as the platform delivers them to the frame's window, over the view.
void drag_and_drop(CMainFrame& frame, const std::vector<std::string>& paths) {
    const std::unique_ptr<QMimeData> data(urls_of(paths));
    const QPointF over_view = frame.view_container()->mapTo(&frame, QPointF(50, 50));
    QWindow* window = frame.windowHandle();
    QDragEnterEvent enter(over_view.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(over_view, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

TEST(FrameShell, DroppedStlFilesAreOpenedAsOpenOpensThemAndOtherDropsAreIgnored) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    const std::string a = box_file(dir, "a.stl");
    const std::string b = box_file(dir, "B.STL");
    const std::string notes = dir.write("notes.txt", "not a part");
    std::filesystem::create_directory(dir.path() / "sub");

    EXPECT_FALSE(view_takes_drag(frame, {notes}));
    EXPECT_TRUE(view_takes_drag(frame, {notes, a}));
    drag_and_drop(frame, {notes});
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model_store().file_count, 0);

    frame.run_command(ID_SECTION_YZ);
    drag_and_drop(frame, {a, notes, (dir.path() / "sub" / ".." / "B.STL").string()});
    ASSERT_TRUE(pump_until([&] { return view.model_store().file_count == 2; }));
    EXPECT_EQ(view.model_store().file_paths[0], a);
    EXPECT_EQ(view.model_store().file_paths[1], b);
    EXPECT_EQ(read_last_path(), dir.path().string());
    EXPECT_EQ(frame.status_pane()->text().toStdString(), view.model_store().status_line(1));
    EXPECT_EQ(read_recent_files(), (std::vector<std::string>{b, a}));
    EXPECT_GT(view.model_analyses().section.total, 0);
    EXPECT_GT(frame.section_combo()->count(), 0);
    EXPECT_TRUE(view.is_prepared());
}

TEST(FrameShell, RecentFilesAreListedNewestFirstAndMissingOnesGreyed) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    EXPECT_TRUE(frame.recent_file_actions().empty());
    const std::string a = box_file(dir, "a.stl");
    const std::string b = box_file(dir, "b.stl");
    shown.open(a);
    shown.open(b);
    shown.open(a);  // refused as a duplicate: the list keeps its order
    ASSERT_EQ(frame.recent_file_actions().size(), 2u);
    EXPECT_EQ(frame.recent_file_actions()[0]->text().toStdString(), "&1 b.stl");
    EXPECT_EQ(frame.recent_file_actions()[1]->toolTip().toStdString(), a);

    std::filesystem::remove(b);
    frame.run_command(ID_VIEW_CLEAR);
    frame.recent_file_actions()[1]->trigger();  // a, again
    ASSERT_EQ(view.model_store().file_count, 1);
    EXPECT_EQ(view.model_store().file_paths[0], a);
    ASSERT_EQ(frame.recent_file_actions().size(), 2u);
    EXPECT_EQ(frame.recent_file_actions()[0]->toolTip().toStdString(), a);
    EXPECT_TRUE(frame.recent_file_actions()[0]->isEnabled());
    EXPECT_FALSE(frame.recent_file_actions()[1]->isEnabled());  // b is gone

    // Eight at most, kept across frames.
    for (int k = 0; k < 9; ++k) shown.open(box_file(dir, "part" + std::to_string(k) + ".stl"));
    EXPECT_EQ(read_recent_files().size(), 8u);
    QtUi ui;
    CMainFrame later(ui);
    ASSERT_EQ(later.recent_file_actions().size(), 8u);
    EXPECT_EQ(later.recent_file_actions()[0]->toolTip().toStdString(), (dir.path() / "part8.stl").string());
}

// The section box: a text that is no number leaves the cut where it was and marks the box until
// it is edited; full-width digits typed with an input method are digits.
TEST(FrameShell, TheSectionBoxRefusesTextsThatAreNoNumbers) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    shown.open(box_file(dir, "box.stl"));
    frame.run_command(ID_SECTION_XY);
    frame.section_combo_entered("2.5");
    const std::int32_t cut = view.model_analyses().section.total;
    QLineEdit* edit = frame.section_combo()->lineEdit();
    for (const char* text : {"", "abc", "nan", "12,5", "0x10"}) {
        SCOPED_TRACE(text);
        edit->setText(QString::fromUtf8(text));
        frame.section_combo_entered(text);
        EXPECT_FLOAT_EQ(view.view_settings().section_position, 2.5f);
        EXPECT_EQ(view.model_analyses().section.total, cut);
        EXPECT_TRUE(frame.section_text_refused());
        EXPECT_EQ(edit->toolTip().toStdString(), SECTION_TEXT_REFUSED);
        EXPECT_EQ(edit->text().toStdString(), text);  // left to be put right
    }
    QTest::keyClick(edit, Qt::Key_Backspace);  // editing takes the mark away
    EXPECT_FALSE(frame.section_text_refused());
    frame.section_combo_entered("abc");
    EXPECT_TRUE(frame.section_text_refused());
    frame.section_combo_entered("８．２５");
    EXPECT_FLOAT_EQ(view.view_settings().section_position, 8.25f);
    EXPECT_FALSE(frame.section_text_refused());
    EXPECT_EQ(edit->text().toStdString(), "       8.250000");
}

// A file large enough for the progress dialog (150,000 facets).
std::string large_file(const TempDir& dir, const std::string& name) {
    return dir.write(name, binary_stl(std::vector<Facet>(150'000, facet_between(0, 0, 0, 30, 30, 30))));
}

// Runs `act` once, from the event loop, as soon as the progress dialog of `ui` is on the screen.
class WhenDialogShown final : public QObject {
public:
    WhenDialogShown(QtUi& ui, std::function<void(CFileLoadProgDialog&)> act) : ui_(ui), act_(std::move(act)) {
        startTimer(1);
    }
    bool acted = false;

protected:
    void timerEvent(QTimerEvent*) override {
        const CFileLoadProgDialog* dialog = ui_.progress_dialog();
        if (acted || !dialog || !dialog->dialog()->isVisible()) return;
        acted = true;
        act_(const_cast<CFileLoadProgDialog&>(*dialog));
    }

private:
    QtUi& ui_;
    std::function<void(CFileLoadProgDialog&)> act_;
};

// The store's state a cancelled read must leave alone.
struct StoreState {
    std::int32_t files, facets;
    std::size_t floats;
    Vec3 min, max;
    std::string current;
    explicit StoreState(const ModelStore& s)
        : files(s.file_count), facets(s.total_facets), floats(s.facets.size()), min(s.all_min), max(s.all_max),
          current(s.current_path) {}
    bool operator==(const StoreState&) const = default;
};

// The progress dialog's キャンセル, Escape pressed over the frame, and closing the frame each stop
// the read: the store is as before that file, no message is shown, and the files after it in
// the same Open are not read. Clicks on the ribbon meanwhile do nothing.
TEST(FrameShell, AReadIsCancelledByTheDialogEscapeOrClosingTheWindow) {
    const TempDir dir;
    const std::string big = large_file(dir, "big.stl");
    const std::string after = box_file(dir, "after.stl");
    enum class Way { button, escape, close };
    for (const Way way : {Way::button, Way::escape, Way::close}) {
        SCOPED_TRACE(static_cast<int>(way));
        ShownFrame shown;
        CMainFrame& frame = *shown.frame;
        ModelStore& store = shown.view().model_store();
        shown.open(box_file(dir, "box.stl"));
        ASSERT_EQ(store.file_count, 1);
        const StoreState before(store);
        WhenDialogShown act(shown.ui, [&](CFileLoadProgDialog& dialog) {
            switch (way) {
                case Way::button: QTest::mouseClick(dialog.cancel_button(), Qt::LeftButton); break;
                case Way::escape:
                    for (QToolButton* b : frame.ribbon()->findChildren<QToolButton*>())
                        if (b->defaultAction() == frame.command_action(ID_VIEW_WIREFRAME)) QTest::mouseClick(b, Qt::LeftButton);
                    QTest::keyClick(frame.view_container(), Qt::Key_Escape);
                    break;
                case Way::close: frame.close(); break;
            }
        });
        frame.set_file_chooser([&](const std::string&) { return std::vector<std::string>{big, after}; });
        frame.run_command(ID_FILE_OPEN);
        EXPECT_TRUE(act.acted);
        EXPECT_EQ(StoreState(store), before);
        expect_store_invariants(store);
        EXPECT_EQ(shown.ui.progress_dialog(), nullptr);
        EXPECT_EQ(shown.view().view_settings().display_mode, DISPLAY_SHADING);  // the click was dropped
        EXPECT_EQ(read_recent_files().size(), 1u);
        if (way == Way::close) {
            EXPECT_TRUE(pump_until([&] { return !frame.isVisible(); }));
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(frame.isVisible());
            EXPECT_TRUE(shown.view().is_prepared());
        }
    }
}

// The same read goes through when nobody cancels it.
TEST(FrameShell, AReadNobodyCancelsLoads) {
    ShownFrame shown;
    const TempDir dir;
    shown.open(large_file(dir, "big.stl"));
    EXPECT_EQ(shown.view().model_store().file_count, 1);
    EXPECT_EQ(shown.view().model_store().total_facets, 150'000);
}

// 開く takes several files at once, in the order chosen; all go into the recent files.
TEST(FrameShell, OpenTakesSeveralFilesAtOnce) {
    ShownFrame shown;
    const TempDir dir;
    const std::string a = box_file(dir, "a.stl"), b = box_file(dir, "b.stl");
    shown.frame->set_file_chooser([&](const std::string&) { return std::vector<std::string>{a, b}; });
    shown.frame->run_command(ID_FILE_OPEN);
    const ModelStore& store = shown.view().model_store();
    ASSERT_EQ(store.file_count, 2);
    EXPECT_EQ(store.file_paths[0], a);
    EXPECT_EQ(store.file_paths[1], b);
    EXPECT_EQ(read_recent_files(), (std::vector<std::string>{b, a}));
    ASSERT_EQ(shown.frame->recent_file_actions().size(), 2u);
}

// While the remembered folder is the sample's (as the first run leaves it) 開く starts in the home
// folder; once a file of the user's own was opened, its folder wins.
TEST(FrameShell, OpenStartsAtHomeWhileTheRememberedFolderIsTheSamples) {
    ShownFrame shown;
    const TempDir dir;
    write_last_path(folder_of(sample_model_path()));
    std::string start;
    const std::string path = box_file(dir, "box.stl");
    shown.frame->set_file_chooser([&](const std::string& folder) -> std::optional<std::string> {
        start = folder;
        return path;
    });
    shown.frame->run_command(ID_FILE_OPEN);
    EXPECT_EQ(start, QDir::homePath().toStdString());
    shown.frame->run_command(ID_FILE_OPEN);
    EXPECT_EQ(start, dir.path().string());
}

// Files opened from the command line are recent files too; an entry whose file is gone can be
// taken out, and the list emptied.
TEST(FrameShell, RecentFilesTakeCommandLineFilesAndCanBeTrimmedAndCleared) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    const std::string a = box_file(dir, "a.stl"), b = box_file(dir, "b.stl"), c = box_file(dir, "c.stl");
    shown.open(a);
    remember_recent_files({b, c});
    frame.refresh_recent_files();
    EXPECT_EQ(read_recent_files(), (std::vector<std::string>{c, b, a}));
    EXPECT_FALSE(frame.forget_missing_action()->isEnabled());
    EXPECT_TRUE(frame.clear_recent_action()->isEnabled());

    std::filesystem::remove(b);
    frame.refresh_recent_files();
    ASSERT_TRUE(frame.forget_missing_action()->isEnabled());
    frame.forget_missing_action()->trigger();
    EXPECT_EQ(read_recent_files(), (std::vector<std::string>{c, a}));
    ASSERT_EQ(frame.recent_file_actions().size(), 2u);
    EXPECT_FALSE(frame.forget_missing_action()->isEnabled());

    frame.clear_recent_action()->trigger();
    EXPECT_TRUE(read_recent_files().empty());
    EXPECT_TRUE(frame.recent_file_actions().empty());
    EXPECT_FALSE(frame.clear_recent_action()->isEnabled());
}

// The wheel's older direction is a setting of the 設定 tab, kept for the next start.
TEST(FrameShell, TheWheelDirectionIsASettingKeptBetweenRuns) {
    {
        ShownFrame shown;
        EXPECT_FALSE(shown.view().view_settings().wheel_forward_zooms_out);
        EXPECT_FALSE(shown.frame->command_action(ID_SETTING_WHEEL_REVERSE)->isChecked());
        shown.frame->run_command(ID_SETTING_WHEEL_REVERSE);
        EXPECT_TRUE(shown.view().view_settings().wheel_forward_zooms_out);
        EXPECT_TRUE(shown.frame->command_action(ID_SETTING_WHEEL_REVERSE)->isChecked());
    }
    QtUi ui;
    CMainFrame later(ui);
    EXPECT_TRUE(later.view().view_settings().wheel_forward_zooms_out);
    EXPECT_TRUE(later.command_action(ID_SETTING_WHEEL_REVERSE)->isChecked());
}

// 日本語 and English are saved for the next start, pressed again they go off (the environment
// decides), and each change says when it takes effect; the frame shows the choice when it opens.
TEST(FrameShell, TheLanguageIsASettingForTheNextStart) {
    {
        ShownFrame shown;
        EXPECT_FALSE(shown.frame->command_action(ID_SETTING_LANGUAGE_JA)->isChecked());
        EXPECT_FALSE(shown.frame->command_action(ID_SETTING_LANGUAGE_EN)->isChecked());
        shown.frame->run_command(ID_SETTING_LANGUAGE_EN);
        EXPECT_EQ(read_language_choice(), LanguageChoice::english);
        shown.frame->run_command(ID_SETTING_LANGUAGE_EN);
        EXPECT_EQ(read_language_choice(), LanguageChoice::automatic);
        shown.frame->run_command(ID_SETTING_LANGUAGE_JA);
        EXPECT_EQ(read_language_choice(), LanguageChoice::japanese);
    }
    QtUi ui;
    CMainFrame later(ui);
    EXPECT_TRUE(later.command_action(ID_SETTING_LANGUAGE_JA)->isChecked());
    EXPECT_FALSE(later.command_action(ID_SETTING_LANGUAGE_EN)->isChecked());
}

// While the release check is on, the status bar shows its count and share of area, the numbers
// `kelto --info --release` prints; off, the mouse guide is back.
TEST(FrameShell, TheStatusBarShowsTheReleaseChecksCountAndShare) {
    ShownFrame shown;
    const TempDir dir;
    CMainFrame& frame = *shown.frame;
    shown.open(box_file(dir, "box.stl"));
    frame.run_command(ID_DRAFT_Z);
    EXPECT_EQ(frame.guide_pane()->text().toStdString(), GUIDE_TEXT);
    frame.run_command(ID_DRAFT_RELEASE);
    const ReleaseTally tally = release_tally(shown.view().model_store(), DRAFT_Z, ReleaseScope::each_file);
    const std::string expected = release_summary_text(tally, DRAFT_Z, false);
    EXPECT_EQ(frame.guide_pane()->text().toStdString(), expected);
    EXPECT_NE(expected.find("型抜き判定 Z: 抜けない面 "), std::string::npos) << expected;
    frame.run_command(ID_DRAFT_INVERSE);
    EXPECT_EQ(frame.guide_pane()->text().toStdString(), release_summary_text(tally, DRAFT_Z, true));
    frame.run_command(ID_DRAFT_RELEASE);
    EXPECT_EQ(frame.guide_pane()->text().toStdString(), GUIDE_TEXT);
}

// 計測: a measure mode brings the panel (hidden before, so the view keeps its size); its list
// follows the measurements, Ctrl+C from the view copies it as text and Esc clears it.
TEST(FrameShell, TheMeasurePanelListsCopiesAndClearsTheMeasurements) {
    ShownFrame shown;
    CMainFrame& frame = *shown.frame;
    CChildView& view = shown.view();
    frame.activateWindow();
    frame.view_container()->setFocus();
    ASSERT_TRUE(pump_until([&] { return QGuiApplication::focusWindow() != nullptr; }));
    EXPECT_FALSE(frame.measure_panel()->isVisible());

    frame.run_command(ID_MEASURE_ANGLE);
    EXPECT_EQ(view.view_settings().measure_mode, MEASURE_ANGLE);
    EXPECT_TRUE(frame.command_action(ID_MEASURE_ANGLE)->isChecked());
    EXPECT_TRUE(frame.measure_panel()->isVisible());

    Measurements m;
    add_measure_point(m, MEASURE_DISTANCE, {{0, 0, 0}, {}});
    add_measure_point(m, MEASURE_DISTANCE, {{3, 4, 0}, {}});
    view.set_measurements(m);
    QListWidget* list = frame.measure_panel()->list();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "距離 1: 5.000000 (X 3.000000, Y 4.000000, Z 0.000000)");

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "距離 1: 5.000000 (X 3.000000, Y 4.000000, Z 0.000000)\n");

    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.measurements().empty());
    EXPECT_EQ(list->count(), 0);
    frame.run_command(ID_MEASURE_ANGLE);  // pressed again: off
    EXPECT_EQ(view.view_settings().measure_mode, MEASURE_NONE);
}

}  // namespace
}  // namespace kelto::test
