#include "app/child_view.h"

#include "scene/mould_buffers.h"
#include "scene/scale_bar.h"

#include <system_error>

#include "interact/camera_vk.h"
#include "render/frame_submit.h"
#include "render/trace.h"
#include "render/vk_check.h"
#include "scene/recording.h"
#include "scene/section.h"

#include <QDropEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kelto {
namespace {

// An acquisition failing with anything but out-of-date or surface-lost is retried this often
// before the program stops; an out-of-date or lost swapchain is repaired this often in one frame
// before the frame is given up (the next paint tries again).
constexpr int ACQUIRE_ATTEMPTS = 3;
constexpr int SWAPCHAIN_REPAIRS = 3;

Fatal acquire_failure(VkResult result) {
    std::string reason = "スワップチェーンの画像を取得できませんでした。 (";
    reason += vk_result_name(result);
    reason += ")";
    return stage_failure("スワップチェーン画像取得中", reason);
}

}  // namespace

CChildView::CChildView(Ui& ui_, const ValidationHook* validation_) : ui(ui_), validation(validation_), store(ui_) {
    if constexpr (trace_enabled) ui.message_box("validationが有効です");
    set_up_drag_frames();
    store.before_facets_cut = [this] { let_go_of_store_pages(); };
}

// The facet buffer may be the store's own pages: before the store cuts them, the device
// finishes with them and the buffer goes; the scene is built again at the next paint. The
// view's own teardowns come first where it cuts the store itself, so this finds nothing there.
void CChildView::let_go_of_store_pages() {
    stop_reduced_copy();  // its worker reads the store
    if (!renderer.buffers[VertexSlot::stl].buffer || !ctx.device) return;
    prepared = false;
    vkDeviceWaitIdle(ctx.device);
    destroy_vertex_slot(ctx.device, renderer.buffers, VertexSlot::stl);
    full_rebuild_pending = true;
}

CChildView::~CChildView() { cleanup(); }

void CChildView::stop_if_failed(const Fatal& failure) {
    if (!failure) return;
    ui.message_box(failure.message);
    if (failure.run_cleanup) cleanup();
    std::exit(1);
}

NativeWindow CChildView::native_window() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return {x11 ? static_cast<void*>(x11->connection()) : nullptr, static_cast<std::uintptr_t>(winId())};
}

// ---- paint --------------------------------------------------------------------------------

void CChildView::exposeEvent(QExposeEvent*) {
    if (isExposed()) on_paint();
}

void CChildView::resizeEvent(QResizeEvent*) {
    if (initialised) requestUpdate();
}

bool CChildView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::UpdateRequest:
            if (isExposed()) on_paint();
            return true;
        // Files dragged over the view are the shell's to take or refuse.
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!drop_handler) break;
            drop_handler(static_cast<QDropEvent*>(event), event->type() == QEvent::Drop);
            return true;
        default: break;
    }
    return QWindow::event(event);
}

// A size change since the last paint rebuilds once, then the frame is drawn.
void CChildView::on_paint() {
    if (frames_ended) return;
    if (loading) {
        ReDraw();
        return;
    }
    size.prev_view_width = size.view_width;
    size.prev_view_height = size.view_height;
    size.view_width = static_cast<std::int32_t>(width() * devicePixelRatio());
    size.view_height = static_cast<std::int32_t>(height() * devicePixelRatio());
    if (!initialised) {
        start_up();
        return;
    }
    if (full_rebuild_pending) ReSize(true);
    else if (size.changed()) ReSize(false);
    ReDraw();
}

// ---- start-up -----------------------------------------------------------------------------

void CChildView::start_up() {
    stop_if_failed(take_startup());
    // A device the worker made on a family that cannot present is made again: what was made on
    // it goes first.
    stop_if_failed(vk_init_swapchain(ctx, native_window(), [this] {
        finish_startup_worker();
        destroy_device_objects(ctx, device_objects());
    }));
    if (!ctx.command_pool) stop_if_failed(create_command_pool(ctx));
    // The worker guessed the surface's format: a main pass made for another one is made again
    // below, after the worker's pipelines made with it are done.
    if (targets.render_pass_format != ctx.surface_format) finish_startup_worker();
    stop_if_failed(prepare_device_objects(ctx, device_objects()));
    // With the worker's guesses right, it goes on making the pipelines while the scene is
    // uploaded, the first frame's first, and each recording takes those it binds
    // (take_pipelines_for). Otherwise: the worker's pipelines, then those it made for another
    // pass or backface mode, made again, while the scene is uploaded; the first recording waits
    // for them.
    // Without a thread to spare (no memory for its stack) they are made here instead; the
    // start-up worker went with the thread that could not start, so all of them are made.
    if (!startup_worker || !startup_worker->makes_pipelines_for(pipeline_inputs())) {
        try {
            pipeline_worker = std::jthread([this, worker = std::move(startup_worker), in = pipeline_inputs()] {
                if (worker) worker->take_pipelines(renderer.pipelines);
                update_pipelines(in, renderer.pipelines);
            });
        } catch (const std::system_error&) {
            update_pipelines(pipeline_inputs(), renderer.pipelines);
        }
    }
    // The view's facet buffer reads the store in place; the store lets the view go of it before
    // it cuts its facets (let_go_of_store_pages). The reduced copy, remade on a worker, is
    // always copied.
    stop_if_failed(renderer.start(ctx, true));
    drag.copy_buffers.limits = renderer.buffers.limits;
    drag.copy_buffers.path = renderer.buffers.path;
    initialised = true;
    refit();
}

