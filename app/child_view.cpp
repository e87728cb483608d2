#include "app/child_view.h"

#include "interact/camera_vk.h"
#include "interact/pick_readback_vk.h"
#include "platform/clock.h"
#include "render/frame_submit.h"
#include "render/trace.h"
#include "render/vk_check.h"
#include "scene/recording.h"
#include "scene/draft.h"
#include "scene/section.h"

#include <QApplication>
#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cmath>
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
    if (event->type() == QEvent::UpdateRequest) {
        if (isExposed()) on_paint();
        return true;
    }
    return QWindow::event(event);
}

// A size change since the last paint rebuilds once, then the frame is drawn.
void CChildView::on_paint() {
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
    trace_enter(TraceStep::vk_init);
    stop_if_failed(vk_init2(ctx, validation));
    trace_exit(TraceStep::vk_init);
    stop_if_failed(vk_init_swapchain(ctx, native_window()));
    if (!ctx.command_pool) stop_if_failed(create_command_pool(ctx));
    prepare_shader_modules(ctx.device, shaders);
    prepare_descriptor_layout(ctx.device, descriptors);
    prepare_pipeline_layout_stl(ctx.device, descriptors);
    prepare_pipeline_layout_stl_section(ctx.device, descriptors);
    stop_if_failed(prepare_render_pass(ctx, targets));
    stop_if_failed(prepare_render_pass_select_mode(ctx, targets));
    prepare_pipelines(pipeline_inputs(), pipelines);
    vk_init_fix_resources(ctx, fonts);
    buffers.limits = query_allocation_limits(ctx);
    initialised = true;
    ReSize(true);
    ReDraw();
}

PipelineInputs CChildView::pipeline_inputs() const {
    PipelineInputs in;
    in.device = ctx.device;
    in.shaders = &shaders;
    in.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    in.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    in.render_pass = targets.render_pass;
    in.render_pass_select = targets.render_pass_select;
    in.backface_mode = settings.backface_mode;
    return in;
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

void CChildView::rebuild_scene() {
    if (!initialised) return;
    ReSize_cleanup();
    prepare();
    ReDraw();
}

void CChildView::clear_scene() {
    store.clear();
    ReSize_cleanup();
    reset_scene_matrices(camera);
}

void CChildView::ReDraw_updata_mvp() {
    if (!initialised) return;
    wait_for_frames_in_flight();
    kelto::ReDraw_updata_mvp(ctx.device, camera, descriptors.uniform_data, descriptors.uniform_data_coordinate,
                             targets.swapchain_images);
}

void CChildView::wait_for_frames_in_flight() { wait_for_frame_fences(ctx); }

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
    const TraceStep step = slot_info(slot).trace;
    trace_enter(step);
    const UploadResult result = upload_vertex_slot(ctx, buffers, slot, data);
    trace_exit(step);
    check_upload(result);
}

void CChildView::prepare_window_size_buffers() {
    check_upload(prepare_vertex_buffer_text_coordinate(ctx, buffers, camera, fonts.glyphs_a, size.view_width,
                                                       size.view_height));
    check_upload(prepare_vertex_buffer_text_origin(ctx, buffers, camera, fonts.glyphs_a, size.view_width,
                                                   size.view_height));
    check_upload(prepare_vertex_buffer_logo(ctx, buffers, fonts.glyphs_b, size.view_width, size.view_height,
                                            logo_glyph_count));
}

