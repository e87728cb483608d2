#include "app/child_view.h"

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
    if (!buffers[VertexSlot::stl].buffer || !ctx.device) return;
    prepared = false;
    vkDeviceWaitIdle(ctx.device);
    destroy_vertex_slot(ctx.device, buffers, VertexSlot::stl);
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
    // The worker's pipelines, then those it made for another pass or backface mode, made again,
    // while the scene is uploaded; the first recording waits for them.
    // Without a thread to spare (no memory for its stack) they are made here instead; the
    // start-up worker went with the thread that could not start, so all of them are made.
    try {
        pipeline_worker = std::jthread([this, worker = std::move(startup_worker), in = pipeline_inputs()] {
            if (worker) worker->take_pipelines(pipelines);
            update_pipelines(in, pipelines);
        });
    } catch (const std::system_error&) {
        update_pipelines(pipeline_inputs(), pipelines);
    }
    vk_init_fix_resources(ctx, fonts);
    buffers.limits = query_allocation_limits(ctx);
    buffers.path = choose_upload_path(ctx.memory_properties);
    // The view's facet buffer reads the store in place; the store lets the view go of it before
    // it cuts its facets (let_go_of_store_pages). The reduced copy, remade on a worker, is
    // always copied.
    buffers.import_alignment = ctx.host_import_alignment;
    drag.copy_buffers.limits = buffers.limits;
    drag.copy_buffers.path = buffers.path;
    initialised = true;
    refit();
}

void CChildView::use_startup_worker(std::unique_ptr<StartupWorker> worker) { startup_worker = std::move(worker); }

// What the start-up worker made before the window, once it is there; a view given no worker
// starts one here, for its own backface mode.
Fatal CChildView::take_startup() {
    if (!startup_worker)
        startup_worker = std::make_unique<StartupWorker>(validation, StartupGuess{.backface_mode = settings.backface_mode});
    return startup_worker->take(ctx, device_objects());
}

// Everything of the start-up worker's, the pipelines too, taken now; the worker is gone after.
void CChildView::finish_startup_worker() {
    if (!startup_worker) return;
    static_cast<void>(take_startup());
    startup_worker->take_pipelines(pipelines);
    startup_worker.reset();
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
        update_uniform_blocks(camera, descriptors.uniform_data, descriptors.uniform_data_coordinate);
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
    store.clear();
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
    if (prepared) extras.axis_depth_dir = axis_depth_dir(camera);
    refit();
}

void CChildView::ReDraw_updata_mvp() {
    if (!initialised) return;
    wait_for_frames_in_flight();
    kelto::ReDraw_updata_mvp(ctx.device, camera, descriptors.uniform_data, descriptors.uniform_data_coordinate,
                             targets.swapchain_images);
}

void CChildView::wait_for_frames_in_flight() { wait_for_frame_fences(ctx); }

void CChildView::wait_for_pipelines() {
    if (pipeline_worker.joinable()) pipeline_worker.join();
}

// The swapchain, its depth and select images and the per-image uniform buffers; false when the
// surface has no area (nothing else is built then).
bool CChildView::build_size_dependent() {
    stop_if_failed(prepare_swapchain(ctx, targets, size));
    if (!targets.swapchain) return false;
    stop_if_failed(prepare_depth(ctx, targets, size));
    stop_if_failed(prepare_select_image(ctx, targets, size));
    prepare_uniform_buffer(ctx, descriptors.uniform_data, targets.swapchain_images);
    prepare_uniform_buffer_coordinate(ctx, descriptors.uniform_data_coordinate, targets.swapchain_images);
    return true;
}

void CChildView::upload_slot(VertexSlot slot, std::span<const float> data) {
    const TraceStep step = vertex_slot_step(slot);
    trace_enter(step);
    const UploadResult result = upload_vertex_slot(ctx, buffers, slot, data);
    trace_exit(step);
    check_upload(result);
}

void CChildView::upload_label_buffer(VertexSlot slot) {
    const auto prepare = slot == VertexSlot::text_coordinate ? prepare_vertex_buffer_text_coordinate
                                                             : prepare_vertex_buffer_text_origin;
    check_upload(prepare(ctx, buffers, camera, fonts.glyphs_a, size.view_width, size.view_height));
}

