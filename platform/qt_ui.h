// The Qt implementation of the user-interface seam: message boxes as modal QMessageBox dialogs,
// the status line through the main frame's sink, and the load-progress dialog
// (CFileLoadProgDialog) that the STL reader shows for large files.
//
// With KELTO_NONINTERACTIVE=1 in the environment every message box becomes a line on stderr
// that counts as acknowledged at once, so scripts and tests never block on a dialog (a fatal
// stop still ends the program with exit code 1); a picture run (--screenshot) asks for the same
// with boxes_to_stderr. The progress dialog is modeless and has no
// close button; it lives for one read at most. It is on the screen and painted before the read
// goes on, and each move of its bar lets the queued events through except user input (clicks
// and keys wait until the read is over), so the windows stay painted while the reader runs.
// UI thread only.
#pragma once

#include "platform/ui.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace kelto {

// True when KELTO_NONINTERACTIVE is set to 1.
bool noninteractive();

// The load-progress dialog: caption, a 0..100 bar, the fixed "0" under its left end and the
// facet-count text at the right.
class CFileLoadProgDialog {
public:
    CFileLoadProgDialog(QWidget* owner, const std::string& count_text);
    ~CFileLoadProgDialog();
    CFileLoadProgDialog(const CFileLoadProgDialog&) = delete;
    CFileLoadProgDialog& operator=(const CFileLoadProgDialog&) = delete;

    void set_position(int position);
    // The user asked to stop the read (or cancel() was called).
    bool cancelled() const { return cancelled_; }
    void cancel() { cancelled_ = true; }
    QDialog* dialog() const { return dialog_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QProgressBar* bar() const { return bar_; }
    QLabel* count_label() const { return count_; }

private:
    QPointer<QDialog> dialog_;  // owned; also gone when its owner window is destroyed first
    QProgressBar* bar_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    bool cancelled_ = false;
    std::unique_ptr<QObject> input_guard_;  // lets only the dialog's input through
};

class QtUi final : public Ui {
public:
    QtUi();
    ~QtUi() override;
    void set_parent(QWidget* parent) { parent_ = parent; }
    // Where the status line goes (the main frame's right status pane).
    void set_status_sink(std::function<void(const std::string&)> sink) { status_sink_ = std::move(sink); }
    // Every message box a line on stderr from now on, as with KELTO_NONINTERACTIVE=1.
    void boxes_to_stderr() { boxes_to_stderr_ = true; }

    void message_box(const std::string& text) override;
    void show_status_text(const std::string& text) override;
    void progress_show(const std::string& count_text) override;
    void progress_set(int position) override;
    void progress_close() override;
    bool progress_cancelled() override;
    // Cancels the read under way, if one shows the dialog.
    void cancel_progress();

    // The dialog while a large file is read, else nullptr.
    const CFileLoadProgDialog* progress_dialog() const { return progress_.get(); }

private:
    QWidget* parent_ = nullptr;
    bool boxes_to_stderr_ = false;
    std::function<void(const std::string&)> status_sink_;
    std::unique_ptr<CFileLoadProgDialog> progress_;
};

}  // namespace kelto
