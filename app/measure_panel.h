// MeasurePanel: the dockable 計測 panel beside the 3-D view — the list of what was measured, one
// line each as the clipboard gets it (scene/measure.h), and the buttons コピー and クリア. It
// shows the lines it is given; the main frame fills it after every change and runs its
// buttons. Hidden until a measure mode is chosen, so the view keeps its size otherwise. UI
// thread only.
#pragma once

#include <QDockWidget>

#include <functional>
#include <string>

class QListWidget;
class QPushButton;

namespace kelto {

class MeasurePanel final : public QDockWidget {
public:
    explicit MeasurePanel(QWidget* parent);

    // The list's lines from the text (a line each, as measurement_list_text writes it).
    void show_list(const std::string& text);
    void set_copy_handler(std::function<void()> handler) { copy_ = std::move(handler); }
    void set_clear_handler(std::function<void()> handler) { clear_ = std::move(handler); }

    QListWidget* list() const { return list_; }

private:
    QListWidget* list_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    std::function<void()> copy_;
    std::function<void()> clear_;
};

// The measurements' text onto the clipboard.
void copy_measurements(const std::string& text);

}  // namespace kelto
