#include "app/viewer.h"

#include "app/child_view.h"
#include "app/command_line_scene.h"
#include "platform/qt_ui.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <cstdio>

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
    // The command line is the program's own: Qt sees only the program name, so that options
    // such as --display never reach its platform plugin.
    int qt_argc = argc > 0 ? 1 : 0;
    QApplication app(qt_argc, argv);
    QtUi ui;
    MainWindow window(ui);
    CChildView& view = *window.view;

    // The scene before the first frame: the files in order, then the settings and what the
    // draft and section commands would compute for them.
    add_command_line_files(view.model_store(), options.files);
    apply_command_line_settings(options, view.model_store(), view.view_settings());

    if (!options.screenshot.empty()) {
        view.capture_next_frame(options.screenshot, [](bool ok, const std::string& error) {
            if (!ok) std::fprintf(stderr, "kelto: %s\n", error.c_str());
            // Queued: the frame may be drawn before the event loop runs, when exit() does nothing.
            const int code = ok ? 0 : 1;
            QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        });
    }

    // The central widget fills the client area, so the window's size is the view's.
    if (options.width > 0 && options.height > 0) window.resize(options.width, options.height);
    else window.resize(1024, 768);
    window.show();
    return app.exec();
}

}  // namespace kelto
