// The Qt implementation of the user-interface seam: message boxes as modal QMessageBox dialogs,
// status text into the main window's status bar.
//
// With KELTO_NONINTERACTIVE=1 in the environment every message box becomes a line on stderr
// that counts as acknowledged at once, so scripts and tests never block on a dialog (a fatal
// stop still ends the program with exit code 1). UI thread only.
#pragma once

#include "platform/ui.h"

class QStatusBar;
class QWidget;

namespace kelto {

// True when KELTO_NONINTERACTIVE is set to 1.
bool noninteractive();

class QtUi final : public Ui {
public:
    QtUi() = default;
    void set_parent(QWidget* parent) { parent_ = parent; }
    void set_status_bar(QStatusBar* bar) { status_bar_ = bar; }

    void message_box(const std::string& text) override;
    void show_status_text(const std::string& text) override;
    // The load-progress dialog arrives with the file-open command; nothing to show before it.
    void progress_show(const std::string&) override {}
    void progress_set(int) override {}
    void progress_close() override {}

private:
    QWidget* parent_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
};

}  // namespace kelto
