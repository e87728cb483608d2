#include "app/main_frame.h"

#include "app/child_view.h"
#include "app/command_table.h"
#include "app/file_lists.h"
#include "app/icons.h"
#include "app/shortcuts.h"
#include "app/status_panes.h"
#include "platform/qt_ui.h"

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
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace kelto {
namespace {

QString text_of(const char* utf8) { return QString::fromUtf8(utf8); }

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A large button's label: one line, or two when it is longer than six characters, broken
// before a "＋" or else in the middle ("ワイヤー" / "フレーム"), so the ribbon's row keeps every
// label whole at the usual window widths.
QString button_label(const QString& text) {
    if (text.size() <= 6) return text;
    const qsizetype plus = text.indexOf(QStringLiteral("＋"));
    const qsizetype at = plus > 0 ? plus : text.size() / 2;
    return text.left(at) + QLatin1Char('\n') + text.mid(at);
}

QToolButton* button_for(QAction* action, QWidget* parent, bool large) {
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        // Never narrower than its label: a ribbon too wide for the window is clipped at its
        // right end rather than cutting labels short. A button with an icon is at least 56 wide.
        const int least = action->icon().isNull() ? 0 : 56;
        button->setMinimumSize(std::max(least, button->sizeHint().width()), 48);
    }
    return button;
}

// The mesh files among the local files of a drag, absolute and clean.
std::vector<std::string> dragged_stl_files(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()).toStdString());
    return dropped_mesh_files(paths);
}

}  // namespace

CMainFrame::CMainFrame(QtUi& ui, const ValidationHook* validation) : ui_(ui) {
    setWindowTitle(text_of(FRAME_TITLE));
    setWindowIcon(application_icon());
    setAcceptDrops(true);
    ui_.set_parent(this);
    ui_.set_status_sink([this](const std::string& text) { show_status_text(text); });
    chooser_ = dialog_file_chooser(this);
    save_chooser_ = dialog_save_chooser(this);
    mesh_save_chooser_ = dialog_mesh_save_chooser(this);

    view_ = new CChildView(ui_, validation);
    container_ = QWidget::createWindowContainer(view_, this);  // owns the view
    container_->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(container_);
    setFocusProxy(container_);  // the frame's focus goes to the view

    build_ribbon();
    build_status_bar();
    update_check_states();
    // A section drag in the view moves the position: the section box follows it.
    view_->set_drop_handler([this](QDropEvent* event, bool dropped) { take_drag(event, dropped); });
    view_->set_section_moved_handler([this] {
        fill_section_combo();
        show_section_position();
    });
}

CMainFrame::~CMainFrame() {
    view_->set_section_moved_handler({});
    view_->set_drop_handler({});
    ui_.set_status_sink({});
}

