// The view's input: mouse navigation (the drag gestures, the wheel, the re-centre click, the
// section drag) and picking (the identification renders, the read-back, the tooltip). Each
// handler asks the navigation and picking rules (interact/) what a gesture does, then runs the
// GPU side: label and section buffers rebuilt, images recorded again, the camera written, a
// redraw. Part of CChildView (app/child_view.h); UI thread only.
#include "app/child_view.h"

#include "scene/mould_buffers.h"

#include "interact/camera_vk.h"
#include "interact/pick_readback_vk.h"
#include "platform/clock.h"
#include "platform/qt_text.h"
#include "render/frame_submit.h"
#include "scene/draft.h"
#include "scene/release.h"
#include "scene/section.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace kelto {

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
    start_reduced_copy();  // one given up since the last rebuild starts again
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
    const std::int32_t mode = drag_mode_of(event->button());
    if (mode != DRAG_NONE) end_drag_frame();  // the full scene with the last step's state
    switch (mode) {
        case DRAG_LEFT:
            if (settings.measure_mode != MEASURE_NONE) {  // a click measures (app/view_measure.cpp)
                if (left_release(nav, store, settings) != LeftRelease::none)
                    measure_pick(point, !ctrl_held(event), event->modifiers().testFlag(Qt::ShiftModifier));
                break;
            }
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
    const int delta = wheel_zoom_delta(event->angleDelta().y(), settings.wheel_forward_zooms_out);
    if (delta == 0) return;
    wheel_zoom(nav, camera, delta, steady_clock_ms(), client());
    queue_step(true, false);
}

// Rebuilds one of the two label buffers when its overlay is on; it stays empty otherwise.
// Precondition: no frame in flight reads it.
void CChildView::rebuild_label_buffer(VertexSlot slot) {
    destroy_vertex_buffer(ctx.device, renderer.buffers[slot]);
    const bool shown = slot == VertexSlot::text_coordinate ? settings.show_coordinate : settings.show_origin;
    if (shown) check_upload(renderer.upload_label(ctx, slot, camera, size));
    if (slot == VertexSlot::text_origin) rebuild_measure_buffers();  // the dimension texts follow the camera too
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

// The camera or the plane has moved already; the frame follows (app/child_view_drag.cpp).
void CChildView::after_move(MoveAction action) {
    switch (action) {
        case MoveAction::rotate:
            renderer.extras.axis_depth_dir = axis_depth_dir(camera);
            queue_step(true, false);
            break;
        case MoveAction::pan:
        case MoveAction::zoom: queue_step(true, false); break;
        case MoveAction::section_move:
            if (section_moved) section_moved();
            queue_step(false, true);
            break;
        case MoveAction::none:
        case MoveAction::ignored: break;
    }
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
                                       static_cast<std::uint32_t>(size.view_height), renderer.buffers.chunk_facets());
    take_pipelines_for(plan_pipelines(plan));
    const RecordingHandles handles =
        recording_handles(targets.render_pass_select, targets.select_framebuffer,
                          targets.swapchain_images[targets.current_image_index].descriptor_set);
    switch (render) {
        case SelectRender::file: draw_build_cmd_select_file(targets.select_command_buffer, plan, handles); break;
        case SelectRender::facet_A: draw_build_cmd_select_facet_A(targets.select_command_buffer, plan, handles); break;
        case SelectRender::facet_B: draw_build_cmd_select_facet_B(targets.select_command_buffer, plan, handles); break;
    }
    ReDraw_pick_file(ctx, targets);
    return glReadPixels_color(ctx, targets, point.x, point.y, size.view_width, size.view_height);
}

// The clicked file becomes the current one: its box, its status line and its name. A click on
// the background keeps the current file.
void CChildView::file_pick(glm::ivec2 point) {
    std::int32_t file = -1;
    if (const std::optional<RayPickHit> hit = ray_pick_at(point)) {
        file = hit->file;
    } else {
        const std::optional<PixelRgb> pixel = select_render(SelectRender::file, point);
        if (!pixel) return;
        file = picked_file_index(*pixel, store.file_count);
    }
    const std::optional<std::string> status = apply_file_pick(store, file);
    if (!status) return;
    ui.show_status_text(*status);
    wait_for_frames_in_flight();
    destroy_vertex_buffer(ctx.device, renderer.buffers[VertexSlot::bounding]);
    check_upload(prepare_vertex_buffer_bounding(ctx, renderer.buffers, store));
    rebuild_command_buffers();
    show_tooltip(file_name_part(store.file_paths[static_cast<std::size_t>(file)]));
}

// The clicked facet is outlined and its draft angle shown; the background clears the pick
// without a redraw.
void CChildView::facet_pick(glm::ivec2 point) {
    const std::optional<RayPickHit> hit = ray_pick_at(point);
    std::int32_t file = hit ? hit->file : -1;
    if (!hit) {
        const std::optional<PixelRgb> file_pixel = select_render(SelectRender::file, point);
        if (!file_pixel) return;
        file = picked_file_index(*file_pixel, store.file_count);
    }
    store.picked_file = file;
    store.picked_facet = -1;
    if (file < 0) return;
    std::int32_t facet = hit ? hit->facet : -1;
    bool back = hit && hit->back;
    if (!hit) {
        const std::optional<PixelRgb> a = select_render(SelectRender::facet_A, point);
        const std::optional<PixelRgb> b = select_render(SelectRender::facet_B, point);
        if (!a || !b) return;
        facet = decode_facet_number(*a, *b);
        back = decode_back_face(*b);
    }
    const float angle = facet_draft_angle(store, file, facet, back, settings.draft_axis, settings.draft_inverse);
    // While the thickness map is shown, the tooltip gives the thickness there (scene/thickness_map.h).
    const bool thickness = thickness_colours_ready(store, settings, analyses) && facet >= 0 &&
                           facet < store.facet_counts[static_cast<std::size_t>(file)];
    const std::string health = health_tooltip(file, facet);  // with the health check on, its problems
    if (std::isnan(angle) && !thickness && health.empty()) {  // not a facet of the file: nothing was hit after all
        store.picked_file = -1;
        return;
    }
    store.picked_facet = facet;
    // The angle means something with a pull direction, or against +Z across a section; a pick
    // made for the health check alone names the facet's problems only.
    const bool angle_shown = !std::isnan(angle) && (settings.draft_axis != DRAFT_NONE || settings.section_axis != SECTION_NONE);
    renderer.extras.pick_highlight_colour =
        angle_shown ? kelto::pick_highlight_colour(angle, analyses.draft.angle_mid, analyses.draft.angle_max, settings.display_mode)
                    : std::array<float, 3>{1.0f, 1.0f, 1.0f};
    rebuild_command_buffers();
    if (thickness)
        return show_tooltip(thickness_tooltip(
            analyses.thickness.per_facet[static_cast<std::size_t>(store.first_facet(file) + facet)],
            settings.thickness_limit));
    std::string text;
    if (angle_shown)
        text = facet_tooltip(angle, settings.draft_axis != DRAFT_NONE && settings.draft_release &&
                                        facet_trapped(store, analyses, file, facet));
    if (!health.empty()) text += (text.empty() ? "" : "\n") + health;
    show_tooltip(text);
}

// The tooltip appears at the cursor in the full application; without one (the GPU tests run
// a bare GUI application) only its text is kept.
void CChildView::show_tooltip(const std::string& text) {
    tooltip = text;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QToolTip::showText(QCursor::pos(), shown_qstring(text));
}

void CChildView::hide_tooltip() {
    tooltip.clear();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QToolTip::hideText();
}

}  // namespace kelto
