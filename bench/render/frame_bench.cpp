// Frame speed of the view on a real window (run it under Xvfb or on a desktop): one ReDraw in
// steady state (two frames in flight), one rebuild_command_buffers (every image re-recorded,
// then a ReDraw), one rebuild_scene (every buffer and command buffer rebuilt, then a ReDraw),
// and the time from the view's creation to its first presented frame — per model file.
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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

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
    }
    benchmark::RunSpecifiedBenchmarks();
    kelto::current.reset();
    benchmark::Shutdown();
    return 0;
}
