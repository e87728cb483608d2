/*
 * Builds the viewer's main window around a CChildView held in a window container: a ribbon of
 * QActions made from the COMMANDS table, status panes with a units hint, a docked measure panel
 * and a health panel. Ribbon buttons, key shortcuts and app-menu entries all call run_command. It
 * dispatches by id, refreshes the mould overlays, asks the view for the rebuild the descriptor
 * names, and then resyncs every action's checked and enabled state from the ViewSettings. The Open
 * command, recent files and drops all load through open_files, bracketed by the health panel's
 * scene_changing and scene_changed. Closing during a read cancels it and re-posts the close until
 * the view stops loading.
 */
#include "app/main_frame.h"

#include "app/child_view.h"
#include "app/command_table.h"
#include "app/file_lists.h"
#include "app/health_panel.h"
#include "app/repair_save.h"
#include "app/icons.h"
#include "app/measure_panel.h"
#include "app/language_setting.h"
#include "app/mould_commands.h"
#include "app/mould_overlays.h"
#include "app/ribbon_panel.h"
#include "app/reports.h"
#include "app/part_notes.h"
#include "app/shortcuts.h"
#include "app/status_panes.h"
#include "app/window_layout.h"
#include "platform/qt_text.h"
#include "platform/qt_ui.h"
#include "platform/translation.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStatusBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace kelto {
namespace {

// A text of the program as the window shows it, in the language it speaks.
QString text_of(const char* utf8) { return shown_qstring(utf8); }

// A small button of the tab row.
QToolButton* button_for(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // The default action gives the button its icon, text, tooltip and enabled state, so
    // update_check_states reaches these buttons through their actions.
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    return button;
}

// The mesh files among the local files of a drag, absolute and clean.
std::vector<std::string> dragged_stl_files(const QMimeData* data) {
    std::vector<std::string> paths;
    // A drag without URLs, plain text for example, yields no paths, and take_drag then refuses it.
    if (!data || !data->hasUrls()) return paths;
    // Remote URLs are skipped; cleanPath of the absolute path removes "." and ".." parts, so one
    // file reached by two spellings gives the same path.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()).toStdString());
    // An empty result here is what makes take_drag ignore the drag.
    return dropped_mesh_files(paths);
}

}  // namespace

CMainFrame::CMainFrame(QtUi& ui, const ValidationHook* validation) : ui_(ui) {
    setWindowTitle(text_of(FRAME_TITLE));
    setWindowIcon(application_icon());
    setAcceptDrops(true);
    ui_.set_parent(this);
    // The sink captures this, which is why the destructor resets it.
    ui_.set_status_sink([this](const std::string& text) { show_status_text(text); });
    chooser_ = dialog_file_chooser(this);
    save_chooser_ = dialog_save_chooser(this);
    mesh_save_chooser_ = dialog_mesh_save_chooser(this);

    view_ = new CChildView(ui_, validation);
    container_ = QWidget::createWindowContainer(view_, this);  // owns the view
    container_->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(container_);
    setFocusProxy(container_);  // the frame's focus goes to the view
    // The stored preferences go into the settings before build_ribbon, which sets each action's
    // enabled state from those settings.
    view_->view_settings().wheel_forward_zooms_out = read_wheel_forward_zooms_out();
    view_->view_settings().language_choice = static_cast<std::int32_t>(read_language_choice());
    view_->view_settings().cavity_pressure = read_cavity_pressure();

    // Order matters: build_ribbon reads view_'s settings. update_check_states, through
    // show_release_summary, writes into the panes that build_status_bar makes, so both the view
    // and the panes come before the first update.
    build_ribbon();
    build_status_bar();
    build_measure_panel();
    repair_save_chooser_ = dialog_repair_save_chooser(this);
    // The health panel gets update_check_states as its callback, so the ribbon's checks follow its
    // changes.
    health_ = std::make_unique<HealthPanel>(*this, *view_, ui_, [this] { update_check_states(); });
    update_check_states();
    // A section drag in the view moves the position: the section box follows it.
    view_->set_drop_handler([this](QDropEvent* event, bool dropped) { take_drag(event, dropped); });
    view_->set_section_moved_handler([this] {
        fill_section_combo();
        show_section_position();
    });
}

