// CChildView: the 3-D view. A QWindow whose native X11 window carries the renderer's own
// Vulkan surface; it owns the model store and its analyses, the view settings, the context, the
// swapchain targets, the scene renderer (scene/renderer.h: shaders, descriptors, fonts, vertex
// buffers, pipelines, recording) and the camera as plain members, declared in creation order,
// and its code only sequences: start-up on the first expose, resize and redraw on later ones,
// the two rebuilds that follow a command, acquiring, submitting and presenting, the teardowns. Mouse navigation and picking live in
// app/child_view_input.cpp, the merged drag steps and the reduced copy in app/child_view_drag.cpp.
//
// Invariants: nothing of Vulkan is in `ctx` before the first expose (the start-up steps that
// need no window, up to the pipelines, run on a StartupWorker, begun by the viewer before the
// view exists and taken by the first expose, or by the teardown of a view never painted); `initialised` turns true once
// and stays; `prepared` is true only between a finished prepare and the next teardown; a
// zero-sized client area builds and draws nothing. No command buffer is recorded and no uniform
// buffer written while a submission that uses it is pending: both wait for the frame fences
// first. A start-up or upload failure shows its message, runs `cleanup` and ends the process
// with exit code 1, except a file whose facets the device cannot hold: that file is refused with
// its message and taken out of the store, and the scene is built again without it
// (app/child_view_memory.cpp). UI thread only.
#pragma once

#include "app/drag_frames.h"
#include "model/view_settings.h"
#include "interact/camera.h"
#include "interact/navigation.h"
#include "interact/picking.h"
#include "model/model_store.h"
#include "platform/ui.h"
#include "render/context.h"
#include "render/descriptors.h"
#include "render/fatal.h"
#include "render/fonts_vk.h"
#include "render/screenshot.h"
#include "render/shader_set.h"
#include "render/startup.h"
#include "render/targets.h"
#include "scene/analyses.h"
#include "scene/frame_plan.h"
#include "scene/gradation_bar.h"
#include "scene/pipeline_catalogue.h"
#include "scene/ray_pick.h"
#include "scene/recording.h"
#include "scene/renderer.h"
#include "scene/select_plan.h"
#include "scene/startup_worker.h"
#include "scene/vertex_buffers.h"

#include <QWindow>

