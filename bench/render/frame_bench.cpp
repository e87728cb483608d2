// Frame speed of the view on a real window (run it under Xvfb or on a desktop): one ReDraw in
// steady state (two frames in flight), one rebuild_command_buffers (every image re-recorded,
// then a ReDraw), one rebuild_scene (every buffer and command buffer rebuilt, then a ReDraw),
// the time from the view's creation to its first presented frame, and one drag step — a rotate
// and a section drag (Ctrl) — from the mouse event to its frame presented and drawn, with the
// reduced copy (drawn when a full frame takes longer than the budget; the copy's facet count
// and the full frame's time are reported) and without it — per model file.
//
//   bench/render/render_frame_bench FILE.stl...            (800 x 600 view)
//   tools/with-xvfb.sh build/bench/render/render_frame_bench build/sample/sample-part.stl
//
// The files are loaded once per file before any timing; the launch of the whole program to its
// first frame is timed by bench/render/first_frame.sh. Large meshes: bench/model/model_load_bench
// writes 1M- and 10M-facet binary files into $TMPDIR/kelto-load-bench (bin-1000000.stl, ...).
// On lavapipe the wall time of a frame is the CPU rasteriser's; the CPU column is the UI thread's.
#include "app/child_view.h"
#include "app/command_line_scene.h"
#include "platform/recording_ui.h"

#include "scene/section.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelto {
namespace {

constexpr int VIEW_WIDTH = 800;
constexpr int VIEW_HEIGHT = 600;

bool pump_until(const std::function<bool()>& done, int timeout_ms = 600000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One shown view with the file loaded, kept while its benchmarks run.
struct ShownView {
    RecordingUi ui;
    std::unique_ptr<CChildView> view;
    double first_frame_ms = 0.0;  // creation and show to the first presented frame

    explicit ShownView(const std::string& file) {
        view = std::make_unique<CChildView>(ui);
        add_command_line_files(view->model_store(), {file});
        const auto start = std::chrono::steady_clock::now();
        view->resize(VIEW_WIDTH, VIEW_HEIGHT);
        view->show();
        if (!pump_until([&] { return view->is_prepared() && view->frames_presented() > 0; }))
            std::fprintf(stderr, "no frame from %s\n", file.c_str());
        first_frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

// The view of the file being measured; one at a time, so the device holds one model.
std::unique_ptr<ShownView> current;
std::string current_file;

CChildView& view_of(const std::string& file) {
    if (current_file != file) {
        current.reset();
        current = std::make_unique<ShownView>(file);
        current_file = file;
    }
    return *current->view;
}

void wait_idle(CChildView& view) { vkDeviceWaitIdle(view.context().device); }

void BM_first_frame(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        current.reset();
        current_file.clear();
        view_of(file);
        state.SetIterationTime(current->first_frame_ms / 1000.0);
    }
}

void BM_ReDraw(benchmark::State& state, const std::string& file) {
    CChildView& view = view_of(file);
    for (auto _ : state) view.ReDraw();
    wait_idle(view);
}

void BM_rebuild_command_buffers(benchmark::State& state, const std::string& file) {
    CChildView& view = view_of(file);
    for (auto _ : state) view.rebuild_command_buffers();
    wait_idle(view);
}

void BM_rebuild_scene(benchmark::State& state, const std::string& file) {
    CChildView& view = view_of(file);
    for (auto _ : state) view.rebuild_scene();
    wait_idle(view);
}

// A mouse event as the platform delivers it to the view.
void send_mouse(CChildView& view, QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons held,
                bool ctrl) {
    QMouseEvent event(type, point, view.mapToGlobal(point), button, held, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// Left-drag steps of 4 pixels to and fro, each timed from the move event until its frame is
// presented and the device has finished drawing it. `section`: Ctrl held, the plane (XY, at the
// models' centre) moves.
void BM_drag_step(benchmark::State& state, const std::string& file, bool copy, bool section) {
    CChildView& view = view_of(file);
    ViewSettings& settings = view.view_settings();
    if (section && settings.section_axis == SECTION_NONE) {
        settings.section_axis = SECTION_XY;
        settings.section_position = view.model_store().sel_centre.z;
        compute_section(view.model_store(), view.model_analyses().section, settings.section_axis,
                        settings.section_position);
        view.rebuild_scene();
    }
    // The reduced copy (made on its worker) and the full frame's time (after the first frames).
    view.set_drag_copy_policy({.enabled = true});
    pump_until([&] {
        view.ReDraw();
        wait_idle(view);
        return view.drags_draw_reduced_copy();
    }, 120000);
    state.counters["copy_facets"] = view.drags_draw_reduced_copy() ? double(view.reduced_copy_facets()) : 0.0;
    state.counters["full_frame_ms"] = view.full_frame_time_ms();
    view.set_drag_copy_policy({.enabled = copy});

    const QPointF centre(VIEW_WIDTH / 2, VIEW_HEIGHT / 2);
    send_mouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, section);
    bool there = false;
    for (auto _ : state) {
        const int frames = view.frames_presented();
        const auto start = std::chrono::steady_clock::now();
        there = !there;
        send_mouse(view, QEvent::MouseMove, centre + QPointF(there ? 4 : 0, 0), Qt::NoButton, Qt::LeftButton, section);
        pump_until([&] { return view.frames_presented() > frames && !view.drag_step_pending(); });
        wait_idle(view);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["copy_drawn"] = view.drawing_reduced_copy() ? 1.0 : 0.0;
    send_mouse(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, section);
    wait_idle(view);
    view.set_drag_copy_policy({});
}

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    static int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [benchmark options] FILE.stl...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        const std::string name = std::filesystem::path(file).filename().string();
        // Creating the view again per iteration is slow; a couple of iterations suffice.
        benchmark::RegisterBenchmark(("first_frame/" + name).c_str(), kelto::BM_first_frame, file)
            ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReDraw/" + name).c_str(), kelto::BM_ReDraw, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rebuild_command_buffers/" + name).c_str(), kelto::BM_rebuild_command_buffers, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("rebuild_scene/" + name).c_str(), kelto::BM_rebuild_scene, file)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        // Rotate steps first: the section steps leave the section on.
        for (const bool section : {false, true})
            for (const bool copy : {false, true}) {
                const std::string step = std::string(section ? "section_drag_step" : "rotate_step") +
                                         (copy ? "/reduced_copy/" : "/full/") + name;
                benchmark::RegisterBenchmark(step.c_str(), kelto::BM_drag_step, file, copy, section)
                    ->UseManualTime()->Iterations(copy ? 20 : 5)->Unit(benchmark::kMillisecond);
            }
    }
    benchmark::RunSpecifiedBenchmarks();
    kelto::current.reset();
    benchmark::Shutdown();
    return 0;
}
