// CMainFrame: the only top-level window, titled "Kelto". Its ribbon (built by walking the command
// table: categories as tabs, panels as groups that give way to small buttons and drop-downs as the
// window narrows (app/ribbon_panel.h), one button with its icon per command, the section position box; the application menu with the recent files), its status bar with the two
// panes — `guide_pane` (the fixed mouse guide, left) and `status_pane` (the current file's status
// line, right-aligned over the whole bar, its right edge 10 pixels inside the client width; see
// app/status_panes.h) — and the 3-D view CChildView filling the client area.
//
// Every ribbon command arrives at run_command, which changes the view settings, rebuilds what
// depends on them and refreshes the buttons' check states; keyboard shortcuts (app/shortcuts.h)
// trigger the same commands. Files chosen with Open, dropped on the window or picked from the
// recent files all go through open_files. New, Save and Print have no handler and stay disabled.
// Closing the frame while a file is read cancels the read and closes it once the read has
// ended. UI thread only.
#pragma once

#include "app/child_view.h"
#include "app/file_open.h"
#include "app/mesh_save.h"
#include "app/section_export.h"

#include <QMainWindow>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QLabel;
class QMenu;
class QTabWidget;

namespace kelto {

class MeasurePanel;
class HealthPanel;
class QtUi;
class StatusPanes;

inline constexpr const char* FRAME_TITLE = "Kelto";
inline constexpr const char* GUIDE_TEXT =
    "操作方法：【回転】左 【移動】右 【拡縮】中央、ホイール 【中心】右 【断面移動】Ctrl+左";
inline constexpr int STATUS_PANE_SPACES = 54;
inline constexpr int STATUS_PANE_RIGHT_INSET = 10;
inline constexpr const char* ABOUT_TEXT = "Kelto version 0.80";
// The tooltip of a section position box whose text is no number.
inline constexpr const char* SECTION_TEXT_REFUSED = "数値を入力してください。断面位置は変わっていません。";

class CMainFrame final : public QMainWindow {
public:
    // `validation` (tests only) is passed on to the view.
    explicit CMainFrame(QtUi& ui, const ValidationHook* validation = nullptr);
    ~CMainFrame() override;

    CChildView& view() { return *view_; }
    QWidget* view_container() const { return container_; }

    // Sizes the frame so that the view's client area is width x height.
    void resize_view(int width, int height);
    // The frame, decorations included, shrunk to `available` where it is larger and centred in
    // it; without an area, the available area of the frame's screen.
    void fit_to_screen(std::optional<QRect> available = std::nullopt);

    // The status line into the right pane.
    void show_status_text(const std::string& text);

    // Opens each file as the Open command does (absolute paths), then shows the section position
    // in force and refreshes the recent files.
    void open_files(const std::vector<std::string>& paths);

    // Runs a ribbon command as its button does.
    void run_command(std::int32_t id);
    // The section position box confirmed with a typed or picked text: a number moves the cut;
    // anything else marks the box and leaves the position as it was.
    void section_combo_entered(const std::string& text);
    // The position box's list for the current section, and its edit text.
    void fill_section_combo();
    void show_section_position();
    // Whether the box is marked for a text that is no number.
    bool section_text_refused() const;
    // The application menu's recent files from the settings.
    void refresh_recent_files();
    // Every button's check state from the view settings.
    void update_check_states();

    // The Open command's chooser (the open dialog unless a test sets another).
    void set_file_chooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void set_file_chooser(SingleFileChooser chooser) { chooser_ = many_from_single(std::move(chooser)); }
    // The section drawing's chooser (the save dialog unless a test sets another).
    void set_save_chooser(SaveChooser chooser) { save_chooser_ = std::move(chooser); }
    void set_mesh_save_chooser(SaveChooser chooser) { mesh_save_chooser_ = std::move(chooser); }
    void set_repair_save_chooser(SaveChooser chooser) { repair_save_chooser_ = std::move(chooser); }
    // The health check (解析 tab): its worker, problem list and progress (app/health_panel.h).
    HealthPanel& health_panel() { return *health_; }

    // The about box, built but not shown.
    std::unique_ptr<QDialog> make_about_box();

    // For the tests.
    QAction* command_action(std::int32_t id) const;
    QComboBox* section_combo() const { return section_combo_; }
    QLabel* guide_pane() const;
    QLabel* status_pane() const;
    // The quiet hint beside the status line when the current part's size suggests other units
    // than millimetres; hidden otherwise.
    QLabel* units_hint_pane() const { return units_hint_; }
    // The status pane's tooltip: the whole status line when it is cut, and the current file's
    // volume, surface area and centre of volume.
    QString status_tooltip() const;
    // What the two panes draw now (their texts fitted to the bar).
    QString shown_guide_text() const;
    QString shown_status_text() const;
    QTabWidget* ribbon() const { return ribbon_; }
    // The application menu; its recent-file entries, newest first.
    QMenu* application_menu() const { return app_menu_; }
    const std::vector<QAction*>& recent_file_actions() const { return recent_actions_; }
    // The entries below them: remove the files that are gone, clear the list.
    QAction* forget_missing_action() const { return forget_missing_; }
    QAction* clear_recent_action() const { return clear_recent_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_ribbon();
    void build_status_bar();
    // A drag over the frame or the view: accepted when it carries STL files, which a drop opens.
    void take_drag(QDropEvent* event, bool dropped);
    void mark_section_text(bool refused);
    void show_release_summary();
    void close_when_loaded();
    void clear_command();
    void about_command();

    QtUi& ui_;
    QTabWidget* ribbon_ = nullptr;
    CChildView* view_ = nullptr;      // owned by its container
    QWidget* container_ = nullptr;    // the view's window inside the frame
    StatusPanes* panes_ = nullptr;    // the mouse guide and the status line
    QLabel* units_hint_ = nullptr;    // right of the status line, shown only with a hint
    QMenu* app_menu_ = nullptr;
    QAction* recent_end_ = nullptr;   // the entry after the recent files
    QAction* forget_missing_ = nullptr;
    QAction* clear_recent_ = nullptr;
    std::vector<QAction*> recent_actions_;
    QComboBox* section_combo_ = nullptr;
    std::map<std::int32_t, QAction*> actions_;
    FileChooser chooser_;
    SaveChooser save_chooser_;
    bool close_pending_ = false;  // closed during a read: closes once it has ended
    SaveChooser mesh_save_chooser_;  // 名前を付けて保存…
    SaveChooser repair_save_chooser_;  // 修復して保存…
    std::unique_ptr<HealthPanel> health_;

    // 計測: the panel of the measurements, filled after every change; Esc clears, Ctrl+C copies.
public:
    MeasurePanel* measure_panel() const { return measure_panel_; }
private:
    void build_measure_panel();
    void show_measurements();
    MeasurePanel* measure_panel_ = nullptr;
};

}  // namespace kelto