void CChildView::prepare_window_size_buffers() {
    upload_label_buffer(VertexSlot::text_coordinate);
    upload_label_buffer(VertexSlot::text_origin);
    check_upload(prepare_vertex_buffer_logo(ctx, buffers, fonts.glyphs_b, size.view_width, size.view_height,
                                            extras.logo_glyph_count));
}

void CChildView::upload_section_buffers() {
    if (store.file_count == 0 || settings.section_axis == SECTION_NONE || store.section_total == 0) return;
    upload_slot(VertexSlot::section, section_vertices(store));
    upload_slot(VertexSlot::section__picsurface, section_picsurface_vertices(store));
    if (!store.section_cap.empty()) upload_slot(VertexSlot::section_cap, store.section_cap);
}

void CChildView::prepare() {
    if (!initialised) return;
    trace_enter(TraceStep::prepare);
    full_rebuild_pending = size.empty() || !build_size_dependent();
    if (full_rebuild_pending) {
        trace_exit(TraceStep::prepare);
        return;
    }
    const bool loaded = store.file_count > 0;
    noting_refusals = true;
    if (loaded && !upload_facets(prepare_vertex_buffer_stl)) {
        noting_refusals = false;
        trace_exit(TraceStep::prepare);
        return refuse_file_and_prepare_again();
    }
    check_upload(prepare_vertex_buffer_coordinate(ctx, buffers, camera));
    check_upload(prepare_vertex_buffer_origin(ctx, buffers, camera));
    prepare_window_size_buffers();
    check_upload(prepare_vertex_buffer_bounding(ctx, buffers, store));
    if (refused_upload.file < 0 && loaded && settings.draft_axis != DRAFT_NONE &&
        (!upload_facets(prepare_vertex_buffer_stl_draft) || !upload_facets(prepare_vertex_buffer_stl_draft_inv))) {
        noting_refusals = false;
        trace_exit(TraceStep::prepare);
        return refuse_file_and_prepare_again();
    }
    // The bar's line for the release check's colour while the check is on.
    const std::vector<float> bar =
        gradationbar_vertices(extras.gradationbar_width, extras.gradationbar_height, settings.draft_release);
    extras.gradationbar_vertex_count = static_cast<std::int32_t>(bar.size() / GRADATIONBAR_FLOATS_PER_VERTEX);
    upload_slot(VertexSlot::draft_gradationbar, bar);
    const GradationText labels = gradationbar_text_vertices(fonts.glyphs_a, extras.gradationbar_width,
                                                            extras.gradationbar_height, settings.draft_release);
    extras.gradationbar_glyph_count = labels.glyph_count;
    upload_slot(VertexSlot::draft_gradationbar_text, labels.vertices);
    upload_section_buffers();
    upload_health_overlay();
    noting_refusals = false;
    if (refused_upload.file >= 0) {  // an overlay did not fit beside the facets
        trace_exit(TraceStep::prepare);
        return refuse_file_and_prepare_again();
    }
    record_command_buffers();
    prepared = true;
    files_drawn = store.file_count;
    trace_exit(TraceStep::prepare);
}

void CChildView::check_upload(UploadResult result) {
    if (result == UploadResult::ok) return;
    if (noting_refusals && store.file_count > 0) {
        if (refused_upload.file < 0) refused_upload = {file_to_refuse_for_overlays(store, files_drawn), result};
        return;
    }
    stop_if_failed(upload_failure(result));
}

void CChildView::prepare_for_window_resize() {
    if (!initialised || size.empty()) return;
    trace_enter(TraceStep::prepare_for_window_resize);
    if (!ctx.command_pool) stop_if_failed(create_command_pool(ctx));
    if (!build_size_dependent()) {
        trace_exit(TraceStep::prepare_for_window_resize);
        return;
    }
    prepare_window_size_buffers();
    wait_for_pipelines();
    destroy_pipelines_for_window_resize(ctx.device, pipelines);
    prepare_pipelines_for_window_resize(pipeline_inputs(), pipelines);
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare_for_window_resize);
}

