// Drags that keep up: mouse steps merged while the previous step's frame is drawn, the reduced
// copy made on a worker thread after each rebuild and drawn by drag steps when a full frame is
// slower than the budget, and the full frame again at the release. Part of CChildView
// (app/child_view.h, app/drag_frames.h); UI thread only, but for the worker's clustering.
#include "app/child_view.h"

#include "app/analysis_guard.h"

#include <new>
#include <system_error>

#include "render/frame_submit.h"
#include "scene/section.h"

#include <QMetaObject>

#include <utility>

namespace kelto {

void use_copy_buffers(RecordingHandles& handles, const VertexBuffers& copy, bool section) {
    const std::array<BoundBuffer, VERTEX_SLOT_COUNT> first = recording_buffers(copy);
    const std::array<std::vector<BoundBuffer>, VERTEX_SLOT_COUNT> later = recording_later_chunks(copy);
    auto put = [&](VertexSlot slot) {
        handles.buffers[static_cast<std::size_t>(slot)] = first[static_cast<std::size_t>(slot)];
        handles.later_chunks[static_cast<std::size_t>(slot)] = later[static_cast<std::size_t>(slot)];
    };
    put(VertexSlot::stl);
    put(VertexSlot::stl_draft);
    put(VertexSlot::stl_draft_inv);
    if (!section) return;
    put(VertexSlot::section);
    put(VertexSlot::section__picsurface);
    put(VertexSlot::section_cap);
}

void CChildView::set_up_drag_frames() {
    drag.poll.setInterval(1);
    QObject::connect(&drag.poll, &QTimer::timeout, this, [this] { poll_frames(); });
}

bool CChildView::drags_draw_reduced_copy() const {
    // The thickness colours are the full scene's: a drag draws the full scene while they are shown.
    return drag.policy.enabled && drag.copy_ready && drag.full_frame_ms && *drag.full_frame_ms > drag.policy.budget_ms &&
           !settings.thickness_map;
}

// ---- merged steps -------------------------------------------------------------------------

// The frame of the previous step is still being drawn.
bool CChildView::step_frame_drawing() const {
    return drag.step_frame_slot >= 0 && ctx.device &&
           vkGetFenceStatus(ctx.device, ctx.frame_fence[drag.step_frame_slot]) == VK_NOT_READY;
}

// A step of the mouse or the wheel: drawn at once, or merged into the frame drawn when the
// previous step's frame is done. `labels`: the label buffers follow the camera; `section`: the
// section plane moved.
void CChildView::queue_step(bool labels, bool section) {
    watch_frame_time();
    drag.step_coordinate_labels |= labels;
    drag.step_section |= section;
    if (step_frame_drawing()) {
        drag.step_pending = true;
        drag.poll.start();
        return;
    }
    draw_step();
}

void CChildView::draw_step() {
    drag.step_pending = false;
    const bool labels = std::exchange(drag.step_coordinate_labels, false);
    const bool section = std::exchange(drag.step_section, false);
    if (!prepared) return;
    const bool on_copy = nav.button_down && drags_draw_reduced_copy();
    wait_for_frames_in_flight();
    if (section) move_section(on_copy);
    if (labels) {
        rebuild_label_buffer(VertexSlot::text_coordinate);
        rebuild_label_buffer(VertexSlot::text_origin);
    }
    record_every_image(on_copy);
    ReDraw_updata_mvp();
    drag.step_frame_slot = ctx.current_frame;
    ReDraw();
}

// The section at the plane's new place: on the copy during a drag that draws it (the full
// scene's section is computed at the release), otherwise on the full scene.
void CChildView::move_section(bool on_copy) {
    ModelStore& scene = on_copy ? drag.copy_store : store;
    Analyses& results = on_copy ? drag.copy_analyses : analyses;
    VertexBuffers& slots = on_copy ? drag.copy_buffers : renderer.buffers;
    if (settings.section_axis != SECTION_NONE) run_section_analysis(scene, results, settings);
    destroy_vertex_buffer(ctx.device, slots[VertexSlot::section]);
    destroy_vertex_buffer(ctx.device, slots[VertexSlot::section__picsurface]);
    destroy_vertex_buffer(ctx.device, slots[VertexSlot::section_cap]);
    if (!on_copy) {
        check_upload(renderer.upload_section(ctx, store, analyses, settings));
        drag.section_on_copy = false;
        return;
    }
    drag.section_on_copy = true;
    if (scene.file_count == 0 || settings.section_axis == SECTION_NONE || results.section.total == 0) return;
    // Without room for them the drag shows the copy without its outline.
    if (upload_vertex_slot(ctx, slots, VertexSlot::section, section_vertices(scene, results.section)) != UploadResult::ok ||
        upload_vertex_slot(ctx, slots, VertexSlot::section__picsurface,
                           section_picsurface_vertices(scene, results.section)) != UploadResult::ok) {
        destroy_vertex_buffer(ctx.device, slots[VertexSlot::section]);
        destroy_vertex_buffer(ctx.device, slots[VertexSlot::section__picsurface]);
        results.section.total = 0;
        return;
    }
    // Without room for it the drag shows the cut without its face.
    if (!results.section.cap.empty() &&
        upload_vertex_slot(ctx, slots, VertexSlot::section_cap, results.section.cap) != UploadResult::ok) {
        destroy_vertex_buffer(ctx.device, slots[VertexSlot::section_cap]);
        results.section.cap.clear();
    }
}

// At a release: a step still waiting, or a drag that drew the copy, ends with the full scene.
void CChildView::end_drag_frame() {
    if (!drag.step_pending && !drag.recorded_copy && !drag.section_on_copy) return;
    drag.step_pending = false;
    const bool labels = std::exchange(drag.step_coordinate_labels, false);
    const bool section = std::exchange(drag.step_section, false) || drag.section_on_copy;
    drag.step_frame_slot = -1;
    if (!prepared) {
        drag.section_on_copy = false;
        return;
    }
    wait_for_frames_in_flight();
    if (section) move_section(false);
    if (labels) {
        rebuild_label_buffer(VertexSlot::text_coordinate);
        rebuild_label_buffer(VertexSlot::text_origin);
    }
    record_every_image();
    ReDraw_updata_mvp();
    ReDraw();
}

// Every millisecond while a step waits or a frame's time is watched.
void CChildView::poll_frames() {
    watch_frame_time();
    if (drag.step_pending && !step_frame_drawing()) draw_step();
    if (!drag.step_pending && drag.watched_slot < 0) drag.poll.stop();
}

// ---- the frame time -----------------------------------------------------------------------

// Frames of the full scene are timed from their submission to their fence, but not the first
// one after a rebuild.
void CChildView::note_frame_submitted(int slot) {
    ++drag.frames_since_rebuild;
    if (slot == drag.watched_slot) drag.watched_slot = -1;  // its fence now belongs to this frame
    if (drag.recorded_copy || drag.frames_since_rebuild < 2 || !drag.policy.enabled) return;
    drag.watched_slot = slot;
    drag.watched_submit = std::chrono::steady_clock::now();
    drag.poll.start();
}

void CChildView::watch_frame_time() {
    if (drag.watched_slot < 0 || !ctx.device) return;
    if (vkGetFenceStatus(ctx.device, ctx.frame_fence[drag.watched_slot]) != VK_SUCCESS) return;
    drag.full_frame_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drag.watched_submit).count();
    drag.watched_slot = -1;
}