// Every handler given to the view captures this. They are cleared, and the health panel destroyed,
// before the members go, so the view cannot call back into a frame being torn down.
CMainFrame::~CMainFrame() {
    view_->set_measurements_changed_handler({});
    health_.reset();
    view_->set_section_moved_handler({});
    view_->set_drop_handler({});
    ui_.set_status_sink({});
}

void CMainFrame::build_ribbon() {
    for (const CommandDescriptor& c : COMMANDS) {
        auto* action = new QAction(command_icon(c.id), text_of(c.text), this);
        action->setData(c.id);
        // The tooltip is the first line of the description, or the icon text when there is none;
        // tooltip_with_keys then adds the command's keys.
        const QString tooltip =
            c.description ? text_of(c.description).section(QLatin1Char('\n'), 0, 0) : action->iconText();
        action->setToolTip(QString::fromStdString(tooltip_with_keys(tooltip.toStdString(), c.id)));
        if (const CommandShortcut* shortcut = find_shortcut(c.id)) {
            QList<QKeySequence> keys;
            // Empty key slots are null and skipped. PortableText reads names such as "Ctrl+O" the
            // same way on every platform.
            for (const char* key : shortcut->keys)
                if (key) keys.append(QKeySequence(QString::fromUtf8(key), QKeySequence::PortableText));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);  // also while the view has the focus
            // A QAction's shortcut only takes effect once the action belongs to a widget, so only
            // actions with keys are added to the frame.
            addAction(action);
        }
        // Toggles and both radio kinds get a check mark; update_check_states sets it from
        // command_checked.
        const bool checkable = c.kind == CommandKind::toggle || c.kind == CommandKind::radio ||
                               c.kind == CommandKind::radio_off;
        action->setCheckable(checkable);
        action->setEnabled(command_enabled(c, view_->view_settings()));
        const std::int32_t id = c.id;
        // The id is captured by value, so each action dispatches its own command through the one
        // run_command.
        connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
        actions_[c.id] = action;
    }

    ribbon_ = new QTabWidget(this);
    ribbon_->setObjectName(QStringLiteral("ribbon"));
    ribbon_->setMinimumWidth(1);  // a narrow frame clips the ribbon instead of widening the view
    // Ignored lets the layout give the ribbon any width; Fixed holds its height to the size hint,
    // which resize_view relies on.
    ribbon_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The application button and the quick access toolbar at the left of the tab row.
    auto* left = new QWidget(ribbon_);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 0, 0);
    auto* app_button = new QToolButton(left);
    app_button->setText(text_of("ファイル(&F)"));
    // InstantPopup opens the menu on press, with no separate arrow part.
    app_button->setPopupMode(QToolButton::InstantPopup);
    app_menu_ = new QMenu(app_button);
    // QMenu hides action tooltips by default; shown here, each recent entry's tooltip gives its
    // full path.
    app_menu_->setToolTipsVisible(true);
    // A disabled section acts as a title. refresh_recent_files inserts the entries after it and
    // before forget_missing_.
    QAction* recent = app_menu_->addSection(text_of("最近使用したドキュメント"));
    recent->setEnabled(false);
    forget_missing_ = app_menu_->addAction(text_of("見つからないファイルを一覧から削除(&R)"));
    forget_missing_->setToolTip(text_of("削除または移動されたファイルを最近使用したドキュメントから外します。"));
    // The greyed entries are the files refresh_recent_files found missing; each is forgotten by
    // the path kept in its data.
    connect(forget_missing_, &QAction::triggered, this, [this] {
        for (QAction* action : recent_actions_)
            if (!action->isEnabled()) forget_recent_file(action->data().toString().toStdString());
        refresh_recent_files();
    });
    clear_recent_ = app_menu_->addAction(text_of("一覧をクリア(&C)"));
    clear_recent_->setToolTip(text_of("最近使用したドキュメントの一覧を空にします。"));
    connect(clear_recent_, &QAction::triggered, this, [this] {
        forget_recent_file("");
        refresh_recent_files();
    });
    // The separator divides the recent list and its two entries from the app-menu commands added
    // below.
    recent_end_ = app_menu_->addSeparator();
    for (const CommandDescriptor& c : COMMANDS)
        if (c.place == Place::app_menu) app_menu_->addAction(actions_[c.id]);
    app_button->setMenu(app_menu_);
    refresh_recent_files();
    left_row->addWidget(app_button);
    // QUICK_ACCESS ids are looked up in actions_, which the first loop filled for every command.
    for (const CommandId id : QUICK_ACCESS) left_row->addWidget(button_for(actions_[id], left));
    ribbon_->setCornerWidget(left, Qt::TopLeftCorner);

    // The About button at the right of the tab row.
    for (const CommandDescriptor& c : COMMANDS)
        if (c.place == Place::tab_row) ribbon_->setCornerWidget(button_for(actions_[c.id], ribbon_), Qt::TopRightCorner);

    // One tab per category, one group per panel, the panel's commands in table order.
    for (std::size_t k = 0; k < CATEGORIES.size(); ++k) {
        // Each category gets one page. Panels are made on first use and keyed by name, so one
        // panel's commands may lie apart in the table and still share a group, in table order.
        auto* page = new RibbonPage(ribbon_);
        std::map<std::string, RibbonPanel*> panels;
        for (const CommandDescriptor& c : COMMANDS) {
            if (c.place != Place::panel || c.category != static_cast<std::int32_t>(k)) continue;
            // The map entry starts null, which is the sign to create the panel.
            RibbonPanel*& panel = panels[c.panel];
            if (!panel) {
                panel = new RibbonPanel(text_of(c.panel), page);
                page->add(panel);
            }
            // A value command becomes a label and an editable combo. section_combo_ points at that
            // combo, and every section method of the frame uses it.
            if (c.kind == CommandKind::value) {
                auto* box = new QWidget(panel);
                auto* box_row = new QHBoxLayout(box);
                box_row->setContentsMargins(0, 0, 0, 0);
                auto* label = new QLabel(text_of(c.text), box);
                label->setProperty("command_id", IDC_STATIC_SECTION_POS);
                section_combo_ = new QComboBox(box);
                section_combo_->setObjectName(QStringLiteral("section_combo"));
                section_combo_->setEditable(true);
                // Typed text is never added to the list; the list comes only from
                // fill_section_combo.
                section_combo_->setInsertPolicy(QComboBox::NoInsert);
                section_combo_->setDuplicatesEnabled(true);  // Return never re-fires as a list pick
                section_combo_->setFixedWidth(108);
                section_combo_->setMaxVisibleItems(500 / 20);  // a drop-down list about 500 pixels high
                // Picking a list item enters its text as if it were typed.
                connect(section_combo_, &QComboBox::activated, this,
                        [this](int index) { section_combo_entered(section_combo_->itemText(index).toStdString()); });
                connect(section_combo_->lineEdit(), &QLineEdit::returnPressed, this,
                        [this] { section_combo_entered(section_combo_->currentText().toStdString()); });
                // textEdited fires only on the user's edits, not on setEditText, so the mark
                // clears when the user types but not when show_section_position writes the
                // position.
                connect(section_combo_->lineEdit(), &QLineEdit::textEdited, this, [this] { mark_section_text(false); });
                box_row->addWidget(label);
                box_row->addWidget(section_combo_);
                panel->add({.widget = box, .separator_before = c.separator_before});
            } else {
                panel->add({.action = actions_[c.id], .separator_before = c.separator_before});
            }
        }
        const int tab = ribbon_->addTab(page, text_of(CATEGORIES[k].text));
        if (CATEGORIES[k].key_tip) {
            // Alt plus the category's key tip switches to its tab; tab holds the index addTab
            // returned.
            auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(CATEGORIES[k].key_tip)), this);
            connect(shortcut, &QShortcut::activated, ribbon_, [this, tab] { ribbon_->setCurrentIndex(tab); });
        }
    }
    // The ribbon takes the menu bar's place above the view; resize_view counts its height through
    // menuWidget.
    setMenuWidget(ribbon_);
}

