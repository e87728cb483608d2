/*
 * Ties the background health analysis to the main window: a hidden-by-default dock with a
 * two-column problem tree, a 30 ms timer that polls the HealthJob, an optional progress dialog,
 * and the save and overwrite prompts used by the repair. start clears old results and launches the
 * job. poll feeds progress and, once the job is done, hands the reports to finish, which stores
 * them in the view's analyses, refills the tree, rebuilds the scene and reports a summary change.
 * check_now reaches finish on the calling thread instead. The results in view_analyses().health
 * are shared with the view, which draws them and the highlighted problem.
 */
#include "app/health_panel.h"

#include "app/child_view.h"
#include "model/stl_reader.h"
#include "platform/ui.h"
#include "scene/health_overlay.h"

#include "platform/qt_ui.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressDialog>
#include <QThread>
#include <QTreeWidget>

#include <filesystem>

namespace kelto {
namespace {

// Item-data roles on column 0 of a problem row: its file, kind and index; a row without ROW_KIND
// cannot be picked.
constexpr int ROW_FILE = Qt::UserRole;
constexpr int ROW_KIND = Qt::UserRole + 1;
constexpr int ROW_INDEX = Qt::UserRole + 2;
constexpr std::size_t ROWS_PER_KIND = 1000;  // rows of one kind of one file; the rest as one row
constexpr int POLL_MS = 30;

// Each entry points straight into store.facets, so a run must not outlive a change to the store;
// scene_changing cancels it first.
std::vector<HealthJobFile> job_files(const ModelStore& store) {
    std::vector<HealthJobFile> files;
    for (int file = 0; file < store.file_count; ++file)
        files.push_back({store.facets.data() + store.first_facet(file) * FLOATS_PER_FACET,
                         store.facet_counts[static_cast<std::size_t>(file)]});
    return files;
}

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

SaveChooser dialog_repair_save_chooser(QWidget* owner) {
    return [owner](const std::string& start) -> std::optional<std::string> {
        // Under KELTO_NONINTERACTIVE the caller sees the same result as a cancelled dialog.
        if (noninteractive()) return std::nullopt;
        const QString name = QFileDialog::getSaveFileName(owner, QStringLiteral("修復して保存"), text_of(start),
                                                          QStringLiteral("STL (*.stl)"));
        if (name.isEmpty()) return std::nullopt;
        return name.toStdString();
    };
}

OverwriteQuestion overwrite_question(QWidget* owner) {
    return [owner](const std::string& path) {
        if (noninteractive()) return false;
        const QString text = QStringLiteral("読み込んだファイルを修復したもので上書きしますか？\n") + text_of(path);
        // No is the default button, so Enter declines the overwrite; noninteractive runs also
        // decline.
        return QMessageBox::question(owner, QStringLiteral("Kelto"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
}

HealthPanel::HealthPanel(QMainWindow& frame, CChildView& view, Ui& ui, std::function<void()> summary_changed)
    : frame_(frame), view_(view), ui_(ui), summary_changed_(std::move(summary_changed)) {
    dock_ = new QDockWidget(QStringLiteral("問題一覧"), &frame_);
    dock_->setObjectName(QStringLiteral("health_problems"));
    list_ = new QTreeWidget(dock_);
    list_->setObjectName(QStringLiteral("health_problem_list"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("問題"), QStringLiteral("大きさ")});
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->setRootIsDecorated(true);
    dock_->setWidget(list_);
    // The dock is docked on the right, then hidden until check_switched turns the check on.
    frame_.addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { pick_row(item); });
    poll_.setInterval(POLL_MS);
    connect(&poll_, &QTimer::timeout, this, [this] { poll(); });
}

// The timer stops first so no poll runs while the job is cancelled and the dialog is closed.
HealthPanel::~HealthPanel() {
    poll_.stop();
    job_.cancel();
    stop_progress();
}

void HealthPanel::check_switched() {
    // The caller has already flipped health_check; this only follows it. Turning it off rebuilds
    // the scene so drawn results and highlights disappear.
    if (view_.view_settings().health_check) {
        dock_->show();
        start();
        return;
    }
    job_.cancel();
    poll_.stop();
    stop_progress();
    clear_results();
    dock_->hide();
    view_.rebuild_scene();
    summary_changed_();
}

void HealthPanel::scene_changing() {
    // With no run and no results there is nothing to drop, so the list is left as it is.
    if (!job_.active() && view_.view_analyses().health.reports.empty()) return;
    job_.cancel();
    poll_.stop();
    stop_progress();
    clear_results();
}

void HealthPanel::scene_changed() {
    if (view_.view_settings().health_check) start();
    else summary_changed_();
}

void HealthPanel::check_now() {
    job_.cancel();
    clear_results();
    const ModelStore& store = view_.loaded_store();
    std::vector<HealthReport> reports;
    try {
        // The analysis runs file by file on the calling thread; running out of memory shows the
        // box and turns the setting off without hiding the dock.
        for (const HealthJobFile& f : job_files(store)) reports.push_back(analyse_health(f.facets, f.count));
    } catch (const std::bad_alloc&) {
        ui_.message_box(OUT_OF_MEMORY_MESSAGE);
        view_.view_settings().health_check = false;
        summary_changed_();
        return;
    }
    finish(std::move(reports));
}

void HealthPanel::start() {
    // Old results are dropped first, so the list stays empty until finish fills it.
    clear_results();
    const ModelStore& store = view_.loaded_store();
    job_.start(job_files(store));
    poll_.start();
    // The dialog appears only from HEALTH_PROGRESS_MIN_FACETS facets (1,000,000) in all, and a
    // second start reuses an open one. poll sets job_.progress() on its 0 to 1000 range.
    if (store.total_facets >= HEALTH_PROGRESS_MIN_FACETS && !progress_) {
        progress_ = new QProgressDialog(QStringLiteral("健全性チェック中..."), QStringLiteral("キャンセル"), 0, 1000, &frame_);
        progress_->setObjectName(QStringLiteral("health_progress"));
        progress_->setWindowTitle(QStringLiteral("健全性チェック"));
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        // Without auto close or reset, the dialog stays up until stop_progress closes it.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        connect(progress_.data(), &QProgressDialog::canceled, this, [this] {
            // キャンセル: the check goes off, as if it had been switched off.
            view_.view_settings().health_check = false;
            check_switched();
        });
        progress_->setValue(0);
    }
    summary_changed_();
}

void HealthPanel::poll() {
    if (progress_) progress_->setValue(job_.progress());
    // Progress is updated on every tick; the rest waits until the job reports finished.
    if (!job_.finished()) return;
    poll_.stop();
    stop_progress();
    std::optional<std::vector<HealthReport>> reports = job_.take();
    // No reports means either a failure, shown as out of memory with the check switched off, or a
    // cancellation, which does nothing more.
    if (!reports) {
        if (job_.failed()) {
            ui_.message_box(OUT_OF_MEMORY_MESSAGE);
            view_.view_settings().health_check = false;
            check_switched();
        }
        return;
    }
    finish(std::move(*reports));
}

void HealthPanel::wait_for_run() {
    while (job_.active() && !job_.finished()) QThread::msleep(5);
    if (job_.active()) poll();
}

void HealthPanel::finish(std::vector<HealthReport> reports) {
    view_.view_analyses().health.reports = std::move(reports);
    // A highlight refers to a problem in the earlier reports, so it is dropped with them.
    view_.view_analyses().health.highlight.reset();
    fill_list();
    view_.rebuild_scene();
    summary_changed_();
}

void HealthPanel::stop_progress() {
    if (!progress_) return;
    // Closing a QProgressDialog emits canceled, which would switch the check off; blocking signals
    // keeps a normal finish from doing so.
    progress_->blockSignals(true);
    progress_->close();
    // deleteLater defers the deletion, and clearing the QPointer lets the next start create a new
    // dialog.
    progress_->deleteLater();
    progress_ = nullptr;
}

void HealthPanel::clear_results() {
    view_.view_analyses().health = {};
    list_->clear();
}

void HealthPanel::fill_list() {
    list_->clear();
    const ModelStore& store = view_.loaded_store();
    const std::vector<HealthReport>& reports = view_.view_analyses().health.reports;
    // When the reports do not match the store, no rows are built, which also keeps reports[file]
    // in range below.
    if (!health_reports_fit(store, reports)) return;
    for (int file = 0; file < store.file_count; ++file) {
        const HealthReport& r = reports[static_cast<std::size_t>(file)];
        auto* top = new QTreeWidgetItem(list_);
        top->setText(0, text_of(std::filesystem::path(store.file_paths[static_cast<std::size_t>(file)]).filename().string()));
        top->setToolTip(0, text_of(store.file_paths[static_cast<std::size_t>(file)]));
        const std::vector<HealthProblemRow> rows = health_problem_rows(file, r, ROWS_PER_KIND);
        // Only a closed mesh with no flipped, degenerate, duplicate or intersecting facets counts
        // as having no problems. A closed mesh with 3 duplicate facets still shows 閉じています, not
        // 問題なし.
        const bool sound = r.closed() && r.flipped_facets == 0 && r.degenerate_facets == 0 && r.duplicate_facets == 0 &&
                           r.intersecting_pairs == 0;
        top->setText(1, sound ? QStringLiteral("問題なし") : text_of(r.closed() ? "閉じています" : "開いています"));
        for (const HealthProblemRow& row : rows) {
            auto* item = new QTreeWidgetItem(top);
            item->setText(0, text_of(row.text));
            item->setText(1, text_of(row.size));
            // Rows without an id get no data, so pick_row ignores them.
            if (!row.id) continue;
            item->setData(0, ROW_FILE, row.id->file);
            item->setData(0, ROW_KIND, static_cast<int>(row.id->kind));
            item->setData(0, ROW_INDEX, static_cast<qlonglong>(row.id->index));
        }
        top->setExpanded(true);
    }
}

void HealthPanel::pick_row(QTreeWidgetItem* item) {
    // Top-level file rows carry no ROW_KIND, so clicking them does nothing.
    if (!item || !item->data(0, ROW_KIND).isValid()) return;
    const HealthProblemId id{item->data(0, ROW_FILE).toInt(), static_cast<HealthProblemKind>(item->data(0, ROW_KIND).toInt()),
                             item->data(0, ROW_INDEX).toLongLong()};
    HealthResults& results = view_.view_analyses().health;
    const std::optional<HealthFocus> focus = health_problem_focus(view_.loaded_store(), results.reports, id);
    // When no focus can be found for the id, neither the highlight nor the view changes.
    if (!focus) return;
    results.highlight = id;
    view_.focus_on({focus->side[0], focus->side[1], focus->side[2]}, {focus->min[0], focus->min[1], focus->min[2]},
                   {focus->max[0], focus->max[1], focus->max[2]});
}

std::optional<std::string> HealthPanel::summary() const {
    if (!view_.view_settings().health_check) return std::nullopt;
    const ModelStore& store = view_.loaded_store();
    const std::vector<HealthReport>& reports = view_.view_analyses().health.reports;
    if (!health_reports_fit(store, reports) || store.file_count == 0) return std::nullopt;
    // An out-of-range current file falls back to file 0: with current_file -1 and three files,
    // file 0's figures are shown.
    const int file = store.current_file >= 0 && store.current_file < store.file_count ? store.current_file : 0;
    return health_status_text(file, reports[static_cast<std::size_t>(file)]);
}

}  // namespace kelto