void CChildView::use_startup_worker(std::unique_ptr<StartupWorker> worker) { startup_worker = std::move(worker); }

// What the start-up worker made before the window, once it is there; a view given no worker
// starts one here, for its own backface mode.
Fatal CChildView::take_startup() {
    if (!startup_worker)
        startup_worker = std::make_unique<StartupWorker>(
            validation, StartupGuess{.backface_mode = settings.backface_mode, .first = pipelines_for_settings(settings)});
    return startup_worker->take(ctx, device_objects());
}

// Everything of the start-up worker's, the pipelines too, taken now; the worker is gone after.
void CChildView::finish_startup_worker() {
    if (!startup_worker) return;
    static_cast<void>(take_startup());
    startup_worker->take_pipelines(renderer.pipelines);
    startup_worker.reset();
}

// The pipelines `ids` from the start-up worker while it still makes them; nothing once it is gone.
void CChildView::take_pipelines_for(const PipelineSet& ids) {
    if (startup_worker) startup_worker->take_pipelines(ids, renderer.pipelines);
}

PipelineInputs CChildView::pipeline_inputs() {
    return pipeline_inputs_of(ctx.device, device_objects(), settings.backface_mode);
}

// ---- rebuilds -----------------------------------------------------------------------------

void CChildView::ReSize(bool full) {
    if (!initialised) return;
    trace_enter(TraceStep::ReSize);
    // The camera first: the new uniform buffers start from the host blocks.
    if (camera_resize(camera, camera_bounds(store), size.view_width, size.view_height, full))
        update_uniform_blocks(camera, renderer.descriptors.uniform_data, renderer.descriptors.uniform_data_coordinate);
    if (full) {
        ReSize_cleanup();
        prepare();
    } else {
        ReSize_cleanup_for_window_resize();
        prepare_for_window_resize();
    }
    trace_exit(TraceStep::ReSize);
}

void CChildView::rebuild_command_buffers() {
    if (!prepared) return;
    wait_for_frames_in_flight();
    record_every_image();
    ReDraw();
}

void CChildView::rebuild_labels() {
    if (!prepared) return;
    wait_for_frames_in_flight();
    rebuild_label_buffer(VertexSlot::text_coordinate);
    rebuild_label_buffer(VertexSlot::text_origin);
    record_every_image();
    ReDraw();
}

void CChildView::rebuild_scene() {
    if (!initialised) return;
    ReSize_cleanup();
    prepare();
    ReDraw();
    start_reduced_copy();
}

void CChildView::clear_scene() {
    stop_reduced_copy();
    ReSize_cleanup();
    clear_files(store, analyses);
    files_drawn = 0;
    reset_scene_matrices(camera);
}

void CChildView::refit() {
    ReSize(true);
    ReDraw();
    start_reduced_copy();
}

void CChildView::look_from(const glm::mat4& rotation) {
    camera.rotation = rotation;
    // The axes turn with the view as in a mouse rotation, so the section outline's depth test
    // follows them; the fit only scales and moves, so their signs hold. Before the first frame
    // the view has no projection yet and starts from none, as every first frame does.
    if (prepared) renderer.extras.axis_depth_dir = axis_depth_dir(camera);
    refit();
}

void CChildView::ReDraw_updata_mvp() {
    if (!initialised) return;
    wait_for_frames_in_flight();
    kelto::ReDraw_updata_mvp(ctx.device, camera, renderer.descriptors.uniform_data, renderer.descriptors.uniform_data_coordinate,
                             targets.swapchain_images);
}

void CChildView::wait_for_frames_in_flight() { wait_for_frame_fences(ctx); }

void CChildView::wait_for_pipelines() {
    if (pipeline_worker.joinable()) pipeline_worker.join();
}

