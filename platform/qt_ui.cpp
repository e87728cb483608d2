#include "platform/qt_ui.h"

#include <QMessageBox>
#include <QStatusBar>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelto {

bool noninteractive() {
    const char* value = std::getenv("KELTO_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

void QtUi::message_box(const std::string& text) {
    if (noninteractive()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        return;
    }
    QMessageBox::information(parent_, QStringLiteral("Kelto"), QString::fromStdString(text), QMessageBox::Ok);
}

void QtUi::show_status_text(const std::string& text) {
    if (status_bar_) status_bar_->showMessage(QString::fromStdString(text));
}

}  // namespace kelto