void CMainFrame::build_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    panes_ = new StatusPanes(text_of(GUIDE_TEXT), QString(STATUS_PANE_SPACES, QLatin1Char(' ')),
                             STATUS_PANE_RIGHT_INSET, bar);
    panes_->guide()->setObjectName(QStringLiteral("guide_pane"));
    panes_->guide()->setProperty("command_id", ID_GUIDE_PANE);
    panes_->status()->setObjectName(QStringLiteral("status_pane"));
    panes_->status()->setProperty("command_id", ID_STATUS_PANE);
    // Stretch 1 gives the panes the bar's spare width, leaving the permanent units hint at the
    // right edge.
    bar->addWidget(panes_, 1);
    units_hint_ = new QLabel(bar);
    units_hint_->setObjectName(QStringLiteral("units_hint_pane"));
    units_hint_->setEnabled(false);  // drawn greyed: a quiet note, not a warning
    bar->addPermanentWidget(units_hint_);
    // Hidden until show_status_text has a hint to show.
    units_hint_->hide();
    // The status pane's tooltip events come to eventFilter, so the tip is built at hover time from
    // the current file.
    panes_->status()->installEventFilter(this);
}

QString CMainFrame::status_tooltip() const {
    QString tip = panes_->status()->toolTip();
    const ModelStore& store = view_->loaded_store();
    const int file = store.current_file;
    // Figures are added only for a valid current file and a non-blank status line, and only once
    // facets holds all total_facets facets of FLOATS_PER_FACET floats each.
    if (file >= 0 && file < store.file_count && !panes_->status()->text().trimmed().isEmpty() &&
        store.facets.size() >= static_cast<std::size_t>(store.total_facets) * FLOATS_PER_FACET) {
        // mesh_properties reads the current file's slice, from first_facet(file) for
        // facet_counts[file] facets.
        const MeshProperties p = mesh_properties(store.facets.data() + store.first_facet(file) * FLOATS_PER_FACET,
                                                 store.facet_counts[static_cast<std::size_t>(file)]);
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(properties_note(p));
    }
    return tip;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panes_->status() && event->type() == QEvent::ToolTip) {
        const QString tip = status_tooltip();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, panes_->status());
        // Returning true consumes the event, so Qt does not also show the pane's plain tooltip; an
        // empty tip hides any tip already shown.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QLabel* CMainFrame::guide_pane() const { return panes_->guide(); }
