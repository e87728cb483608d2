// HealthPanel: the window's side of the health check (健全性チェック, tab 解析). It runs the
// analysis of every loaded file on a worker thread (scene/health_job.h) whenever the check is
// switched on or the files change while it is on — a newer run supersedes an older one — with a
// progress dialog and its キャンセル for large scenes; hands the reports to the view's analyses,
// which draws them; fills the problem list (a dock: per file its holes, non-manifold edges, flipped
// groups and crossings, each row with its size), and on a click on a row turns and fits the view
// onto that problem and highlights it. While the check is on, the status bar's guide shows the
// current file's figures. UI thread only.
#pragma once

#include "app/repair_save.h"
#include "scene/health_job.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QDockWidget;
class QMainWindow;
class QProgressDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kelto {

class CChildView;
class Ui;

// The 修復して保存… dialog (STL files, starting at the proposed name) and the question before the
// loaded file is written over; with KELTO_NONINTERACTIVE=1 neither opens (no name, no).
SaveChooser dialog_repair_save_chooser(QWidget* owner);
OverwriteQuestion overwrite_question(QWidget* owner);

// From this many facets in all the check shows its progress dialog.
inline constexpr std::int64_t HEALTH_PROGRESS_MIN_FACETS = 1'000'000;

class HealthPanel final : public QObject {
public:
    // `summary_changed` is called whenever summary() may have changed.
    HealthPanel(QMainWindow& frame, CChildView& view, Ui& ui, std::function<void()> summary_changed);
    ~HealthPanel() override;

    // The check was switched on or off (the setting already changed).
    void check_switched();
    // Before the store changes (a load, a clear): a run under way stops, the results are dropped.
    void scene_changing();
    // After the store changed: checked again while the check is on.
    void scene_changed();
    // Checks now, on the calling thread (a picture taken at start-up).
    void check_now();

    // The guide's text while the check is on and its results are in: the current file's figures.
    std::optional<std::string> summary() const;
    bool running() const { return job_.active(); }
    // Waits until a run under way has finished and its results are taken (tests).
    void wait_for_run();

    QDockWidget* dock() const { return dock_; }
    QTreeWidget* problem_list() const { return list_; }
    // A click on a row: the view turned and fitted onto its problem, which is highlighted.
    void pick_row(QTreeWidgetItem* item);

private:
    void start();
    void poll();
    void finish(std::vector<HealthReport> reports);
    void stop_progress();
    void fill_list();
    void clear_results();

    QMainWindow& frame_;
    CChildView& view_;
    Ui& ui_;
    std::function<void()> summary_changed_;
    HealthJob job_;
    QTimer poll_;
    QPointer<QProgressDialog> progress_;
    QDockWidget* dock_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

}  // namespace kelto
