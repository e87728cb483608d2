// CChildView: the 3-D view. A QWindow whose native X11 window carries the renderer's own
// Vulkan surface; it owns every renderer struct as a plain member, declared in creation order,
// and its code only sequences the renderer's steps: start-up on the first expose, resize and
// redraw on later ones, the teardowns.
//
// Invariants: nothing of Vulkan exists before the first expose; `initialised` turns true once
// and stays; `prepared` is true only between a finished prepare and the next teardown; a
// zero-sized client area builds and draws nothing. A start-up failure shows its message, runs
// `cleanup` and ends the process with exit code 1. UI thread only.
#pragma once

#include "platform/ui.h"
#include "render/context.h"
#include "render/fatal.h"
#include "render/startup.h"
#include "render/targets.h"

#include <QWindow>

namespace kelto {

class CChildView final : public QWindow {
public:
    // `validation` (tests only) turns the validation layer on with the test's messenger.
    explicit CChildView(Ui& ui, const ValidationHook* validation = nullptr);
    ~CChildView() override;
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;

    // Frame-level operations.
    void ReSize(bool full);
    void ReDraw();

    // Read-only access for the frame and the tests.
    const Context& context() const { return ctx; }
    const Targets& render_targets() const { return targets; }
    const ViewSize& view_size() const { return size; }
    bool is_initialised() const { return initialised; }
    bool is_prepared() const { return prepared; }
    int frames_presented() const { return presented; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void on_paint();
    void start_up();
    void prepare();
    void prepare_for_window_resize();
    void build_size_dependent();
    void record_command_buffers();
    void ReSize_cleanup();
    void ReSize_cleanup_for_window_resize();
    void cleanup();
    void recreate_surface();
    NativeWindow native_window();
    // The fatal-stop rule: message box, `cleanup` (unless the failure says not to), exit code 1.
    void stop_if_failed(const Fatal& failure);

    Ui& ui;
    const ValidationHook* validation;
    bool initialised = false;
    bool prepared = false;
    bool full_rebuild_pending = false;  // a full prepare was skipped for a zero-sized area
    int presented = 0;

    // Renderer state, in creation order.
    Context ctx;       // instance, device, surface, queue, sync objects, command pool
    Targets targets;   // swapchain records, depth and select images, passes, framebuffers
    ViewSize size;     // client size now and at the previous paint
};

}  // namespace kelto
