#include "app/child_view.h"

#include "render/frame_submit.h"
#include "render/trace.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

namespace kelto {

CChildView::CChildView(Ui& ui_, const ValidationHook* validation_) : ui(ui_), validation(validation_) {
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
    // shader modules
    // descriptor set layout, pipeline layouts
    stop_if_failed(prepare_render_pass(ctx, targets));
    stop_if_failed(prepare_render_pass_select_mode(ctx, targets));
    // pipelines
    // font textures
    initialised = true;
    // tooltip, sample model
    ReSize(true);
    ReDraw();
}

// ---- rebuilds -----------------------------------------------------------------------------

void CChildView::ReSize(bool full) {
    if (!initialised) return;
    trace_enter(TraceStep::ReSize);
    // camera fit
    if (full) {
        ReSize_cleanup();
        prepare();
    } else {
        ReSize_cleanup_for_window_resize();
        prepare_for_window_resize();
    }
    trace_exit(TraceStep::ReSize);
}

void CChildView::build_size_dependent() {
    stop_if_failed(prepare_swapchain(ctx, targets, size));
    if (!targets.swapchain) return;  // the surface has no area
    stop_if_failed(prepare_depth(ctx, targets, size));
    stop_if_failed(prepare_select_image(ctx, targets, size));
    // uniform buffers
}

void CChildView::record_command_buffers() {
    stop_if_failed(allocate_command_buffers(ctx, targets));
    // descriptor pool and sets
    stop_if_failed(prepare_framebuffers(ctx, targets, size));
    stop_if_failed(prepare_framebuffers_select_mode(ctx, targets, size));
    for (std::uint32_t i = 0; i < targets.swapchain_image_count; ++i) {
        targets.current_image_index = i;
        record_clear_to_white(ctx, targets, size, i);
    }
    targets.current_image_index = 0;
}

void CChildView::prepare() {
    trace_enter(TraceStep::prepare);
    if (!initialised) return;
    full_rebuild_pending = size.empty();
    if (full_rebuild_pending) return;
    build_size_dependent();
    if (!targets.swapchain) {
        full_rebuild_pending = true;
        return;
    }
    // vertex buffers
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare);
}

void CChildView::prepare_for_window_resize() {
    trace_enter(TraceStep::prepare_for_window_resize);
    if (!initialised || size.empty()) return;
    if (!ctx.command_pool) stop_if_failed(create_command_pool(ctx));
    build_size_dependent();
    if (!targets.swapchain) return;
    // window-sized vertex buffers and pipelines
    record_command_buffers();
    prepared = true;
    trace_exit(TraceStep::prepare_for_window_resize);
}

// ---- frame --------------------------------------------------------------------------------

// A lost surface: the swapchain made on it goes first, then the surface is made again and the
// size-dependent objects are rebuilt on it.
void CChildView::recreate_surface() {
    ReSize_cleanup_for_window_resize();
    destroy_surface(ctx);
    stop_if_failed(create_surface(ctx, native_window()));
}

void CChildView::ReDraw() {
    if (!prepared) return;
    trace_enter(TraceStep::ReDraw);
    // An out-of-date or lost swapchain is rebuilt and the acquisition repeated; any other
    // failure gives up this frame (the next paint tries again).
    for (int attempt = 0;; ++attempt) {
        const VkResult acquired = acquire_next_image(ctx, targets);
        if (acquired == VK_SUCCESS || acquired == VK_SUBOPTIMAL_KHR) break;
        if (acquired == VK_ERROR_SURFACE_LOST_KHR) recreate_surface();
        if (attempt == 2 || (acquired != VK_ERROR_OUT_OF_DATE_KHR && acquired != VK_ERROR_SURFACE_LOST_KHR)) return;
        ReSize(false);
        if (!prepared) return;
    }
    const VkResult presented_result = submit_and_present(ctx, targets);
    ++presented;
    if (presented_result == VK_ERROR_SURFACE_LOST_KHR) recreate_surface();
    if (presented_result == VK_ERROR_OUT_OF_DATE_KHR || presented_result == VK_ERROR_SURFACE_LOST_KHR) ReSize(false);
    trace_exit(TraceStep::ReDraw);
}

// ---- teardowns ----------------------------------------------------------------------------

void CChildView::ReSize_cleanup() {
    trace_enter(TraceStep::ReSize_cleanup);
    prepared = false;
    if (ctx.device) vkDeviceWaitIdle(ctx.device);
    // vertex buffers
    destroy_framebuffers(ctx, targets);
    destroy_select_framebuffer(ctx, targets);
    // descriptor pool
    destroy_select_image(ctx, targets);
    destroy_depth(ctx, targets);
    free_select_command_buffer(ctx, targets);
    destroy_swapchain_images(ctx, targets);
    destroy_swapchain(ctx, targets);
    trace_exit(TraceStep::ReSize_cleanup);
}

void CChildView::ReSize_cleanup_for_window_resize() {
    trace_enter(TraceStep::ReSize_cleanup_for_window_resize);
    prepared = false;
    if (ctx.device) vkDeviceWaitIdle(ctx.device);
    // window-sized vertex buffers, descriptor pool
    destroy_framebuffers(ctx, targets);
    destroy_select_framebuffer(ctx, targets);
    // pick-facet vertex buffers
    destroy_select_image(ctx, targets);
    destroy_depth(ctx, targets);
    free_select_command_buffer(ctx, targets);
    destroy_swapchain_images(ctx, targets);
    destroy_swapchain(ctx, targets);
    trace_exit(TraceStep::ReSize_cleanup_for_window_resize);
}

void CChildView::cleanup() {
    trace_enter(TraceStep::cleanup);
    prepared = false;
    if (ctx.device) vkDeviceWaitIdle(ctx.device);
    destroy_sync_objects(ctx);
    // vertex buffers
    destroy_framebuffers(ctx, targets);
    destroy_select_framebuffer(ctx, targets);
    // descriptor pool
    destroy_render_passes(ctx, targets);
    // shader modules, pipelines, pipeline layouts, descriptor set layout
    destroy_depth(ctx, targets);
    destroy_select_image(ctx, targets);
    // font textures
    free_select_command_buffer(ctx, targets);
    destroy_swapchain_images(ctx, targets);
    destroy_swapchain(ctx, targets);
    destroy_command_pool(ctx);
    destroy_device(ctx);
    destroy_debug_messenger(ctx);
    destroy_surface(ctx);
    destroy_instance(ctx);
    trace_exit(TraceStep::cleanup);
}

}  // namespace kelto
