#include "app/offscreen_view.h"

#include "app/command_line_scene.h"
#include "app/driver_start_guard.h"
#include "app/command_table.h"
#include "app/health_command.h"
#include "app/load_path.h"
#include "app/mould_overlays.h"
#include "app/programs.h"
#include "interact/camera.h"
#include "model/model_store.h"
#include "model/stl_reader.h"
#include "platform/console_ui.h"
#include "platform/translation.h"
#include "render/context.h"
#include "render/descriptors.h"
#include "render/fatal.h"
#include "render/fonts_vk.h"
#include "render/screenshot.h"
#include "render/shader_set.h"
#include "render/startup.h"
#include "render/targets.h"
#include "scene/frame_plan.h"
#include "scene/gradation_bar.h"
#include "scene/measure.h"
#include "scene/health_overlay.h"
#include "scene/pipeline_catalogue.h"
#include "scene/recording.h"
#include "scene/renderer.h"
#include "scene/section.h"
#include "scene/vertex_buffers.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelto {
namespace {

// What one picture shows and where it goes.
struct Picture {
    ViewSize size;
    std::optional<glm::mat4> rotation;  // --view: the side the picture looks from
    bool product_text = true;           // false for thumbnails
    bool gradation_bar = true;          // false for thumbnails: the colours without their scale
    std::string png_path;
    Measurements measurements;          // --measure: their dimension lines and texts
};

// One offscreen frame: the scene renderer drawing into the offscreen colour image; the
// destructor is the view's final teardown.
class OffscreenFrame {
public:
    OffscreenFrame(const ModelStore& store, Analyses& analyses, const ViewSettings& settings)
        : store(store), analyses(analyses), settings(settings) {}
    ~OffscreenFrame() { cleanup(); }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // The frame drawn and saved. A stop of start-up or upload comes back as a Fatal; a picture
    // that cannot be saved as false with `error`. When the device cannot hold a file nothing is
    // drawn or saved and refused() names the file, as the view refuses it.
    Fatal draw(const Picture& picture, bool& saved, std::string& error);

    struct Refusal {
        std::int32_t file = -1;
        UploadResult result = UploadResult::ok;
    };
    const Refusal& refused() const { return refused_; }

private:
    Fatal start_up();
    Fatal prepare(const Picture& picture);
    void cleanup();

    const ModelStore& store;
    Analyses& analyses;  // the picture's measurements are set into it
    const ViewSettings& settings;
    Context ctx;
    Targets targets;
    ViewSize size;
    SceneRenderer renderer;
    Camera camera;
    Refusal refused_;
};

Fatal OffscreenFrame::start_up() {
    if (Fatal f = vk_init_offscreen(ctx, nullptr)) return f;
    if (Fatal f = create_command_pool(ctx)) return f;
    prepare_shader_modules(ctx.device, renderer.shaders);
    prepare_descriptor_layout(ctx.device, renderer.descriptors);
    prepare_pipeline_layout_stl(ctx.device, renderer.descriptors);
    prepare_pipeline_layout_stl_section(ctx.device, renderer.descriptors);
    if (Fatal f = prepare_render_pass_offscreen(ctx, targets)) return f;
    if (Fatal f = prepare_render_pass_select_mode(ctx, targets)) return f;
    prepare_pipelines(pipeline_inputs_of(ctx.device, renderer.device_objects(targets), settings.backface_mode),
                      pipelines_for_settings(settings), renderer.pipelines);  // one frame: only what it can bind
    // The facet buffer reads the store in place: the frame ends before the store is cut.
    return renderer.start(ctx, true);
}

// The view's full rebuild at the picture's size: camera fit, image, depth, then the scene.
Fatal OffscreenFrame::prepare(const Picture& picture) {
    size = picture.size;
    if (picture.rotation) camera.rotation = *picture.rotation;
    if (camera_resize(camera, camera_bounds(store), size.view_width, size.view_height, true))
        update_uniform_blocks(camera, renderer.descriptors.uniform_data, renderer.descriptors.uniform_data_coordinate);
    if (Fatal f = prepare_offscreen_image(ctx, targets, size)) return f;
    if (Fatal f = prepare_depth(ctx, targets, size)) return f;
    analyses.measurements = picture.measurements;
    const BuildOptions options{.product_text = picture.product_text, .gradation_bar = picture.gradation_bar};
    BuildResult built =
        renderer.build(ctx, targets.swapchain_images, store, analyses, settings, camera, size, options);
    if (built.outcome == BuildResult::Outcome::fatal) return std::move(built.fatal);
    if (built.outcome == BuildResult::Outcome::refuse) {
        refused_ = {built.file, built.reason};
        return {};
    }
    if (Fatal f = allocate_command_buffers(ctx, targets)) return f;
    renderer.bind_images(ctx.device, targets.swapchain_images);
    return prepare_framebuffers(ctx, targets, size);
}

Fatal OffscreenFrame::draw(const Picture& picture, bool& saved, std::string& error) {
    saved = false;
    {
        // A driver that runs out of memory while it starts or compiles the pipelines says so.
        const DriverStartGuard guard(OUT_OF_MEMORY_MESSAGE);
        if (Fatal f = start_up()) return f;
    }
    if (Fatal f = prepare(picture)) return f;
    if (refused_.file >= 0) return {};
    // The image's frame, planned and encoded as the view records each swapchain image's.
    const FramePlan plan = renderer.plan(settings, store, analyses, camera, size);
    // Overlays the settings alone do not foretell (measurements, health problems, the projected
    // outline) may bind pipelines start-up did not make: those are made now.
    PipelineSet missing = plan_pipelines(plan);
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i)
        if (renderer.pipelines.pipeline[i] != VK_NULL_HANDLE) missing.reset(i);
    if (missing.any())
        prepare_pipelines(pipeline_inputs_of(ctx.device, renderer.device_objects(targets), settings.backface_mode),
                          missing, renderer.pipelines);
    renderer.record(targets.swapchain_images, plan, renderer.handles(ctx, targets.render_pass));
    saved = save_offscreen_frame(ctx, targets, targets.swapchain_images[0].command_buffer, picture.png_path, error);
    return {};
}