class QDropEvent;

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace kelto {

class CChildView final : public QWindow {
public:
    // `validation` (tests only) turns the validation layer on with the test's messenger.
    explicit CChildView(Ui& ui, const ValidationHook* validation = nullptr);
    ~CChildView() override;
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;

    // The window-free start-up begun before the view was made (the viewer begins it at launch);
    // the first paint takes it. Without one, the first paint begins and takes its own.
    void use_startup_worker(std::unique_ptr<StartupWorker> worker);

    // Frame-level operations.
    void ReSize(bool full);
    void ReDraw();
    // After a camera change: the camera into every image's uniform buffers (waits for the frames
    // in flight first). The name is the trace's ("updata" for update, MVP the camera matrices).
    void ReDraw_updata_mvp();

    // The two rebuilds after a command: re-record every image's command buffer and redraw (what
    // is drawn changed), or rebuild every buffer and command buffer and redraw (geometry changed).
    void rebuild_command_buffers();
    void rebuild_scene();
    // After the triad or the origin axes are switched: their two label buffers made again for
    // the camera now (or left empty while hidden), then as rebuild_command_buffers.
    void rebuild_labels();
    // Clear, and Open into an empty store: the store emptied, every size-dependent object and
    // vertex buffer torn down, the scene matrices back to identity. refit() follows.
    void clear_scene();
    // After a load or a Clear: the camera fitted to the models, everything rebuilt, then drawn.
    void refit();
    // A view command: the models turned by `rotation` (its linear part), then re-fitted.
    void look_from(const glm::mat4& rotation);
    // While a file is read, paints only draw the frame already built (the progress dialog lets
    // paint events through); a size change waits for the refit that follows the load.
    void set_loading(bool on) { loading = on; }
    bool is_loading() const { return loading; }

    // Saves the next presented frame as a PNG file, then calls `done` (after the present).
    using CaptureDone = std::function<void(bool ok, const std::string& error)>;
    void capture_next_frame(std::string png_path, CaptureDone done);
    // The viewer is ending (after its screenshot): no paint rebuilds or draws again.
    void end_frames() { frames_ended = true; }

    // The scene, set up by the shell before the first frame and changed by the commands. A
    // reduced copy being made from the store is given up first: the caller may change it.
    ModelStore& model_store() {
        stop_reduced_copy();
        return store;
    }
    ViewSettings& view_settings() { return settings; }
    // What the analyses worked out for the store (the thickness map, the projected outline).
    Analyses& mould_analyses() { return analyses; }
    const Analyses& mould_analyses() const { return analyses; }
    // The scene to read, leaving a reduced copy being made alone.
    const ModelStore& loaded_store() const { return store; }
    // What the analyses worked out for the scene's files (the reduced copy's worker reads them
    // too, so it is given up first, as for model_store()).
    Analyses& model_analyses() {
        stop_reduced_copy();
        return analyses;
    }
    const Analyses& loaded_analyses() const { return analyses; }

    // What the analyses worked out for the store (the shell sets the health check's results;
    // rebuild_scene() draws them).
    Analyses& view_analyses() { return analyses; }
    // The view turned towards the eye side `side` and fitted onto the box lo .. hi
    // (interact/camera_focus.h), then drawn.
    void focus_on(glm::vec3 side, glm::vec3 lo, glm::vec3 hi);

    // Read-only access for the frame and the tests.
    const Context& context() const { return ctx; }
    const Targets& render_targets() const { return targets; }
    const ViewSize& view_size() const { return size; }
    const VertexBuffers& vertex_buffers() const { return renderer.buffers; }
    const Camera& view_camera() const { return camera; }
    bool is_initialised() const { return initialised; }
    // How many files added since the last finished build the view has refused because the
    // device cannot hold them, counted over its life (a command compares it before and after).
    int new_files_refused() const { return new_files_refused_; }
    bool is_prepared() const { return prepared; }
    int frames_presented() const { return presented; }

    // Mouse navigation and picking: the drag state, the tooltip text now shown (empty when
    // hidden), the axis depth directions and the outline colour of the picked facet.
    const Navigation& navigation() const { return nav; }
    const std::string& tooltip_text() const { return tooltip; }
    const std::array<float, 3>& axis_depth_directions() const { return renderer.extras.axis_depth_dir; }
    const std::array<float, 3>& pick_highlight_colour() const { return renderer.extras.pick_highlight_colour; }
    // Called after a section drag moved the plane (the ribbon's position box follows it).
    void set_section_moved_handler(std::function<void()> handler) { section_moved = std::move(handler); }
    // Files dragged over the view: the handler answers a drag's enter and moves (accepting or
    // ignoring the event) and takes its drop (`dropped` true). Unset: the view takes no drop.
    using DropHandler = std::function<void(QDropEvent* event, bool dropped)>;
    void set_drop_handler(DropHandler handler) { drop_handler = std::move(handler); }

    // Drags on large scenes: when they draw the reduced copy (tests and benchmarks change it);
    // whether a drag step would draw it now, whether the frames now recorded draw it, and
    // whether a merged step waits for the frame before it.
    void set_drag_copy_policy(const DragCopyPolicy& policy) { drag.policy = policy; }
    bool drags_draw_reduced_copy() const;
    bool drawing_reduced_copy() const { return drag.recorded_copy; }
    bool drag_step_pending() const { return drag.step_pending; }
    // The reduced copy's facets (0 while there is none) and the full frame's measured time in
    // milliseconds (0 while unknown).
    // Clicks on scenes of at least `facets` facets take the ray pick once its hierarchy is
    // built (tests lower the limit); whether it is built for the scene now.
    void set_ray_pick_facets(std::int64_t facets) { ray_picks.set_min_facets(facets); }
    bool ray_pick_ready() const { return ray_picks.picker(store) != nullptr; }
    std::int64_t reduced_copy_facets() const { return drag.copy_ready ? drag.copy_store.total_facets : 0; }
    double full_frame_time_ms() const { return drag.full_frame_ms.value_or(0.0); }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void on_paint();
    void start_up();
    Fatal take_startup();
    void finish_startup_worker();
    DeviceObjects device_objects() { return renderer.device_objects(targets); }
    void prepare();
    void prepare_for_window_resize();
    bool build_size_dependent();
    void record_command_buffers();
    // A build that ended with a file to refuse: the file noted, and true.
    bool note_refusal(const BuildResult& built);
    // The health check's two overlay buffers while it is on (app/child_view_health.cpp).
    void upload_health_overlay();
    // The tooltip line of facet `facet` of `file` while the health check's results are in
    // ("面 12: 開いた辺、裏返し"); empty otherwise.
    std::string health_tooltip(std::int32_t file, std::int32_t facet) const;
    // Every image's frame of the full scene, or of the reduced copy during a drag.
    void record_every_image(bool reduced_copy = false);
    // What a recording binds: the pipelines, layouts and vertex buffers, and the given pass,
    // framebuffer and descriptor set.
    RecordingHandles recording_handles(VkRenderPass render_pass, VkFramebuffer framebuffer,
                                       VkDescriptorSet descriptor_set) const;
    void wait_for_frames_in_flight();
    void let_go_of_store_pages();
    // The pipelines made at start-up are all there (the worker has finished).
    void wait_for_pipelines();
    void take_pipelines_for(const PipelineSet& ids);
    void ReSize_cleanup();
    void ReSize_cleanup_for_window_resize();
    void cleanup();
    // The teardowns' common part: `prepared` false and the device idle; true when there is one.
    bool begin_teardown();
    // The teardowns' common tail: framebuffers, descriptor pool, depth and select images, the
    // select command buffer, the swapchain with its images.
    void destroy_size_dependent();
    void recreate_surface();
    VkResult acquire();
    PipelineInputs pipeline_inputs();
    NativeWindow native_window();
    // An upload outside a build (a label or bounding buffer after a command) that failed: the
    // fatal stop.
    void check_upload(UploadResult result);
    // The noted file refused with its message and removed from the store, then the teardown, the
    // camera fitted to the files left and prepare() again.
    void refuse_file_and_prepare_again();
    // The fatal-stop rule: message box, `cleanup` (unless the failure says not to), exit code 1.
    void stop_if_failed(const Fatal& failure);

    // Mouse navigation: the GPU side of each gesture, after the camera or section moved.
    ClientSize client() const { return {size.view_width, size.view_height}; }
    glm::ivec2 client_pixel(const QPointF& position) const;
    void rebuild_label_buffer(VertexSlot slot);
    void redraw_tail(bool coordinate_labels);
    void after_move(MoveAction action);
    void recentre_at(glm::ivec2 point);
    // Picking: one identification render and the read-back of the pixel under `point`.
    std::optional<PixelRgb> select_render(SelectRender render, glm::ivec2 point);
    void file_pick(glm::ivec2 point);
    // The ray pick's answer on a huge scene once its hierarchy is built (app/child_view_ray_pick.cpp):
    // nullopt when the identification renders must answer, else the hit or none (-1).
    std::optional<RayPickHit> ray_pick_at(glm::ivec2 point);
    void facet_pick(glm::ivec2 point);
    void show_tooltip(const std::string& text);
    void hide_tooltip();

    // Merged drag steps and the reduced copy (app/child_view_drag.cpp).
    void set_up_drag_frames();
    void queue_step(bool labels, bool section);
    bool step_frame_drawing() const;
    void draw_step();
    void end_drag_frame();
    void poll_frames();
    void watch_frame_time();
    void note_frame_submitted(int slot);
    void move_section(bool on_copy);
    void start_reduced_copy();
    void stop_reduced_copy();
    void take_reduced_copy();
    void reset_reduced_copy();
    const ModelStore& copy_scene();

    Ui& ui;
    const ValidationHook* validation;
    bool initialised = false;
    bool prepared = false;
    bool full_rebuild_pending = false;  // a full prepare was skipped for a zero-sized area
    bool loading = false;               // a file is being read: no rebuild, only redraws
    int presented = 0;
    bool frames_ended = false;  // end_frames(): nothing more is drawn

    // The scene.
    ModelStore store;       // every loaded file
    Analyses analyses;      // what the analyses worked out for them
    RayPickBuilder ray_picks;  // picks on huge scenes: built beside the reduced copy, stopped with it
    ViewSettings settings;  // what the frame shows

    // Renderer state, in creation order.
    std::unique_ptr<StartupWorker> startup_worker;  // instance, device, pipelines until the first expose
    Context ctx;                  // instance, device, surface, queue, sync objects, command pool
    Targets targets;              // swapchain records, depth and select images, passes, framebuffers
    ViewSize size;                // client size now and at the previous paint
    SceneRenderer renderer;       // shaders, descriptors, fonts, vertex buffers, pipelines, recording
    std::jthread pipeline_worker;  // hands the pipelines on from the start-up worker while the scene is uploaded
    Camera camera;                // scene and triad cameras

    // Mouse navigation and picking.
    Navigation nav;                       // drag state, section drag factors, wheel clock
    std::string tooltip;                  // the text of the tooltip now shown, empty when hidden
    std::function<void()> section_moved;  // set by the shell
    DragFrames drag{ui};                  // merged steps, the reduced copy, the frame time
    DropHandler drop_handler;             // set by the shell

    // The file a facet upload could not hold, and why; set between the failed upload and its refusal.
    struct RefusedUpload {
        std::int32_t file = -1;
        UploadResult result = UploadResult::ok;
    };
    RefusedUpload refused_upload;
    std::int32_t files_drawn = 0;  // the store's files at the last finished prepare: later ones are new
    int new_files_refused_ = 0;    // see new_files_refused()

    // A screenshot armed for the next presented frame.
    std::string capture_path;
    CaptureDone capture_done;

    // ---- 計測: measuring clicks and the dimension lines (app/view_measure.cpp) ----
public:
    const Measurements& measurements() const { return analyses.measurements; }
    // Everything measured is forgotten and the lines leave the view.
    void clear_measurements();
    // Measurements made elsewhere (the command line's): shown in place of the view's own (before
    // the first frame too: the lines are made with the scene).
    void set_measurements(Measurements measurements);
    // Called after a measurement or a picked point was added or everything was cleared.
    void set_measurements_changed_handler(std::function<void()> handler) { measurements_changed = std::move(handler); }

private:
    // A click while a measure mode is on: the point on the facet under `point` (snapped to a
    // corner or an edge midpoint when `snap`), added to the measurement; with `rim` in the
    // diameter mode, the rim's edge loop beside the facet at once.
    void measure_pick(glm::ivec2 point, bool snap, bool rim);
    // The two measure slots made for the camera now (left empty while nothing is measured),
    // and made again after a change; the latter needs no frame in flight.
    void upload_measure_buffers();
    void rebuild_measure_buffers();
    void measurements_redraw();
    std::function<void()> measurements_changed;
};

}  // namespace kelto
