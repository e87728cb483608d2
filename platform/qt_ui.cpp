#include "platform/qt_ui.h"

#include "platform/qt_text.h"
#include "platform/translation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelto {

namespace {

// How long the dialog may take to be mapped and exposed before the read goes on regardless.
constexpr int EXPOSE_WAIT_MS = 1000;

// Delivers what is queued: the dialog and the windows under it are painted. The dialog's input
// guard keeps every click or key but the dialog's own from reaching a command while the store is
// being written.
void let_paint_events_through() { QCoreApplication::processEvents(); }

bool is_user_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default: return false;
    }
}

// While the dialog is up, user input reaches the dialog alone, and Escape anywhere cancels.
class ReadInputGuard final : public QObject {
public:
    explicit ReadInputGuard(CFileLoadProgDialog& dialog) : dialog_(dialog) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!is_user_input(event->type())) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            dialog_.cancel();
            return true;
        }
        return !for_dialog(target);
    }

private:
    bool for_dialog(QObject* target) const {
        const QDialog* dialog = dialog_.dialog();
        if (!dialog) return false;
        if (auto* widget = qobject_cast<QWidget*>(target)) return widget == dialog || dialog->isAncestorOf(widget);
        if (auto* window = qobject_cast<QWindow*>(target)) return window == dialog->windowHandle();
        return false;
    }

    CFileLoadProgDialog& dialog_;
};

}  // namespace

bool noninteractive() {
    const char* value = std::getenv("KELTO_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

// The dialog's layout in pixels: the bar across the top, "0" under its left end, the count
// right-aligned under its right end, the キャンセル button below the count.
CFileLoadProgDialog::CFileLoadProgDialog(QWidget* owner, const std::string& count_text) {
    // A caption bar with a close button, which cancels as キャンセル does.
    dialog_ = new QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog_->setModal(false);
    dialog_->setWindowTitle(shown_qstring("STLファイル入力中..."));
    dialog_->setFixedSize(305, 86);
    if (owner) dialog_->move(owner->mapToGlobal(QPoint(60, 195)));

    bar_ = new QProgressBar(dialog_);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setGeometry(36, 11, 237, 18);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* zero = new QLabel(QStringLiteral("0"), dialog_);
    zero->setGeometry(28, 32, 12, 14);
    zero->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    count_ = new QLabel(QString::fromStdString(count_text), dialog_);
    count_->setObjectName(QStringLiteral("count"));
    count_->setGeometry(144, 32, 150, 14);  // room for "2,000,000,000 facets"
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cancel_button_ = new QPushButton(shown_qstring("キャンセル"), dialog_);
    cancel_button_->setObjectName(QStringLiteral("cancel"));
    cancel_button_->setGeometry(204, 52, 90, 26);
    cancel_button_->setAutoDefault(false);
    // キャンセル, the close button and the dialog's own Escape all reject it.
    QObject::connect(dialog_.data(), &QDialog::rejected, dialog_.data(), [this] { cancelled_ = true; });
    QObject::connect(cancel_button_, &QPushButton::clicked, dialog_.data(), &QDialog::reject);

    input_guard_ = std::make_unique<ReadInputGuard>(*this);
    QCoreApplication::instance()->installEventFilter(input_guard_.get());

    // The read goes on once the dialog is on the screen and painted.
    dialog_->show();
    const QDeadlineTimer deadline(EXPOSE_WAIT_MS);
    while (dialog_ && !(dialog_->windowHandle() && dialog_->windowHandle()->isExposed()) && !deadline.hasExpired()) {
        let_paint_events_through();
        QThread::msleep(1);
    }
    if (dialog_) dialog_->repaint();
    let_paint_events_through();
}

CFileLoadProgDialog::~CFileLoadProgDialog() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(input_guard_.get());
    delete dialog_.data();
}

void CFileLoadProgDialog::set_position(int position) {
    if (!dialog_ || bar_->value() == position) return;
    bar_->setValue(position);
    let_paint_events_through();
}

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

void QtUi::message_box(const std::string& text) {
    if (boxes_to_stderr_ || noninteractive()) {
        std::fprintf(stderr, "%s\n", shown_text(text).c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox::information(parent_, QStringLiteral("Kelto"), shown_qstring(text), QMessageBox::Ok);
}

void QtUi::show_status_text(const std::string& text) {
    if (status_sink_) status_sink_(shown_text(text));
}

void QtUi::progress_show(const std::string& count_text) {
    progress_.reset();
    progress_ = std::make_unique<CFileLoadProgDialog>(parent_, count_text);
}

void QtUi::progress_set(int position) {
    if (progress_) progress_->set_position(position);
}

void QtUi::progress_close() { progress_.reset(); }

bool QtUi::progress_cancelled() { return progress_ && progress_->cancelled(); }

void QtUi::cancel_progress() {
    if (progress_) progress_->cancel();
}

}  // namespace kelto