// The swapchain and its depth and select images; false when the surface has no area (nothing
// else is built then).
bool CChildView::build_size_dependent() {
    stop_if_failed(prepare_swapchain(ctx, targets, size));
    if (!targets.swapchain) return false;
    stop_if_failed(prepare_depth(ctx, targets, size));
    stop_if_failed(prepare_select_image(ctx, targets, size));
    return true;
}

bool CChildView::note_refusal(const BuildResult& built) {
    if (built.outcome == BuildResult::Outcome::fatal) stop_if_failed(built.fatal);
    if (built.outcome != BuildResult::Outcome::refuse) return false;
    refused_upload = {built.file, built.reason};
    return true;
}

void CChildView::prepare() {
    if (!initialised) return;
    trace_enter(TraceStep::prepare);
    full_rebuild_pending = size.empty() || !build_size_dependent();
    if (full_rebuild_pending) {
        trace_exit(TraceStep::prepare);
        return;
    }
    const BuildResult built = renderer.build(ctx, targets.swapchain_images, store, analyses, settings, camera, size,
                                             {.first_new_file = files_drawn});
    if (note_refusal(built)) {
        trace_exit(TraceStep::prepare);
        return refuse_file_and_prepare_again();
    }
    record_command_buffers();
    prepared = true;
    files_drawn = store.file_count;
    trace_exit(TraceStep::prepare);
}

void CChildView::check_upload(UploadResult result) { stop_if_failed(upload_failure(result)); }

void CChildView::prepare_for_window_resize() {
    if (!initialised || size.empty()) return;
    trace_enter(TraceStep::prepare_for_window_resize);
    if (!ctx.command_pool) stop_if_failed(create_command_pool(ctx));
    if (!build_size_dependent()) {
        trace_exit(TraceStep::prepare_for_window_resize);
        return;
    }
    const BuildResult built =
        renderer.build_window_size(ctx, targets.swapchain_images, store, analyses, camera, size, files_drawn);
    if (note_refusal(built)) {  // the new size's buffers did not fit beside the scene
        trace_exit(TraceStep::prepare_for_window_resize);
        return refuse_file_and_prepare_again();
    }
    wait_for_pipelines();
    take_pipelines_for(PipelineSet().set(static_cast<std::size_t>(PipelineId::text_coordinate))
                           .set(static_cast<std::size_t>(PipelineId::text_origin))
                           .set(static_cast<std::size_t>(PipelineId::logo)));
    destroy_pipelines_for_window_resize(ctx.device, renderer.pipelines);
    prepare_pipelines_for_window_resize(pipeline_inputs(), renderer.pipelines);
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare_for_window_resize);
}

// Command buffers, descriptor pool and sets, framebuffers, then every image's recording.
void CChildView::record_command_buffers() {
    wait_for_pipelines();
    stop_if_failed(allocate_command_buffers(ctx, targets));
    renderer.bind_images(ctx.device, targets.swapchain_images);
    stop_if_failed(prepare_framebuffers(ctx, targets, size));
    stop_if_failed(prepare_framebuffers_select_mode(ctx, targets, size));
    record_every_image();
}

RecordingHandles CChildView::recording_handles(VkRenderPass render_pass, VkFramebuffer framebuffer,
                                               VkDescriptorSet descriptor_set) const {
    RecordingHandles handles = renderer.handles(ctx, render_pass);
    handles.framebuffer = framebuffer;
    handles.descriptor_set = descriptor_set;
    return handles;
}

// Precondition: no submission of any image's command buffer is pending.
void CChildView::record_every_image(bool reduced_copy) {
    const FramePlan plan = renderer.plan(settings, reduced_copy ? copy_scene() : store,
                                           reduced_copy ? drag.copy_analyses : analyses, camera, size);
    take_pipelines_for(plan_pipelines(plan));
    RecordingHandles handles = renderer.handles(ctx, targets.render_pass);
    if (reduced_copy) use_copy_buffers(handles, drag.copy_buffers, drag.section_on_copy);
    drag.recorded_copy = reduced_copy;
    renderer.record(targets.swapchain_images, plan, std::move(handles));
    targets.current_image_index = 0;
}

// ---- frame --------------------------------------------------------------------------------

void CChildView::capture_next_frame(std::string png_path, CaptureDone done) {
    capture_path = std::move(png_path);
    capture_done = std::move(done);
}

// A lost surface: the swapchain made on it goes first, then the surface is made again and the
// size-dependent objects are rebuilt on it.
void CChildView::recreate_surface() {
    ReSize_cleanup_for_window_resize();
    destroy_surface(ctx);
    stop_if_failed(create_surface(ctx, native_window()));
}