void CChildView::prepare_pick_facet_buffers() {
    check_upload(prepare_vertex_buffer_stl_pick_facet_A(ctx, buffers, store));
    check_upload(prepare_vertex_buffer_stl_pick_facet_B(ctx, buffers, store));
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
    if (loaded) check_upload(prepare_vertex_buffer_stl(ctx, buffers, store));
    check_upload(prepare_vertex_buffer_coordinate(ctx, buffers, camera));
    check_upload(prepare_vertex_buffer_origin(ctx, buffers, camera));
    prepare_window_size_buffers();
    check_upload(prepare_vertex_buffer_bounding(ctx, buffers, store));
    if (loaded && settings.draft_axis != DRAFT_NONE) {
        check_upload(prepare_vertex_buffer_stl_draft(ctx, buffers, store));
        check_upload(prepare_vertex_buffer_stl_draft_inv(ctx, buffers, store));
    }
    upload_slot(VertexSlot::draft_gradationbar, gradationbar_vertices(gradationbar_width, gradationbar_height));
    const GradationText labels = gradationbar_text_vertices(fonts.glyphs_a, gradationbar_width, gradationbar_height);
    gradationbar_glyph_count = labels.glyph_count;
    upload_slot(VertexSlot::draft_gradationbar_text, labels.vertices);
    if (loaded) {
        prepare_pick_facet_buffers();
        if (settings.section_axis != SECTION_NONE && store.section_total > 0) {
            upload_slot(VertexSlot::section, section_vertices(store));
            upload_slot(VertexSlot::section__picsurface, section_picsurface_vertices(store));
        }
    }
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare);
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
    if (store.file_count > 0) prepare_pick_facet_buffers();
    destroy_pipelines_for_window_resize(ctx.device, pipelines);
    prepare_pipelines_for_window_resize(pipeline_inputs(), pipelines);
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare_for_window_resize);
}

// Command buffers, descriptor pool and sets, framebuffers, then every image's recording.
void CChildView::record_command_buffers() {
    stop_if_failed(allocate_command_buffers(ctx, targets));
    prepare_descriptor_pool(ctx.device, targets.swapchain_image_count, descriptors);
    prepare_descriptor_set(ctx.device, descriptors, fonts.texture_a, fonts.texture_b, targets.swapchain_images);
    stop_if_failed(prepare_framebuffers(ctx, targets, size));
    stop_if_failed(prepare_framebuffers_select_mode(ctx, targets, size));
    record_every_image();
}

FrameExtras CChildView::frame_extras() const {
    FrameExtras x;
    x.view_width = static_cast<std::uint32_t>(std::max(1, size.view_width));
    x.view_height = static_cast<std::uint32_t>(std::max(1, size.view_height));
    x.triad_size = camera.triad_size;
    x.gradationbar_width = gradationbar_width;
    x.gradationbar_height = gradationbar_height;
    x.logo_glyph_count = logo_glyph_count;
    x.gradationbar_glyph_count = gradationbar_glyph_count;
    x.axis_depth_dir = axis_depth_dir;
    x.pick_highlight_color = pick_highlight_color;
    return x;
}