void OffscreenFrame::cleanup() {
    if (ctx.device) {
        vkDeviceWaitIdle(ctx.device);
        destroy_sync_objects(ctx);
        renderer.destroy(ctx.device, ctx.command_pool);
        destroy_size_dependent_targets(ctx, targets);
        destroy_render_passes(ctx, targets);
    }
    destroy_command_pool(ctx);
    destroy_device(ctx);
    destroy_debug_messenger(ctx);
    destroy_instance(ctx);
}

// A thumbnail: shaded, no triad, no origin axes, no bounding boxes, no section; the draft colours
// (and the release check's) when the command line asks for them, without the scale.
ViewSettings thumbnail_settings(const Options& options) {
    ViewSettings s;
    s.draft_axis = options.settings.draft_axis;
    s.draft_inverse = options.settings.draft_inverse;
    s.draft_release = options.settings.draft_release;
    s.display_mode = DISPLAY_SHADING;
    s.show_coordinate = false;
    s.show_origin = false;
    s.bounding_mode = BOUNDING_NONE;
    return s;
}

}  // namespace

int run_offscreen(const Options& options) {
    // Message boxes go to stderr; the status pane's lines have nowhere to go.
    ConsoleUi ui(nullptr, stderr);
    const auto store = std::make_unique<ModelStore>(ui);
    const auto analyses = std::make_unique<Analyses>();
    ViewSettings settings;
    Picture picture;
    bool all_loaded = true;
    if (options.thumbnail_size > 0) {
        if (add_command_line_files(*store, {options.thumbnail_in}) == 0) {
            std::fprintf(stderr, "kelto: no thumbnail of %s: the file was not loaded\n", options.thumbnail_in.c_str());
            return 1;
        }
        if (!has_drawable_facet(*store)) {
            std::fprintf(stderr, "kelto: no thumbnail of %s: it has no facet with finite vertices to draw\n",
                         options.thumbnail_in.c_str());
            return 1;
        }
        settings = thumbnail_settings(options);
        refresh_analysis(*store, *analyses, settings);
        picture.size.view_width = picture.size.view_height = options.thumbnail_size;
        picture.product_text = false;
        picture.gradation_bar = false;
        // A file manager's preview shows the part's shape best from the isometric side.
        picture.rotation = view_from(standard_view_side(StandardView::iso));
        picture.png_path = options.thumbnail_out;
    } else {
        // A named file that could not be read fails the run (its message on stderr); the
        // picture of the others is saved all the same.
        all_loaded = add_command_line_files(*store, options.files) == static_cast<int>(options.files.size());
        apply_command_line_settings(options, *store, *analyses, settings);
        apply_mould_options(options, settings);
        refresh_mould_overlays(ui, *store, settings, *analyses);
        // The projected outline is seen down the pull unless a side is asked for.
        if (settings.projected_outline && !options.view)
            picture.rotation = view_command_rotation(ID_VIEW_PULL, settings);
        if (settings.health_check) analyses->health.reports = store_health(*store);
        const bool sized = options.width > 0 && options.height > 0;
        picture.size.view_width = sized ? options.width : DEFAULT_VIEW_WIDTH;
        picture.size.view_height = sized ? options.height : DEFAULT_VIEW_HEIGHT;
        if (options.view) picture.rotation = view_from(standard_view_side(*options.view));
        picture.png_path = options.screenshot;
        std::vector<std::string> refused;
        picture.measurements = measurements_from_requests(options.measures, *store, refused);
        for (const std::string& message : refused) ui.message_box(message);
    }

    bool saved = false;
    std::string error;
    // A file the device cannot hold is refused as the view refuses it (its box, the store as
    // before that file) and the picture drawn again without it.
    for (;;) {
        OffscreenFrame::Refusal refused;
        {
            OffscreenFrame frame(*store, *analyses, settings);
            if (const Fatal failed = frame.draw(picture, saved, error)) {
                ui.message_box(failed.message);
                return 1;
            }
            refused = frame.refused();
            // The picture is complete, checked and closed: nothing else is left to do.
            if (saved && refused.file < 0 && !teardown_checked()) end_process_now(all_loaded ? 0 : 1);
        }
        if (refused.file < 0) break;
        ui.message_box(upload_refusal_message(refused.result, store->file_paths[static_cast<std::size_t>(refused.file)]));
        remove_file(*store, *analyses, refused.file);
        refresh_analysis(*store, *analyses, settings);
        analyses->thickness = {};
        analyses->projected = {};
        refresh_mould_overlays(ui, *store, settings, *analyses);
        if (settings.health_check) analyses->health.reports = store_health(*store);
        if (options.thumbnail_size > 0) {
            std::fprintf(stderr, "kelto: no thumbnail of %s: the file was not loaded\n", options.thumbnail_in.c_str());
            return 1;
        }
    }
    if (saved) return all_loaded ? 0 : 1;
    std::fprintf(stderr, "kelto: %s\n", shown_text(error).c_str());
    return 1;
}

}  // namespace kelto
