// DragFrames: what the view keeps so that dragging follows the mouse on scenes of any size.
//
// Two mechanisms, driven by CChildView (app/child_view_drag.cpp):
//  - merging: a mouse step that arrives while the frame of the previous step is still being
//    drawn only moves the camera (or the section plane); one frame with the latest state is
//    drawn as soon as that frame is done. Frames never queue up behind the mouse.
//  - the reduced copy: after each full rebuild of a scene larger than the copy's facet limit, a
//    worker thread clusters the models (scene/reduced_copy.h). When a full frame of the scene
//    takes longer than the budget, drag steps draw the copy (same pipelines, colours, draft
//    colours and section, from `copy_store` and `copy_buffers`); the release draws the full
//    scene again. Still frames never use it.
// Invariants: the worker reads the view's store only while it runs; every mutable access to the
// store (CChildView::model_store) and every teardown stops and joins it first. `copy_store`
// holds the copy's facets and per-file counts and the full store's bounds, palette and current
// file; its section is the copy's own only while `section_on_copy`. `copy_buffers` uses the
// stl, draft and section slots only. The frame time is measured only from frames that drew the
// full scene, and not from the first one after a rebuild (it also pays for fresh memory).
#pragma once

#include "model/model_store.h"
#include "scene/recording.h"
#include "scene/reduced_copy.h"
#include "scene/vertex_buffers.h"

#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace kelto {

// When drags draw the reduced copy: full frames slower than `budget_ms` and scenes of more
// than `facet_limit` facets (the copy has at most that many). Tests and benchmarks change it.
struct DragCopyPolicy {
    bool enabled = true;
    double budget_ms = 50.0;
    std::int64_t facet_limit = 250'000;
};

struct DragFrames {
    DragCopyPolicy policy;

    // The reduced copy: the worker, its result waiting for the UI thread, the copy in use.
    std::jthread worker;
    std::mutex result_mutex;
    std::optional<ReducedCopy> result;  // set by the worker, taken by the UI thread
    bool copy_wanted = false;           // a rebuild asked for a copy; the next frame starts it
    bool copy_ready = false;            // copy_store and copy_buffers hold the copy
    ModelStore copy_store;
    Analyses copy_analyses;  // the copy's draft colours and, while `section_on_copy`, its section
    VertexBuffers copy_buffers;
    bool section_on_copy = false;  // the copy's own section is drawn (a section drag on the copy)
    bool recorded_copy = false;    // the command buffers now draw the copy

    // Merged steps: a step waiting for the previous step's frame, and what it must rebuild.
    bool step_pending = false;
    bool step_coordinate_labels = false;
    bool step_section = false;
    int step_frame_slot = -1;  // frame slot of the last step's frame, -1 when none is drawing
    QTimer poll;               // looks at the frame fences while something waits for them

    // The frame time of the full scene, measured on this device.
    std::optional<double> full_frame_ms;
    int frames_since_rebuild = 0;
    int watched_slot = -1;  // a full frame whose end is being watched, -1 for none
    std::chrono::steady_clock::time_point watched_submit;

    explicit DragFrames(Ui& ui) : copy_store(ui) {}
};

// The buffers a recording binds, with the copy's stl and draft slots (all their chunks) in place
// of the full scene's, and its section slots too when `section`.
void use_copy_buffers(RecordingHandles& handles, const VertexBuffers& copy, bool section);

}  // namespace kelto