// Precondition: no submission of any image's command buffer is pending.
void CChildView::record_every_image() {
    const FramePlan plan = plan_frame(settings, store, frame_extras());
    RecordingHandles handles{.pipelines = std::span<const VkPipeline, PLANNED_PIPELINE_COUNT>(pipelines.pipeline)};
    handles.render_pass = targets.render_pass;
    handles.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    handles.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    handles.buffers = recording_buffers(buffers);
    handles.labels = debug_labels(ctx);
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
    if (!prepared) return;
    trace_enter(TraceStep::ReDraw);
    const VkResult acquired = acquire();
    if (acquired != VK_SUCCESS && acquired != VK_SUBOPTIMAL_KHR) {
        trace_exit(TraceStep::ReDraw);
        return;
    }
    const int k = ctx.current_frame;
    submit_frame(ctx, targets);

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

void CChildView::ReSize_cleanup() {
    trace_enter(TraceStep::ReSize_cleanup);
    prepared = false;
    if (ctx.device) {
        vkDeviceWaitIdle(ctx.device);
        destroy_vertex_buffers(ctx.device, buffers);
        destroy_framebuffers(ctx, targets);
        destroy_select_framebuffer(ctx, targets);
        destroy_descriptor_pool(ctx.device, descriptors);
        destroy_select_image(ctx, targets);
        destroy_depth(ctx, targets);
        free_select_command_buffer(ctx, targets);
        destroy_swapchain_images(ctx, targets);
        destroy_swapchain(ctx, targets);
    }
    trace_exit(TraceStep::ReSize_cleanup);
}

void CChildView::ReSize_cleanup_for_window_resize() {
    trace_enter(TraceStep::ReSize_cleanup_for_window_resize);
    prepared = false;
    if (ctx.device) {
        vkDeviceWaitIdle(ctx.device);
        destroy_vertex_buffer(ctx.device, buffers[VertexSlot::text_coordinate]);
        destroy_vertex_buffer(ctx.device, buffers[VertexSlot::text_origin]);
        destroy_vertex_buffer(ctx.device, buffers[VertexSlot::logo]);
        destroy_descriptor_pool(ctx.device, descriptors);
        destroy_framebuffers(ctx, targets);
        destroy_select_framebuffer(ctx, targets);
        destroy_vertex_buffer(ctx.device, buffers[VertexSlot::stl_pick_facet_A]);
        destroy_vertex_buffer(ctx.device, buffers[VertexSlot::stl_pick_facet_B]);
        destroy_select_image(ctx, targets);
        destroy_depth(ctx, targets);
        free_select_command_buffer(ctx, targets);
        destroy_swapchain_images(ctx, targets);
        destroy_swapchain(ctx, targets);
    }
    trace_exit(TraceStep::ReSize_cleanup_for_window_resize);
}

void CChildView::cleanup() {
    trace_enter(TraceStep::cleanup);
    prepared = false;
    if (ctx.device) {
        vkDeviceWaitIdle(ctx.device);
        destroy_sync_objects(ctx);
        destroy_vertex_buffers(ctx.device, buffers);
        destroy_framebuffers(ctx, targets);
        destroy_select_framebuffer(ctx, targets);
        destroy_descriptor_pool(ctx.device, descriptors);
        destroy_render_passes(ctx, targets);
        destroy_shader_modules(ctx.device, shaders);
        destroy_pipelines(ctx.device, pipelines);
        destroy_descriptor_layouts(ctx.device, descriptors);
        destroy_depth(ctx, targets);
        destroy_select_image(ctx, targets);
        destroy_fonts(ctx.device, fonts);
        free_select_command_buffer(ctx, targets);
        destroy_swapchain_images(ctx, targets);
        destroy_swapchain(ctx, targets);
    }
    destroy_command_pool(ctx);
    destroy_device(ctx);
    destroy_debug_messenger(ctx);
    destroy_surface(ctx);
    destroy_instance(ctx);
    trace_exit(TraceStep::cleanup);
}

// ---- mouse navigation ---------------------------------------------------------------------

namespace {

bool ctrl_held(const QInputEvent* event) { return event->modifiers().testFlag(Qt::ControlModifier); }

std::int32_t drag_mode_of(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return DRAG_LEFT;
        case Qt::MiddleButton: return DRAG_MIDDLE;
        case Qt::RightButton: return DRAG_RIGHT;
        default: return DRAG_NONE;
    }
}

}  // namespace