QLabel* CMainFrame::status_pane() const { return panes_->status(); }
QString CMainFrame::shown_guide_text() const { return panes_->guide()->shown_text(); }
QString CMainFrame::shown_status_text() const { return panes_->status()->shown_text(); }

void CMainFrame::resize_view(int width, int height) {
    // The ribbon above, the status bar below, the view between them at full width.
    const int extra = menuWidget()->sizeHint().height() + statusBar()->sizeHint().height();
    // For example, an 800×600 view with a 120-pixel ribbon hint and a 24-pixel status bar hint
    // asks for an 800×744 frame.
    resize(width, height + extra);
}

void CMainFrame::fit_to_screen(std::optional<QRect> available) {
    // Without a given area, the frame uses the free area of its own screen.
    if (!available) available = screen()->availableGeometry();
    // Before the frame is shown its decorations are not known: a title bar and thin borders.
    QSize decorations = frameGeometry().size() - geometry().size();
    // isEmpty is true when either side is zero or less, as before the window is decorated. The
    // guess is then 4-pixel borders, adding 8 to the width and the title bar height plus 8 to the
    // height.
    if (decorations.isEmpty()) {
        const int border = 4;
        decorations = QSize(2 * border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
    }
    const ScreenRect fitted = fit_window(width(), height(), decorations.width(), decorations.height(),
                                         {available->x(), available->y(), available->width(), available->height()});
    resize(fitted.width, fitted.height);
    move(fitted.x, fitted.y);  // the frame's top left corner
}

void CMainFrame::show_status_text(const std::string& text) {
    panes_->set_status_text(QString::fromStdString(text));
    // The hint follows the file whose line is shown.
    std::string hint;
    // An empty text, as clear_command sends, leaves no hint.
    if (view_ && !text.empty()) {
        const ModelStore& store = view_->loaded_store();
        if (store.current_file >= 0 && store.current_file < store.file_count)
            hint = units_hint(store.file_max_size[static_cast<std::size_t>(store.current_file)]);
    }
    // An empty hint hides the label, so stale hints do not linger after a clear.
    units_hint_->setText(text_of(hint.c_str()));
    units_hint_->setVisible(!hint.empty());
}

void CMainFrame::open_files(const std::vector<std::string>& paths) {
    // The health panel is told once for the whole batch, not per file.
    health_->scene_changing();
    // Refused and unreadable files do not stop the loop; only a cancel does.
    for (const std::string& path : paths)
        if (open_stl_file(*view_, path) == LoadOutcome::cancelled) break;  // the rest is not read either
    health_->scene_changed();
    // The section list and position, the recent list and the guide line are refreshed once after
    // the batch.
    fill_section_combo();
    show_section_position();
    refresh_recent_files();
    show_release_summary();
}

// The recent files between the section title and the entries that remove them: a missing file is
// shown greyed.
void CMainFrame::refresh_recent_files() {
    // Deleting an action also removes it from the menu, so the list is rebuilt from scratch each
    // time.
    for (QAction* action : recent_actions_) delete action;
    recent_actions_.clear();
    int number = 0;
    for (const std::string& path : read_recent_files()) {
        const QString file = QString::fromStdString(path);
        // Entries are numbered from 1 with a mnemonic and show the file name; the full path goes
        // in the tooltip and data.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(file).fileName()), app_menu_);
        action->setToolTip(file);
        action->setData(file);
        // A missing file stays listed but greyed, which is how the forget-missing entry finds it.
        action->setEnabled(QFileInfo::exists(file));
        connect(action, &QAction::triggered, this, [this, path] { open_files({path}); });
        // Inserting before forget_missing_ keeps the entries below the section title in list
        // order.
        app_menu_->insertAction(forget_missing_, action);
        recent_actions_.push_back(action);
    }
    // Each removal entry is enabled only when it has something to act on.
    forget_missing_->setEnabled(std::any_of(recent_actions_.begin(), recent_actions_.end(),
                                            [](const QAction* action) { return !action->isEnabled(); }));
    clear_recent_->setEnabled(!recent_actions_.empty());
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) { take_drag(event, false); }
void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { take_drag(event, false); }
void CMainFrame::dropEvent(QDropEvent* event) { take_drag(event, true); }

// The files are opened after the drop has been answered, so the dragging program does not wait
// for the reads.
void CMainFrame::take_drag(QDropEvent* event, bool dropped) {
    const std::vector<std::string> paths = dragged_stl_files(event->mimeData());
    // Ignoring the event refuses the drag, so the cursor shows no drop is possible.
    if (paths.empty()) {
        event->ignore();
        return;
    }
    // Enter and move events are accepted as well, so the cursor shows the drop is allowed before
    // the drop itself.
    event->acceptProposedAction();
    // The paths are copied into the lambda, since the event no longer exists when the queued call
    // runs.
    if (dropped) QMetaObject::invokeMethod(this, [this, paths] { open_files(paths); }, Qt::QueuedConnection);
}

// Closing the frame while a file is read stops the read; the frame closes once it has ended.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (view_->is_loading()) {
        ui_.cancel_progress();
        // close_pending_ keeps a second close during the same read from queueing a second poller.
        if (!close_pending_) {
            close_pending_ = true;
            QMetaObject::invokeMethod(this, [this] { close_when_loaded(); }, Qt::QueuedConnection);
        }
        // Ignoring the event keeps the window open until close_when_loaded closes it.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::close_when_loaded() {
    if (view_->is_loading()) {  // the read has not come back to the event loop yet
        QMetaObject::invokeMethod(this, [this] { close_when_loaded(); }, Qt::QueuedConnection);
        return;
    }
    close_pending_ = false;
    // close() goes through closeEvent again, which now finds no read and lets the window close.
    close();
}

