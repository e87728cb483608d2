#include "app/viewer.h"

#include "app/child_view.h"
#include "platform/qt_ui.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace kelto {
namespace {

// The main window for now: the 3-D view fills its client area.
class MainWindow final : public QMainWindow {
public:
    explicit MainWindow(QtUi& ui) {
        setWindowTitle(QStringLiteral("Kelto"));
        ui.set_parent(this);
        view = new CChildView(ui);
        QWidget* container = QWidget::createWindowContainer(view, this);  // owns the view
        container->setFocusPolicy(Qt::StrongFocus);
        setCentralWidget(container);
    }
    CChildView* view = nullptr;
};

}  // namespace

int run_viewer(const Options& options, int argc, char** argv) {
    QApplication app(argc, argv);
    QtUi ui;
    MainWindow window(ui);
    // The central widget fills the client area, so the window's size is the view's.
    if (options.width > 0 && options.height > 0) window.resize(options.width, options.height);
    else window.resize(1024, 768);
    window.show();
    return app.exec();
}

}  // namespace kelto