glm::ivec2 CChildView::client_pixel(const QPointF& position) const {
    const qreal ratio = devicePixelRatio();
    return {static_cast<int>(std::floor(position.x() * ratio)), static_cast<int>(std::floor(position.y() * ratio))};
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    const std::int32_t mode = drag_mode_of(event->button());
    if (mode == DRAG_NONE) return QWindow::mousePressEvent(event);
    mouse_press(nav, mode, client_pixel(event->position()), ctrl_held(event), camera, settings, client());
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    const MoveAction action =
        mouse_move(nav, camera, settings, store, client_pixel(event->position()), ctrl_held(event), client());
    if (action == MoveAction::ignored) return;
    hide_tooltip();
    after_move(action);
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    const glm::ivec2 point = client_pixel(event->position());
    switch (drag_mode_of(event->button())) {
        case DRAG_LEFT:
            switch (left_release(nav, store, settings)) {
                case LeftRelease::file_pick: file_pick(point); break;
                case LeftRelease::facet_pick: facet_pick(point); break;
                case LeftRelease::none: break;
            }
            break;
        case DRAG_MIDDLE: end_drag(nav); break;
        case DRAG_RIGHT: {
            const RightRelease release = right_release(nav, store.file_count);
            if (release == RightRelease::none) break;
            if (release == RightRelease::recentre) recentre_at(point);
            redraw_tail(false);  // the origin labels follow the new centre
            break;
        }
        default: QWindow::mouseReleaseEvent(event);
    }
}

void CChildView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    wheel_zoom(nav, camera, delta, steady_clock_ms(), client());
    redraw_tail(true);
}

// Rebuilds one of the two label buffers when its overlay is on; it stays empty otherwise.
// Precondition: no frame in flight reads it.
void CChildView::rebuild_label_buffer(VertexSlot slot) {
    destroy_vertex_buffer(ctx.device, buffers[slot]);
    if (slot == VertexSlot::text_coordinate && settings.show_coordinate)
        check_upload(prepare_vertex_buffer_text_coordinate(ctx, buffers, camera, fonts.glyphs_a, size.view_width,
                                                           size.view_height));
    if (slot == VertexSlot::text_origin && settings.show_origin)
        check_upload(prepare_vertex_buffer_text_origin(ctx, buffers, camera, fonts.glyphs_a, size.view_width,
                                                       size.view_height));
}

// The common end of a navigation step: the screen-space labels follow the camera, every image
// is recorded again, the camera goes into the uniform buffers and the frame is drawn.
void CChildView::redraw_tail(bool coordinate_labels) {
    if (!prepared) return;
    wait_for_frames_in_flight();
    if (coordinate_labels) rebuild_label_buffer(VertexSlot::text_coordinate);
    rebuild_label_buffer(VertexSlot::text_origin);
    record_every_image();
    ReDraw_updata_mvp();
    ReDraw();
}

void CChildView::after_move(MoveAction action) {
    switch (action) {
        case MoveAction::rotate:
            axis_depth_dir = kelto::axis_depth_dir(camera);
            redraw_tail(true);
            break;
        case MoveAction::pan:
        case MoveAction::zoom: redraw_tail(true); break;
        case MoveAction::section_move:
            if (settings.section_axis != SECTION_NONE)
                compute_section(store, settings.section_axis, settings.section_position);
            if (section_moved) section_moved();
            rebuild_section_buffers();
            break;
        case MoveAction::none:
        case MoveAction::ignored: break;
    }
}

void CChildView::rebuild_section_buffers() {
    if (!prepared) return;
    wait_for_frames_in_flight();
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::section]);
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::section__picsurface]);
    if (store.file_count > 0 && settings.section_axis != SECTION_NONE && store.section_total > 0) {
        upload_slot(VertexSlot::section, section_vertices(store));
        upload_slot(VertexSlot::section__picsurface, section_picsurface_vertices(store));
    }
    record_every_image();
    ReDraw_updata_mvp();
    ReDraw();
}

// The depth of the last frame under the cursor decides the new centre; the cursor then jumps
// to the window centre, where the clicked point now is.
void CChildView::recentre_at(glm::ivec2 point) {
    if (!prepared) return;
    wait_for_frames_in_flight();  // the depth image is written by every frame
    const std::optional<float> depth =
        glReadPixels_depth(ctx, targets, point.x, point.y, size.view_width, size.view_height);
    if (!depth) return;
    recentre(camera, point, *depth, client());
    const qreal ratio = devicePixelRatio();
    const QPoint centre(static_cast<int>((size.view_width / 2) / ratio), static_cast<int>((size.view_height / 2) / ratio));
    QCursor::setPos(mapToGlobal(centre));
}

