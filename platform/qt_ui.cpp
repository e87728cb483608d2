#include "platform/qt_ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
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

// Delivers what is queued except user input: the dialog and the windows under it are painted,
// and no click or key reaches a command while the store is being written.
void let_paint_events_through() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

bool noninteractive() {
    const char* value = std::getenv("KELTO_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

// The dialog's layout in pixels: 203 x 35 dialog units of an 8-point font, the bar across the
// top, "0" under its left end, the count right-aligned under its right end.
CFileLoadProgDialog::CFileLoadProgDialog(QWidget* owner, const std::string& count_text) {
    // A caption bar without a system menu: no close button.
    dialog_ = new QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog_->setModal(false);
    dialog_->setWindowTitle(QStringLiteral("STLファイル入力中..."));
    dialog_->setFixedSize(305, 57);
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

CFileLoadProgDialog::~CFileLoadProgDialog() { delete dialog_.data(); }

void CFileLoadProgDialog::set_position(int position) {
    if (!dialog_ || bar_->value() == position) return;
    bar_->setValue(position);
    let_paint_events_through();
}

QtUi::QtUi() = default;
QtUi::~QtUi() = default;

void QtUi::message_box(const std::string& text) {
    if (boxes_to_stderr_ || noninteractive()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox::information(parent_, QStringLiteral("Kelto"), QString::fromStdString(text), QMessageBox::Ok);
}

void QtUi::show_status_text(const std::string& text) {
    if (status_sink_) status_sink_(text);
}

void QtUi::progress_show(const std::string& count_text) {
    progress_.reset();
    progress_ = std::make_unique<CFileLoadProgDialog>(parent_, count_text);
}

void QtUi::progress_set(int position) {
    if (progress_) progress_->set_position(position);
}

void QtUi::progress_close() { progress_.reset(); }

}  // namespace kelto
