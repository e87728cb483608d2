#include "app/viewer.h"

#include "app/child_view.h"
#include "app/command_line_scene.h"
#include "app/command_table.h"
#include "app/file_open.h"
#include "app/icons.h"
#include "app/language_setting.h"
#include "app/health_panel.h"
#include "app/main_frame.h"
#include "app/mould_overlays.h"
#include "app/programs.h"
#include "platform/qt_text.h"
#include "app/stall_meter.h"
#include "platform/qt_ui.h"
#include "platform/translation.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace kelto {
namespace {

// A connection to the X display the environment names, or none when it cannot be opened. It
// is held until the toolkit has its own: a server whose last client leaves resets, and would
// refuse the toolkit's connection meanwhile.
using DisplayConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;
DisplayConnection open_display() {
    DisplayConnection connection(nullptr, &xcb_disconnect);
    if (!display_named()) return connection;
    connection.reset(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) connection.reset();
    return connection;
}

}  // namespace

int run_viewer(const Options& options, int argc, char** argv) {
    // A picture needs no window: without a display to open it is drawn offscreen.
    DisplayConnection display = open_display();
    if ((!options.screenshot.empty() && !display) || options.thumbnail_size > 0)
        return run_sibling(OFFSCREEN_PROGRAM, argv);
    // The command line is the program's own: Qt sees only the program name, so that options
    // such as --display never reach its platform plugin.
    int qt_argc = argc > 0 ? 1 : 0;
    QApplication app(qt_argc, argv);
    CMainFrame* frame = nullptr;  // for the stall meter, set once the frame is made
    // Benchmarks only (KELTO_STALL_LOG): the longest event-loop stall of each action.
    const std::unique_ptr<StallMeter> stall_meter = StallMeter::from_environment(
        {.frames_presented = [&frame] { return frame ? frame->view().frames_presented() : 0; },
         .run_command = [&frame](std::int32_t id) { if (frame) frame->run_command(id); }});
    display.reset();
    // Vulkan starts on a thread of its own while the frame is built and the files are read, up
    // to the pipelines, made for the backface mode the command line sets, those of the first frame
    // first (the others after the first present); the view's first paint
    // takes it and goes on with the window's surface. Not before the toolkit: its plugins would
    // wait while the Vulkan drivers are being loaded.
    auto vulkan = std::make_unique<StartupWorker>(
        nullptr, StartupGuess{.backface_mode = options.settings.backface_mode,
                              .first = pipelines_for_settings(options.settings)});
    QApplication::setWindowIcon(application_icon());
    // The program's texts and Qt's own dialogs and buttons (the open dialog, OK) speak the
    // language of the environment or the user's saved choice.
    install_translators(app, start_in_chosen_language());
    QtUi ui;
    // A picture run never waits on a box: its messages go to stderr.
    if (!options.screenshot.empty()) ui.boxes_to_stderr();
    CMainFrame window(ui);
    frame = &window;
    CChildView& view = window.view();
    view.use_startup_worker(std::move(vulkan));

    // The scene before the first frame: the files in order (or, on the very first interactive
    // run, the sample part), then the settings and what the draft and section commands would
    // compute for them.
    if (options.files.empty() && options.screenshot.empty())
        load_first_run_sample(view.model_store(), sample_model_path());
    const bool all_loaded =
        add_command_line_files(view.model_store(), options.files) == static_cast<int>(options.files.size());
    // Files named by the user (or by a file manager) are recent files; a picture's are not.
    if (options.screenshot.empty()) {
        const ModelStore& store = view.model_store();
        remember_recent_files({store.file_paths.begin(), store.file_paths.begin() + store.file_count});
        window.refresh_recent_files();
    }
    apply_command_line_settings(options, view.model_store(), view.model_analyses(), view.view_settings());
    if (!options.measures.empty()) {  // --measure: drawn into the first frame
        std::vector<std::string> refused;
        view.set_measurements(measurements_from_requests(options.measures, view.loaded_store(), refused));
        for (const std::string& message : refused) ui.message_box(message);
    }
    // --thickness and --projected-area show their overlays; the outline is seen down the pull.
    apply_mould_options(options, view.view_settings());
    refresh_mould_overlays(ui, view.loaded_store(), view.view_settings(), view.mould_analyses());
    if (view.view_settings().projected_outline && !options.view)
        if (const std::optional<glm::mat4> rotation = view_command_rotation(ID_VIEW_PULL, view.view_settings()))
            view.look_from(*rotation);
    // A picture of the health check: its problems before the first frame.
    if (view.view_settings().health_check) window.health_panel().check_now();
    if (options.view) view.look_from(view_from(standard_view_side(*options.view)));  // fitted by the first frame
    window.update_check_states();
    window.fill_section_combo();
    window.show_section_position();

    if (!options.screenshot.empty()) {
        view.capture_next_frame(options.screenshot, [&view, all_loaded](bool ok, const std::string& error) {
            if (!ok) std::fprintf(stderr, "kelto: %s\n", shown_text(error).c_str());
            // The picture is complete, checked and closed: nothing else is left to do.
            if (ok && !teardown_checked()) end_process_now(all_loaded ? 0 : 1);
            // The captured frame is the last one: events still queued draw nothing.
            view.end_frames();
            // Queued: the frame may be drawn before the event loop runs, when exit() does nothing.
            // A named file that could not be read fails the run, as it fails `kelto --info`;
            // the picture of the others is saved all the same.
            const int code = ok && all_loaded ? 0 : 1;
            QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        });
    }

    // The frame is sized around the view: the size given is the view's.
    if (options.width > 0 && options.height > 0) window.resize_view(options.width, options.height);
    else {
        window.resize_view(DEFAULT_VIEW_WIDTH, DEFAULT_VIEW_HEIGHT);
        window.fit_to_screen();  // a smaller screen gets a smaller view
    }
    window.show();
    return app.exec();
}

}  // namespace kelto