// ---- the reduced copy ---------------------------------------------------------------------

// Starts the worker when a rebuild (or a copy given up) asked for one and none is there.
void CChildView::start_reduced_copy() {
    if (prepared) ray_picks.start(store);  // the ray pick's hierarchy, on its own worker
    if (!drag.copy_wanted || !prepared || drag.copy_ready || drag.worker.joinable()) return;
    drag.copy_wanted = false;
    const ReduceSource source = reduce_source(store, analyses.draft);
    const std::int64_t limit = drag.policy.facet_limit;
    // Without a thread to spare (no memory for its stack) drags draw the full scene.
    try {
        drag.worker = std::jthread([this, source, limit](std::stop_token stop) {
            std::optional<ReducedCopy> copy;
            try {
                copy = reduce_by_clustering(source, limit, stop);
            } catch (const std::bad_alloc&) {
                return;  // no memory for the copy: drags draw the full scene
            }
            if (!copy) return;
            {
                std::lock_guard lock(drag.result_mutex);
                drag.result = std::move(copy);
            }
            QMetaObject::invokeMethod(this, [this] { take_reduced_copy(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
    }
}

// Gives up a copy being made; a later press starts it again. The store is free to change.
void CChildView::stop_reduced_copy() {
    ray_picks.stop();  // it reads the store too
    if (!drag.worker.joinable()) return;
    drag.worker.request_stop();
    drag.worker.join();
    std::lock_guard lock(drag.result_mutex);
    drag.result.reset();
    drag.copy_wanted = true;
}

// The worker's copy becomes the stand-in scene of drag frames: its facets and counts with the
// full store's bounds, palette and current file, uploaded to the copy's own slots.
void CChildView::take_reduced_copy() {
    std::optional<ReducedCopy> copy;
    {
        std::lock_guard lock(drag.result_mutex);
        copy = std::exchange(drag.result, std::nullopt);
    }
    if (!copy || !prepared) return;
    if (drag.worker.joinable()) drag.worker.join();  // it has handed over its result
    ModelStore& c = drag.copy_store;
    Analyses& a = drag.copy_analyses;
    clear_files(c, a);
    c.file_count = store.file_count;
    c.total_facets = static_cast<std::int32_t>(copy->total_facets);
    for (std::size_t i = 0; i < copy->facet_counts.size(); ++i) c.facet_counts[i] = copy->facet_counts[i];
    c.all_min = store.all_min, c.all_max = store.all_max, c.all_centre = store.all_centre, c.all_size = store.all_size;
    c.sel_min = store.sel_min, c.sel_max = store.sel_max, c.sel_centre = store.sel_centre, c.sel_size = store.sel_size;
    c.all_max_size = store.all_max_size, c.sel_max_size = store.sel_max_size;
    c.file_min = store.file_min, c.file_max = store.file_max, c.file_size = store.file_size;
    c.model_palette = store.model_palette;
    c.facets = std::move(copy->facets);
    a.draft.colours = std::move(copy->draft_colours);
    a.draft.colours_inv = std::move(copy->draft_colours_inv);
    // The copy is optional: a device without room for it drags the full scene.
    bool uploaded = upload_facet_slot(ctx, drag.copy_buffers, VertexSlot::stl, c, a) == UploadResult::ok;
    if (uploaded && settings.draft_axis != DRAFT_NONE) {
        uploaded = upload_facet_slot(ctx, drag.copy_buffers, VertexSlot::stl_draft, c, a) == UploadResult::ok &&
                   upload_facet_slot(ctx, drag.copy_buffers, VertexSlot::stl_draft_inv, c, a) == UploadResult::ok;
    }
    if (!uploaded) {
        destroy_vertex_buffers(ctx.device, drag.copy_buffers);
        clear_files(c, a);
        return;
    }
    drag.copy_ready = true;
}

// At a full teardown: the copy, its time and its worker belong to the scene that goes. The
// copy's buffers are destroyed with the others once the device is idle.
void CChildView::reset_reduced_copy() {
    stop_reduced_copy();
    drag.copy_ready = false;
    drag.copy_wanted = drag.policy.enabled && store.total_facets > drag.policy.facet_limit;
    clear_files(drag.copy_store, drag.copy_analyses);
    drag.section_on_copy = false;
    drag.recorded_copy = false;
    drag.step_pending = false;
    drag.step_frame_slot = -1;
    drag.full_frame_ms.reset();
    drag.frames_since_rebuild = 0;
    drag.watched_slot = -1;
}

// The copy as the frame plan reads it, with the full scene's current file and, unless the
// drag moved the plane on the copy, the full scene's section.
const ModelStore& CChildView::copy_scene() {
    ModelStore& c = drag.copy_store;
    c.current_file = store.current_file;
    c.picked_file = -1;
    c.picked_facet = -1;
    if (!drag.section_on_copy) {
        drag.copy_analyses.section.total = analyses.section.total;
        drag.copy_analyses.section.cap = analyses.section.cap;  // drawn from the full scene's buffer, so its count
    }
    return c;
}

}  // namespace kelto
