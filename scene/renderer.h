// SceneRenderer: everything that draws the scene, whatever the frame goes to — the window's
// swapchain images or the offscreen picture's one image. It owns the shader modules, the
// descriptors (layouts, pool, host uniform blocks), the two font textures, the vertex buffers,
// the pipeline catalogue and what the recording reads besides the settings and the store; it
// builds the scene's GPU side from the store, records frames and tears everything down. The
// owners of the targets (app/child_view*: swapchain, presenting, Qt events; app/offscreen_view:
// its colour image and the PNG) only make the images, call these steps and submit.
//
// A build makes the per-image uniform buffers first, then every vertex buffer a frame draws
// from, in one fixed order (facets, triad, origin axes, their labels, product text, bounding
// boxes, draft colours, gradation bar, section). What the device cannot hold is never a stop
// while files are loaded: the build says which file to refuse (the facets' chunk layout names
// it when the facets did not fit, file_to_refuse_for_overlays otherwise) and the owner removes it
// and builds again. Without files it is the fatal GPU-memory stop. UI thread only; every
// submission using these objects has finished before a build, a recording or the teardown.
#pragma once

#include "interact/camera.h"
#include "model/model_store.h"
#include "model/view_settings.h"
#include "render/context.h"
#include "render/descriptors.h"
#include "render/fatal.h"
#include "render/fonts_vk.h"
#include "render/shader_set.h"
#include "render/targets.h"
#include "scene/analyses.h"
#include "scene/frame_plan.h"
#include "scene/gradation_bar.h"
#include "scene/pipeline_catalogue.h"
#include "scene/recording.h"
#include "scene/startup_worker.h"
#include "scene/vertex_buffers.h"

#include <cstdint>
#include <span>

namespace kelto {

// What a build ended with: the scene is ready to record; a file must be refused first (which,
// and why); or the program cannot go on (the message).
struct BuildResult {
    enum class Outcome : std::uint8_t { ok, refuse, fatal };
    Outcome outcome = Outcome::ok;
    std::int32_t file = -1;                    // refuse: the file to give up
    UploadResult reason = UploadResult::ok;    // refuse: why the device cannot hold it
    Fatal fatal;                               // fatal: the message

    bool ok() const { return outcome == Outcome::ok; }
    static BuildResult refuse(std::int32_t file, UploadResult reason) { return {Outcome::refuse, file, reason, {}}; }
    static BuildResult stop(Fatal failure) { return {Outcome::fatal, -1, UploadResult::ok, std::move(failure)}; }
};

// How a picture differs from the window's frame.
struct BuildOptions {
    bool product_text = true;   // false for thumbnails
    bool gradation_bar = true;  // false for thumbnails: the draft colours without their scale
    // The files numbered from here on were added since the scene was last built: the file to
    // refuse is chosen among them first.
    std::int32_t first_new_file = 0;
};

struct SceneRenderer {
    ShaderSet shaders;            // the shader modules
    Descriptors descriptors;      // set layout, pipeline layouts, pool, host uniform blocks
    Fonts fonts;                  // the two font textures
    VertexBuffers buffers;        // the vertex-buffer slots
    PipelineCatalogue pipelines;  // the pipelines of every recording
    // What the recordings read besides the settings and the store: view and triad size, the
    // gradation bar's size and counts, the glyph counts, axis depth directions, outline colour.
    FrameExtras extras{.gradationbar_width = GRADATIONBAR_WIDTH, .gradationbar_height = GRADATIONBAR_HEIGHT};

    // The objects the start-up steps make before the window (with the targets' passes).
    DeviceObjects device_objects(Targets& targets) { return {shaders, descriptors, targets, pipelines}; }

    // After the pipelines' inputs exist: the font textures and the upload path and limits. With
    // `read_store_in_place` the facet buffer imports the store's pages where the device can.
    [[nodiscard]] Fatal start(const Context& ctx, bool read_store_in_place);

    // The scene at `extent` for `images`: their uniform buffers, then every vertex buffer.
    // Expects no vertex buffer and no uniform buffer (a teardown came first).
    [[nodiscard]] BuildResult build(const Context& ctx, std::span<SwapchainImageRecord> images, const ModelStore& store,
                                    const Analyses& analyses, const ViewSettings& settings, const Camera& camera,
                                    const ViewSize& extent, const BuildOptions& options);
    // After a window resize: the uniform buffers and the size-dependent buffers (labels, product
    // text, dimension lines) for the new size; the rest of the scene stays.
    [[nodiscard]] BuildResult build_window_size(const Context& ctx, std::span<SwapchainImageRecord> images,
                                                const ModelStore& store, const Analyses& analyses, const Camera& camera,
                                                const ViewSize& extent, std::int32_t first_new_file);
    // One label buffer (text_coordinate or text_origin) for the camera now.
    UploadResult upload_label(const Context& ctx, VertexSlot slot, const Camera& camera, const ViewSize& extent);
    // The dimension lines and texts of what is measured, for the camera now (made again whole;
    // both slots stay empty while nothing is measured, so such frames are as without them).
    UploadResult upload_measurements(const Context& ctx, const Measurements& measurements, const Camera& camera,
                                     const ViewSize& extent);

    // The health check's lines and tinted facets while it is on (made again whole; both slots
    // stay empty while it is off, so such frames are as without them).
    UploadResult upload_health(const Context& ctx, const ModelStore& store, const Analyses& analyses,
                               const ViewSettings& settings);

    // The three section buffers, when a section is on and cuts anything; the first failure.
    UploadResult upload_section(const Context& ctx, const ModelStore& store, const Analyses& analyses,
                                const ViewSettings& settings);

    // The descriptor pool and each image's set (uniform buffers and both fonts).
    void bind_images(VkDevice device, std::span<SwapchainImageRecord> images);

    // What a frame of `store` draws at `extent`.
    FramePlan plan(const ViewSettings& settings, const ModelStore& store, const Analyses& analyses, const Camera& camera,
                   const ViewSize& extent);
    // The objects a recording into `render_pass` binds (framebuffer and set left to the caller).
    RecordingHandles handles(const Context& ctx, VkRenderPass render_pass) const;
    // Every image's command buffer recorded with `plan`.
    void record(std::span<SwapchainImageRecord> images, const FramePlan& plan, RecordingHandles handles) const;

    // The scene's vertex buffers (a full rebuild); the staging ring stays.
    void destroy_scene(VkDevice device);
    // Everything (the final teardown, before the command pool and the device).
    void destroy(VkDevice device, VkCommandPool pool);
};

}  // namespace kelto