// Command buffers, descriptor pool and sets, framebuffers, then every image's recording.
void CChildView::record_command_buffers() {
    wait_for_pipelines();
    stop_if_failed(allocate_command_buffers(ctx, targets));
    prepare_descriptor_pool(ctx.device, targets.swapchain_image_count, descriptors);
    prepare_descriptor_set(ctx.device, descriptors, fonts.texture_a, fonts.texture_b, targets.swapchain_images);
    stop_if_failed(prepare_framebuffers(ctx, targets, size));
    stop_if_failed(prepare_framebuffers_select_mode(ctx, targets, size));
    record_every_image();
}

RecordingHandles CChildView::recording_handles(VkRenderPass render_pass, VkFramebuffer framebuffer,
                                               VkDescriptorSet descriptor_set) const {
    RecordingHandles handles{.pipelines = std::span<const VkPipeline, PIPELINE_COUNT>(pipelines.pipeline)};
    handles.render_pass = render_pass;
    handles.framebuffer = framebuffer;
    handles.descriptor_set = descriptor_set;
    handles.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    handles.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    handles.buffers = recording_buffers(buffers);
    handles.later_chunks = recording_later_chunks(buffers);
    handles.labels = debug_labels(ctx);
    return handles;
}

// Precondition: no submission of any image's command buffer is pending.
void CChildView::record_every_image(bool reduced_copy) {
    extras.view_width = static_cast<std::uint32_t>(std::max(1, size.view_width));
    extras.view_height = static_cast<std::uint32_t>(std::max(1, size.view_height));
    extras.triad_size = camera.triad_size;
    extras.facets_per_chunk = buffers.chunk_facets();
    const FramePlan plan = plan_frame(settings, reduced_copy ? copy_scene() : store, extras);
    RecordingHandles handles = recording_handles(targets.render_pass, VK_NULL_HANDLE, VK_NULL_HANDLE);
    if (reduced_copy) use_copy_buffers(handles, drag.copy_buffers, drag.section_on_copy);
    drag.recorded_copy = reduced_copy;
    for (std::uint32_t i = 0; i < targets.swapchain_image_count; ++i) {
        targets.current_image_index = i;
        const SwapchainImageRecord& image = targets.swapchain_images[i];
        handles.framebuffer = image.framebuffer;
        handles.descriptor_set = image.descriptor_set;
        draw_build_cmd(image.command_buffer, plan, handles);
    }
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
    destroy_framebuffers(ctx, targets);
    destroy_select_framebuffer(ctx, targets);
    destroy_descriptor_pool(ctx.device, descriptors);
    destroy_select_image(ctx, targets);
    destroy_depth(ctx, targets);
    free_select_command_buffer(ctx, targets);
    destroy_swapchain_images(ctx, targets);
    destroy_swapchain(ctx, targets);
}

void CChildView::ReSize_cleanup() {
    trace_enter(TraceStep::ReSize_cleanup);
    reset_reduced_copy();
    if (begin_teardown()) {
        destroy_vertex_buffers(ctx.device, buffers);
        destroy_vertex_buffers(ctx.device, drag.copy_buffers);
        destroy_size_dependent();
    }
    trace_exit(TraceStep::ReSize_cleanup);
}

void CChildView::ReSize_cleanup_for_window_resize() {
    trace_enter(TraceStep::ReSize_cleanup_for_window_resize);
    if (begin_teardown()) {
        destroy_window_size_vertex_buffers(ctx.device, buffers);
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
        destroy_vertex_buffers(ctx.device, buffers);
        destroy_vertex_buffers(ctx.device, drag.copy_buffers);
        destroy_staging_ring(ctx.device, ctx.command_pool, buffers);
        destroy_staging_ring(ctx.device, ctx.command_pool, drag.copy_buffers);
        destroy_size_dependent();
        destroy_render_passes(ctx, targets);
        destroy_shader_modules(ctx.device, shaders);
        destroy_pipelines(ctx.device, pipelines);
        destroy_descriptor_layouts(ctx.device, descriptors);
        destroy_fonts(ctx.device, fonts);
    }
    destroy_command_pool(ctx);
    destroy_device(ctx);
    destroy_debug_messenger(ctx);
    destroy_surface(ctx);
    destroy_instance(ctx);
    trace_exit(TraceStep::cleanup);
}

}  // namespace kelto