void CMainFrame::build_ribbon() {
    for (const CommandDescriptor& c : COMMANDS) {
        auto* action = new QAction(command_icon(c.id), text_of(c.text), this);
        action->setData(c.id);
        const QString tooltip =
            c.description ? text_of(c.description).section(QLatin1Char('\n'), 0, 0) : action->iconText();
        action->setToolTip(QString::fromStdString(tooltip_with_keys(tooltip.toStdString(), c.id)));
        if (c.place == Place::panel) action->setIconText(button_label(action->iconText()));
        if (const CommandShortcut* shortcut = find_shortcut(c.id)) {
            QList<QKeySequence> keys;
            for (const char* key : shortcut->keys)
                if (key) keys.append(QKeySequence(QString::fromUtf8(key), QKeySequence::PortableText));
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::ApplicationShortcut);  // also while the view has the focus
            addAction(action);
        }
        const bool checkable = c.kind == CommandKind::toggle || c.kind == CommandKind::radio ||
                               c.kind == CommandKind::radio_off;
        action->setCheckable(checkable);
        action->setEnabled(command_enabled(c, view_->view_settings()));
        const std::int32_t id = c.id;
        connect(action, &QAction::triggered, this, [this, id] { run_command(id); });
        actions_[c.id] = action;
    }

    ribbon_ = new QTabWidget(this);
    ribbon_->setObjectName(QStringLiteral("ribbon"));
    ribbon_->setMinimumWidth(1);  // a narrow frame clips the ribbon instead of widening the view
    ribbon_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The application button and the quick access toolbar at the left of the tab row.
    auto* left = new QWidget(ribbon_);
    auto* left_row = new QHBoxLayout(left);
    left_row->setContentsMargins(0, 0, 0, 0);
    auto* app_button = new QToolButton(left);
    app_button->setText(QStringLiteral("ファイル(&F)"));
    app_button->setPopupMode(QToolButton::InstantPopup);
    app_menu_ = new QMenu(app_button);
    app_menu_->setToolTipsVisible(true);
    QAction* recent = app_menu_->addSection(QStringLiteral("最近使用したドキュメント"));
    recent->setEnabled(false);
    recent_end_ = app_menu_->addSeparator();
    for (const CommandDescriptor& c : COMMANDS)
        if (c.place == Place::app_menu) app_menu_->addAction(actions_[c.id]);
    app_button->setMenu(app_menu_);
    refresh_recent_files();
    left_row->addWidget(app_button);
    for (const CommandId id : QUICK_ACCESS) left_row->addWidget(button_for(actions_[id], left, false));
    ribbon_->setCornerWidget(left, Qt::TopLeftCorner);

    // The About button at the right of the tab row.
    for (const CommandDescriptor& c : COMMANDS)
        if (c.place == Place::tab_row) ribbon_->setCornerWidget(button_for(actions_[c.id], ribbon_, false), Qt::TopRightCorner);

    // One tab per category, one group per panel, the panel's commands in table order.
    for (std::size_t k = 0; k < CATEGORIES.size(); ++k) {
        auto* page = new QWidget(ribbon_);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(4, 2, 4, 2);
        std::map<std::string, QHBoxLayout*> panels;
        for (const CommandDescriptor& c : COMMANDS) {
            if (c.place != Place::panel || c.category != static_cast<std::int32_t>(k)) continue;
            QHBoxLayout*& panel = panels[c.panel];
            if (!panel) {
                auto* group = new QGroupBox(text_of(c.panel), page);
                panel = new QHBoxLayout(group);
                panel->setContentsMargins(2, 2, 2, 2);
                row->addWidget(group);
            }
            QWidget* group = panel->parentWidget();
            if (c.separator_before) panel->addWidget(separator(group));
            if (c.kind == CommandKind::value) {
                auto* label = new QLabel(text_of(c.text), group);
                label->setProperty("command_id", IDC_STATIC_SECTION_POS);
                section_combo_ = new QComboBox(group);
                section_combo_->setObjectName(QStringLiteral("section_combo"));
                section_combo_->setEditable(true);
                section_combo_->setInsertPolicy(QComboBox::NoInsert);
                section_combo_->setDuplicatesEnabled(true);  // Return never re-fires as a list pick
                section_combo_->setFixedWidth(108);
                section_combo_->setMaxVisibleItems(500 / 20);  // a drop-down list about 500 pixels high
                connect(section_combo_, &QComboBox::activated, this,
                        [this](int index) { section_combo_entered(section_combo_->itemText(index).toStdString()); });
                connect(section_combo_->lineEdit(), &QLineEdit::returnPressed, this,
                        [this] { section_combo_entered(section_combo_->currentText().toStdString()); });
                panel->addWidget(label);
                panel->addWidget(section_combo_);
            } else {
                panel->addWidget(button_for(actions_[c.id], group, true));
            }
        }
        row->addStretch(1);
        const int tab = ribbon_->addTab(page, text_of(CATEGORIES[k].text));
        if (CATEGORIES[k].key_tip) {
            auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(CATEGORIES[k].key_tip)), this);
            connect(shortcut, &QShortcut::activated, ribbon_, [this, tab] { ribbon_->setCurrentIndex(tab); });
        }
    }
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
    bar->addWidget(panes_, 1);
}

QLabel* CMainFrame::guide_pane() const { return panes_->guide(); }
QLabel* CMainFrame::status_pane() const { return panes_->status(); }
QString CMainFrame::shown_guide_text() const { return panes_->guide()->shown_text(); }
QString CMainFrame::shown_status_text() const { return panes_->status()->shown_text(); }

void CMainFrame::resize_view(int width, int height) {
    // The ribbon above, the status bar below, the view between them at full width.
    const int extra = menuWidget()->sizeHint().height() + statusBar()->sizeHint().height();
    resize(width, height + extra);
}

void CMainFrame::show_status_text(const std::string& text) { panes_->set_status_text(QString::fromStdString(text)); }

void CMainFrame::open_files(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) open_stl_file(*view_, path);
    fill_section_combo();
    show_section_position();
    refresh_recent_files();
}