// ---- picking ------------------------------------------------------------------------------

std::optional<PixelRgb> CChildView::select_render(SelectRender render, glm::ivec2 point) {
    if (!prepared || !targets.select_command_buffer || targets.swapchain_images.empty()) return std::nullopt;
    // The select pass clears the depth image that the frames in flight share.
    wait_for_frames_in_flight();
    const FramePlan plan = plan_select(render, settings, store, static_cast<std::uint32_t>(size.view_width),
                                       static_cast<std::uint32_t>(size.view_height));
    RecordingHandles handles{.pipelines = std::span<const VkPipeline, PLANNED_PIPELINE_COUNT>(pipelines.pipeline)};
    handles.render_pass = targets.render_pass_select;
    handles.framebuffer = targets.select_framebuffer;
    handles.descriptor_set = targets.swapchain_images[targets.current_image_index].descriptor_set;
    handles.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    handles.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    handles.buffers = recording_buffers(buffers);
    handles.labels = debug_labels(ctx);
    switch (render) {
        case SelectRender::file: draw_build_cmd_select_file(targets.select_command_buffer, plan, handles); break;
        case SelectRender::facet_A: draw_build_cmd_select_facet_A(targets.select_command_buffer, plan, handles); break;
        case SelectRender::facet_B: draw_build_cmd_select_facet_B(targets.select_command_buffer, plan, handles); break;
    }
    ReDraw_pick_file(ctx, targets);
    return glReadPixels_color(ctx, targets, point.x, point.y, size.view_width, size.view_height);
}

// The clicked file becomes the current one: its box, its status line and its name.
void CChildView::file_pick(glm::ivec2 point) {
    const std::optional<PixelRgb> pixel = select_render(SelectRender::file, point);
    if (!pixel) return;
    const std::int32_t file = picked_file_index(*pixel, store.file_count);
    ui.show_status_text(apply_file_pick(store, file));
    wait_for_frames_in_flight();
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::bounding]);
    check_upload(prepare_vertex_buffer_bounding(ctx, buffers, store));
    rebuild_command_buffers();
    if (file >= 0) show_tooltip(file_name_part(store.file_paths[static_cast<std::size_t>(file)]));
}

// The clicked facet is outlined and its draft angle shown; the background clears the pick
// without a redraw.
void CChildView::facet_pick(glm::ivec2 point) {
    const std::optional<PixelRgb> file_pixel = select_render(SelectRender::file, point);
    if (!file_pixel) return;
    const std::int32_t file = picked_file_index(*file_pixel, store.file_count);
    store.picked_file = file;
    store.picked_facet = -1;
    if (file < 0) return;
    const std::optional<PixelRgb> a = select_render(SelectRender::facet_A, point);
    const std::optional<PixelRgb> b = select_render(SelectRender::facet_B, point);
    if (!a || !b) return;
    const std::int32_t facet = decode_facet_number(*a, *b);
    const bool back = decode_back_face(*b);
    const float angle = facet_draft_angle(store, file, facet, back, settings.draft_axis, settings.draft_inverse);
    if (std::isnan(angle)) {  // not a facet of the file: nothing was hit after all
        store.picked_file = -1;
        return;
    }
    store.picked_facet = facet;
    pick_highlight_color =
        pick_highlight_colour(angle, store.draft_angle_mid, store.draft_angle_max, settings.display_mode);
    rebuild_command_buffers();
    show_tooltip(facet_tooltip(angle));
}

// The tooltip appears at the cursor in the full application; without one (the GPU tests run
// a bare GUI application) only its text is kept.
void CChildView::show_tooltip(const std::string& text) {
    tooltip = text;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QToolTip::showText(QCursor::pos(), QString::fromStdString(text));
}

void CChildView::hide_tooltip() {
    tooltip.clear();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QToolTip::hideText();
}

}  // namespace kelto
