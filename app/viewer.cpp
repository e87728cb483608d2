#include "app/viewer.h"

#include "app/child_view.h"
#include "app/command_line_scene.h"
#include "app/file_open.h"
#include "app/icons.h"
#include "app/main_frame.h"
#include "platform/qt_ui.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace kelto {

int run_viewer(const Options& options, int argc, char** argv) {
    // The command line is the program's own: Qt sees only the program name, so that options
    // such as --display never reach its platform plugin.
    int qt_argc = argc > 0 ? 1 : 0;
    QApplication app(qt_argc, argv);
    QApplication::setWindowIcon(application_icon());
    // Qt's own dialogs and buttons (the open dialog, OK) speak the program's language.
    QTranslator qt_japanese;
    if (qt_japanese.load(QStringLiteral("qt_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_japanese);
    QtUi ui;
    CMainFrame window(ui);
    CChildView& view = window.view();

    // The scene before the first frame: the files in order (or, on the very first interactive
    // run, the sample part), then the settings and what the draft and section commands would
    // compute for them.
    if (options.files.empty() && options.screenshot.empty())
        load_first_run_sample(view.model_store(), sample_model_path());
    add_command_line_files(view.model_store(), options.files);
    apply_command_line_settings(options, view.model_store(), view.view_settings());
    if (options.view) view.look_from(view_from(standard_view_side(*options.view)));  // fitted by the first frame
    window.update_check_states();
    window.fill_section_combo();
    window.show_section_position();

    if (!options.screenshot.empty()) {
        view.capture_next_frame(options.screenshot, [&view](bool ok, const std::string& error) {
            if (!ok) std::fprintf(stderr, "kelto: %s\n", error.c_str());
            // The captured frame is the last one: events still queued draw nothing.
            view.end_frames();
            // Queued: the frame may be drawn before the event loop runs, when exit() does nothing.
            const int code = ok ? 0 : 1;
            QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        });
    }

    // The frame is sized around the view: the size given is the view's.
    if (options.width > 0 && options.height > 0) window.resize_view(options.width, options.height);
    else window.resize_view(1024, 768);
    window.show();
    return app.exec();
}

}  // namespace kelto