// The recent files between the section title and the entries below it: a missing file is shown
// greyed.
void CMainFrame::refresh_recent_files() {
    for (QAction* action : recent_actions_) delete action;
    recent_actions_.clear();
    int number = 0;
    for (const std::string& path : read_recent_files()) {
        const QString file = QString::fromStdString(path);
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(++number).arg(QFileInfo(file).fileName()), app_menu_);
        action->setToolTip(file);
        action->setData(file);
        action->setEnabled(QFileInfo::exists(file));
        connect(action, &QAction::triggered, this, [this, path] { open_files({path}); });
        app_menu_->insertAction(recent_end_, action);
        recent_actions_.push_back(action);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) { take_drag(event, false); }
void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { take_drag(event, false); }
void CMainFrame::dropEvent(QDropEvent* event) { take_drag(event, true); }

// The files are opened after the drop has been answered, so the dragging program does not wait
// for the reads.
void CMainFrame::take_drag(QDropEvent* event, bool dropped) {
    const std::vector<std::string> paths = dragged_stl_files(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (dropped) QMetaObject::invokeMethod(this, [this, paths] { open_files(paths); }, Qt::QueuedConnection);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (view_->is_loading()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QAction* CMainFrame::command_action(std::int32_t id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::update_check_states() {
    const ViewSettings& settings = view_->view_settings();
    for (const CommandDescriptor& c : COMMANDS) {
        QAction* action = command_action(c.id);
        if (!action) continue;
        if (action->isCheckable()) action->setChecked(command_checked(c, settings));
        action->setEnabled(command_enabled(c, settings));
    }
}

void CMainFrame::run_command(std::int32_t id) {
    const CommandDescriptor* c = find_command(id);
    if (!c || c->kind == CommandKind::unhandled) return;
    ModelStore& store = view_->model_store();
    ViewSettings& settings = view_->view_settings();
    switch (c->id) {
        case ID_FILE_OPEN:
            if (const std::optional<std::string> path = choose_stl_file(chooser_)) open_files({*path});
            break;
        case ID_VIEW_CLEAR: clear_command(); break;
        case ID_APP_ABOUT: about_command(); break;
        case ID_APP_EXIT: close(); break;
        case ID_DRAFT_X:
        case ID_DRAFT_Y:
        case ID_DRAFT_Z: draft_command(store, settings, c->value); break;
        case ID_DRAFT_INVERSE: draft_inverse_command(store, settings); break;
        case ID_DRAFT_RELEASE: release_command(store, settings); break;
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
            if (section_command(store, settings, c->value)) {
                fill_section_combo();
                show_section_position();
            }
            break;
        case ID_SECTION_COMBO: section_combo_entered(section_combo_->currentText().toStdString()); return;
        case ID_SECTION_EXPORT: section_export_command(store, settings, save_chooser_, ui_); break;
        case ID_FILE_SAVE_AS: mesh_save_command(store, settings, mesh_save_chooser_, ui_); break;
        default: apply_setting(*c, settings); break;
    }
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
    if (!section_combo_command(view_->model_store(), view_->view_settings(), text)) return;
    fill_section_combo();
    show_section_position();
    // The section buffers are made again with the rest of the scene.
    view_->rebuild_scene();
}

void CMainFrame::fill_section_combo() {
    const ViewSettings& settings = view_->view_settings();
    if (settings.section_axis == SECTION_NONE) return;
    section_combo_->clear();
    for (const std::string& item : section_combo_items(view_->model_store(), settings))
        section_combo_->addItem(QString::fromStdString(item));
}

void CMainFrame::show_section_position() {
    const ViewSettings& settings = view_->view_settings();
    if (settings.section_axis == SECTION_NONE) return;
    section_combo_->setEditText(QString::fromStdString(format_position(settings.section_position)));
}

void CMainFrame::clear_command() {
    view_->clear_scene();
    show_status_text("");
    view_->refit();
}

std::unique_ptr<QDialog> CMainFrame::make_about_box() {
    auto box = std::make_unique<QDialog>(this);
    box->setWindowTitle(QStringLiteral("バージョン情報"));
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
    return box;
}

void CMainFrame::about_command() {
    if (noninteractive()) {
        std::fprintf(stderr, "%s\n", ABOUT_TEXT);
        return;
    }
    make_about_box()->exec();
}

}  // namespace kelto