QAction* CMainFrame::command_action(std::int32_t id) const {
    const auto it = actions_.find(id);
    // A command without an action gives null, which callers skip.
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::update_check_states() {
    const ViewSettings& settings = view_->view_settings();
    for (const CommandDescriptor& c : COMMANDS) {
        QAction* action = command_action(c.id);
        if (!action) continue;
        // Only checkable actions get a check state; every action gets its enabled state.
        if (action->isCheckable()) action->setChecked(command_checked(c, settings));
        action->setEnabled(command_enabled(c, settings));
    }
    show_release_summary();
}

// While the release check is on, the guide's place shows its count and share of area.
void CMainFrame::show_release_summary() {
    const ViewSettings& settings = view_->view_settings();
    std::optional<ReleaseTally> tally;
    // A tally is taken only while a draft axis is set and the release check is on.
    if (settings.draft_axis != DRAFT_NONE && settings.draft_release) tally = kept_release_tally(view_->model_store(), view_->model_analyses());
    std::string text = tally ? release_summary_text(*tally, settings.draft_axis, settings.draft_inverse) : std::string();
    // Else, while the health check is on, its figures of the current file.
    if (const std::optional<std::string> health = health_ && !tally ? health_->summary() : std::nullopt; health)
        text = *health;
    // The projected outline's area and clamp force, after the release check's line when both are on.
    if (const std::string projected = projected_status(settings, view_->mould_analyses()); !projected.empty())
        text = text.empty() ? projected : text + "   " + projected;
    // The line is the release tally or else the health summary, then the projected figures after
    // three spaces; with none of them, the fixed guide text returns.
    panes_->set_guide_text(text.empty() ? text_of(GUIDE_TEXT) : text_of(text.c_str()));
}

void CMainFrame::run_command(std::int32_t id) {
    const CommandDescriptor* c = find_command(id);
    // Unknown and unhandled ids return before any overlay refresh, rebuild or state update.
    if (!c || c->kind == CommandKind::unhandled) return;
    ModelStore& store = view_->model_store();
    Analyses& analyses = view_->model_analyses();
    ViewSettings& settings = view_->view_settings();
    switch (c->id) {
        case ID_FILE_OPEN:
            if (const std::vector<std::string> paths = choose_stl_files(chooser_); !paths.empty()) open_files(paths);
            break;
        case ID_VIEW_CLEAR: clear_command(); break;
        case ID_APP_ABOUT: about_command(); break;
        case ID_APP_EXIT: close(); break;
        case ID_DRAFT_X:
        case ID_DRAFT_Y:
        // c->value carries the axis the button stands for.
        case ID_DRAFT_Z: draft_command(store, analyses, settings, c->value); break;
        case ID_DRAFT_INVERSE: draft_inverse_command(store, settings); break;
        case ID_DRAFT_RELEASE: release_command(store, analyses, settings); break;
        case ID_SETTING_RELEASE_ASSEMBLY: release_assembly_command(store, analyses, settings); break;
        case ID_VIEW_TOP:
        case ID_VIEW_BOTTOM:
        case ID_VIEW_FRONT:
        case ID_VIEW_BACK:
        case ID_VIEW_LEFT:
        case ID_VIEW_RIGHT:
        case ID_VIEW_ISO:
        case ID_VIEW_PULL:
        case ID_VIEW_PULL_REVERSE:
            if (const std::optional<glm::mat4> rotation = view_command_rotation(c->id, settings))
                view_->look_from(*rotation);
            break;
        case ID_SECTION_XY:
        case ID_SECTION_YZ:
        case ID_SECTION_ZX:
            if (section_command(store, analyses, settings, c->value)) {
                fill_section_combo();
                show_section_position();
            }
            break;
        // This returns early, skipping the refresh, rebuild and state update below, because
        // section_combo_entered rebuilds the scene itself.
        case ID_SECTION_COMBO: section_combo_entered(section_combo_->currentText().toStdString()); return;
        case ID_SECTION_EXPORT: section_export_command(store, analyses.section, settings, save_chooser_, ui_); break;
        case ID_SETTING_WHEEL_REVERSE:
            apply_setting(*c, settings);
            write_wheel_forward_zooms_out(settings.wheel_forward_zooms_out);
            break;
        case ID_SETTING_LANGUAGE_JA:
        case ID_SETTING_LANGUAGE_EN:
            // Pressed again, the button goes off and the environment decides.
            apply_setting(*c, settings);
            write_language_choice(static_cast<LanguageChoice>(settings.language_choice));
            ui_.message_box("表示言語は次回の起動から変わります。");
            break;
        case ID_FILE_SAVE_AS: mesh_save_command(store, analyses, settings, mesh_save_chooser_, ui_); break;
        case ID_MEASURE_CLEAR: view_->clear_measurements(); break;
        case ID_MEASURE_DISTANCE:
        case ID_MEASURE_ANGLE:
        case ID_MEASURE_DIAMETER:
            apply_setting(*c, settings);
            // The panel is shown only when a mode is now on; switching a mode off leaves the panel
            // as it is.
            if (settings.measure_mode != MEASURE_NONE) measure_panel_->show();
            break;
        case ID_ANALYSIS_THICKNESS:
        case ID_ANALYSIS_THICKNESS_LIMIT:
        case ID_ANALYSIS_THICKNESS_RANGE:
        case ID_ANALYSIS_PROJECTED:
        case ID_ANALYSIS_PRESSURE: mould_command(c->id, *view_, ui_, dialog_value_asker(this)); break;
        case ID_ANALYSIS_HEALTH:
            apply_setting(*c, settings);
            health_->check_switched();
            break;
        case ID_ANALYSIS_REPAIR_SAVE:
            repair_save_command(store, repair_save_chooser_, overwrite_question(this), ui_);
            break;
        // Plain toggles and radios only change the settings; the rebuild below makes them visible.
        default: apply_setting(*c, settings); break;
    }
    // The thickness map and the projected outline follow the files and the pull.
    refresh_mould_overlays(ui_, store, settings, view_->mould_analyses());
    // The rebuild comes from the descriptor; own means the command's branch has done its own.
    switch (c->rebuild) {
        case Rebuild::command_buffers: view_->rebuild_command_buffers(); break;
        case Rebuild::labels: view_->rebuild_labels(); break;
        case Rebuild::scene: view_->rebuild_scene(); break;
        case Rebuild::resize_full: view_->refit(); break;
        case Rebuild::none:
        case Rebuild::own: break;
    }
    update_check_states();
}

void CMainFrame::section_combo_entered(const std::string& text) {
    switch (section_combo_command(view_->model_store(), view_->model_analyses(), view_->view_settings(), text)) {
        // inactive means no section is on, so nothing changes. A refused text keeps the position
        // and marks the box red.
        case SectionEntry::inactive: return;
        case SectionEntry::refused: mark_section_text(true); return;
        case SectionEntry::cut: break;
    }
    fill_section_combo();
    show_section_position();
    // The section buffers are made again with the rest of the scene.
    view_->rebuild_scene();
}

// A text that is no number keeps the position in force and marks the box until it is edited or
// the position is shown again.
void CMainFrame::mark_section_text(bool refused) {
    QLineEdit* edit = section_combo_->lineEdit();
    // The property is what section_text_refused reads back; the style and tooltip only show it.
    edit->setProperty("refused", refused);
    edit->setStyleSheet(refused ? QStringLiteral("QLineEdit { background: #ffd0d0; color: #a00000; }") : QString());
    edit->setToolTip(refused ? text_of(SECTION_TEXT_REFUSED) : QString());
}

bool CMainFrame::section_text_refused() const {
    return section_combo_->lineEdit()->property("refused").toBool();
}

void CMainFrame::fill_section_combo() {
    const ViewSettings& settings = view_->view_settings();
    // With no section axis the combo keeps its old items untouched.
    if (settings.section_axis == SECTION_NONE) return;
    section_combo_->clear();
    for (const std::string& item : section_combo_items(view_->model_store(), settings))
        section_combo_->addItem(QString::fromStdString(item));
}

void CMainFrame::show_section_position() {
    const ViewSettings& settings = view_->view_settings();
    if (settings.section_axis == SECTION_NONE) return;
    // Showing the position in force clears any refused mark first, since the box no longer holds
    // the refused text.
    mark_section_text(false);
    // setEditText does not emit textEdited, so writing the position does not count as a user edit.
    section_combo_->setEditText(QString::fromStdString(format_position(settings.section_position)));
}

void CMainFrame::build_measure_panel() {
    measure_panel_ = new MeasurePanel(this);
    addDockWidget(Qt::RightDockWidgetArea, measure_panel_);
    measure_panel_->hide();
    // Copy and the panel's clear button both go through the same paths as the keys below.
    measure_panel_->set_copy_handler([this] { copy_measurements(measurement_list_text(view_->measurements())); });
    measure_panel_->set_clear_handler([this] { run_command(ID_MEASURE_CLEAR); });
    view_->set_measurements_changed_handler([this] { show_measurements(); });
    // Only while the frame is the active window: Esc in a dialog (a read's progress) stays the dialog's.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(clear, &QShortcut::activated, this, [this] {
        // Esc is left alone when nothing is measured.
        if (!view_->measurements().empty()) run_command(ID_MEASURE_CLEAR);
    });
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, [this] {
        // The copy key acts only when finished measurements exist, and then copies the whole list
        // text.
        if (!view_->measurements().done.empty()) copy_measurements(measurement_list_text(view_->measurements()));
    });
}