// Acquires the next image, repairing an out-of-date or lost swapchain on the way. Returns
// VK_SUCCESS or VK_SUBOPTIMAL_KHR when an image was acquired; anything else gives up the frame.
VkResult CChildView::acquire() {
    int repairs = 0;
    int failures = 0;
    for (;;) {
        const VkResult acquired = acquire_next_image(ctx, targets);
        if (acquired == VK_SUCCESS || acquired == VK_SUBOPTIMAL_KHR) return acquired;
        if (acquired == VK_ERROR_OUT_OF_DATE_KHR || acquired == VK_ERROR_SURFACE_LOST_KHR) {
            if (++repairs > SWAPCHAIN_REPAIRS) return acquired;
            if (acquired == VK_ERROR_SURFACE_LOST_KHR) recreate_surface();
            ReSize(false);
            if (!prepared) return acquired;
            continue;
        }
        if (++failures == ACQUIRE_ATTEMPTS) stop_if_failed(acquire_failure(acquired));
    }
}

void CChildView::ReDraw() {
    if (!prepared || frames_ended) return;
    trace_enter(TraceStep::ReDraw);
    const VkResult acquired = acquire();
    if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) {
        trace_exit(TraceStep::ReDraw);
        return;
    }
    const int k = ctx.current_frame;
    submit_frame(ctx, targets);
    note_frame_submitted(k);

    // A screenshot copies the image after the frame and before the present.
    VkSemaphore present_wait = ctx.render_complete_semaphore[k];
    Capture capture;
    bool capturing = false;
    std::string capture_error;
    if (capture_done) {
        const Fatal failed = begin_capture(ctx, targets, targets.current_image_index, size,
                                           ctx.render_complete_semaphore[k], capture, present_wait);
        capturing = !failed;
        capture_error = failed.message;
    }
    const VkResult result = present_frame(ctx, targets, present_wait);
    ++presented;
    if (capture_done) {
        const bool saved = capturing && finish_capture(ctx, capture, capture_path, capture_error);
        const CaptureDone done = std::exchange(capture_done, nullptr);
        capture_path.clear();
        done(saved, capture_error);
    }
    if (presented == 1 && startup_worker) startup_worker->make_the_rest();  // the pipelines the first frame did not need

    // A swapchain reported out of date or lost here is rebuilt; the frame is not repeated.
    if (result == VK_ERROR_SURFACE_LOST_KHR) recreate_surface();
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_ERROR_SURFACE_LOST_KHR) ReSize(false);
    trace_exit(TraceStep::ReDraw);
}

// ---- teardowns ----------------------------------------------------------------------------

bool CChildView::begin_teardown() {
    prepared = false;
    if (!ctx.device) return false;
    vkDeviceWaitIdle(ctx.device);
    return true;
}

void CChildView::destroy_size_dependent() {
    destroy_descriptor_pool(ctx.device, renderer.descriptors);
    destroy_size_dependent_targets(ctx, targets);
}

void CChildView::ReSize_cleanup() {
    trace_enter(TraceStep::ReSize_cleanup);
    reset_reduced_copy();
    if (begin_teardown()) {
        renderer.destroy_scene(ctx.device);
        destroy_vertex_buffers(ctx.device, drag.copy_buffers);
        destroy_size_dependent();
    }
    trace_exit(TraceStep::ReSize_cleanup);
}

void CChildView::ReSize_cleanup_for_window_resize() {
    trace_enter(TraceStep::ReSize_cleanup_for_window_resize);
    if (begin_teardown()) {
        destroy_window_size_vertex_buffers(ctx.device, renderer.buffers);
        destroy_size_dependent();
    }
    trace_exit(TraceStep::ReSize_cleanup_for_window_resize);
}

void CChildView::cleanup() {
    trace_enter(TraceStep::cleanup);
    // A view closed before its first paint, or a start-up stopped before the pipelines were
    // handed on: what the start-up worker made is torn down below.
    finish_startup_worker();
    stop_reduced_copy();
    wait_for_pipelines();
    if (begin_teardown()) {
        destroy_sync_objects(ctx);
        destroy_vertex_buffers(ctx.device, drag.copy_buffers);
        destroy_staging_ring(ctx.device, ctx.command_pool, drag.copy_buffers);
        destroy_size_dependent();
        renderer.destroy(ctx.device, ctx.command_pool);
        destroy_render_passes(ctx, targets);
    }
    destroy_command_pool(ctx);
    destroy_device(ctx);
    destroy_debug_messenger(ctx);
    destroy_surface(ctx);
    destroy_instance(ctx);
    trace_exit(TraceStep::cleanup);
}

}  // namespace kelto