void CMainFrame::show_measurements() {
    // The panel appears with a measure mode (so --measure keeps the view its --size).
    measure_panel_->show_list(measurement_list_text(view_->measurements()));
}

void CMainFrame::clear_command() {
    view_->clear_measurements();  // they belong to the parts cleared
    health_->scene_changing();
    view_->clear_scene();
    // The empty text also hides the units hint, since no file is left.
    show_status_text("");
    view_->refit();
    health_->scene_changed();
}

std::unique_ptr<QDialog> CMainFrame::make_about_box() {
    auto box = std::make_unique<QDialog>(this);
    box->setWindowTitle(text_of("バージョン情報"));
    box->setWindowIcon(application_icon());
    auto* column = new QVBoxLayout(box.get());
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(box.get());
    icon->setObjectName(QStringLiteral("about_icon"));
    icon->setPixmap(application_icon().pixmap(48, 48));
    row->addWidget(icon);
    auto* line = new QLabel(text_of(ABOUT_TEXT), box.get());
    line->setObjectName(QStringLiteral("about_text"));
    row->addWidget(line, 1);
    column->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    column->addWidget(buttons);
    // The caller owns the box; about_command runs it modally and it is deleted when the pointer
    // goes out of scope.
    return box;
}

void CMainFrame::about_command() {
    // Without interaction the text goes to stderr instead of a modal dialog that would wait for a
    // click.
    if (noninteractive()) {
        std::fprintf(stderr, "%s\n", shown_text(ABOUT_TEXT).c_str());
        return;
    }
    make_about_box()->exec();
}

}  // namespace kelto
