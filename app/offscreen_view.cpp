#include "app/offscreen_view.h"

#include "app/command_line_scene.h"
#include "app/health_command.h"
#include "app/load_path.h"
#include "app/programs.h"
#include "interact/camera.h"
#include "model/model_store.h"
#include "platform/console_ui.h"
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
#include "scene/health_overlay.h"
#include "scene/pipeline_catalogue.h"
#include "scene/recording.h"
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
};

// The renderer objects of one offscreen frame, declared in creation order as the view declares
// them; the destructor is the view's final teardown.
class OffscreenFrame {
public:
    OffscreenFrame(const ModelStore& store, const ViewSettings& settings, const HealthResults& health)
        : store(store), settings(settings), health(health) {}
    ~OffscreenFrame() { cleanup(); }
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    // The frame drawn and saved. A stop of start-up or upload comes back as a Fatal; a picture
    // that cannot be saved as false with `error`. When the device cannot hold a file's facets
    // nothing is drawn or saved and refused() names the file, as the view refuses it.
    Fatal draw(const Picture& picture, bool& saved, std::string& error);

    struct Refusal {
        std::int32_t file = -1;
        UploadResult result = UploadResult::ok;
    };
    const Refusal& refused() const { return refused_; }

private:
    Fatal start_up();
    Fatal prepare(const Picture& picture);
    // An overlay's upload: with files, a failure notes the file the view would refuse (the
    // frame then ends without drawing); without, it is the fatal stop.
    Fatal upload(UploadResult result) {
        if (result == UploadResult::ok || store.file_count == 0) return upload_failure(result);
        if (refused_.file < 0) refused_ = {file_to_refuse_for_overlays(store, 0), result};
        return {};
    }
    bool upload_facets(UploadResult (*builder)(const Context&, VertexBuffers&, const ModelStore&, std::uint32_t*));
    void record();
    void cleanup();

    const ModelStore& store;
    const ViewSettings& settings;
    const HealthResults& health;  // the health check's reports while it is on
    Context ctx;
    Targets targets;
    ViewSize size;
    ShaderSet shaders;
    Descriptors descriptors;
    Fonts fonts;
    VertexBuffers buffers;
    PipelineCatalogue pipelines;
    Camera camera;
    FrameExtras extras{.gradationbar_width = GRADATIONBAR_WIDTH, .gradationbar_height = GRADATIONBAR_HEIGHT};
    Refusal refused_;
};

// A facet slot's upload; when one of its chunks cannot be made, the file the view would refuse
// is noted and false returned.
bool OffscreenFrame::upload_facets(UploadResult (*builder)(const Context&, VertexBuffers&, const ModelStore&,
                                                           std::uint32_t*)) {
    std::uint32_t chunk = 0;
    const UploadResult result = builder(ctx, buffers, store, &chunk);
    if (result == UploadResult::ok) return true;
    refused_ = {file_to_refuse(buffers, store, chunk, 0), result};
    return false;
}

Fatal OffscreenFrame::start_up() {
    if (Fatal f = vk_init_offscreen(ctx, nullptr)) return f;
    if (Fatal f = create_command_pool(ctx)) return f;
    prepare_shader_modules(ctx.device, shaders);
    prepare_descriptor_layout(ctx.device, descriptors);
    prepare_pipeline_layout_stl(ctx.device, descriptors);
    prepare_pipeline_layout_stl_section(ctx.device, descriptors);
    if (Fatal f = prepare_render_pass_offscreen(ctx, targets)) return f;
    if (Fatal f = prepare_render_pass_select_mode(ctx, targets)) return f;
    PipelineInputs in;
    in.device = ctx.device;
    in.shaders = &shaders;
    in.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    in.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    in.render_pass = targets.render_pass;
    in.render_pass_select = targets.render_pass_select;
    in.backface_mode = settings.backface_mode;
    prepare_pipelines(in, pipelines);
    vk_init_fix_resources(ctx, fonts);
    buffers.limits = query_allocation_limits(ctx);
    buffers.path = choose_upload_path(ctx.memory_properties);
    // The facet buffer reads the store in place: the frame ends before the store is cut.
    buffers.import_alignment = ctx.host_import_alignment;
    return {};
}

// The view's full rebuild at the picture's size: camera fit, image, depth, uniform buffers, then
// every vertex buffer the frame draws from, in the view's order.
Fatal OffscreenFrame::prepare(const Picture& picture) {
    size = picture.size;
    if (picture.rotation) camera.rotation = *picture.rotation;
    if (camera_resize(camera, camera_bounds(store), size.view_width, size.view_height, true))
        update_uniform_blocks(camera, descriptors.uniform_data, descriptors.uniform_data_coordinate);
    if (Fatal f = prepare_offscreen_image(ctx, targets, size)) return f;
    if (Fatal f = prepare_depth(ctx, targets, size)) return f;
    prepare_uniform_buffer(ctx, descriptors.uniform_data, targets.swapchain_images);
    prepare_uniform_buffer_coordinate(ctx, descriptors.uniform_data_coordinate, targets.swapchain_images);

    const bool loaded = store.file_count > 0;
    if (loaded && !upload_facets(prepare_vertex_buffer_stl)) return {};
    if (Fatal f = upload(prepare_vertex_buffer_coordinate(ctx, buffers, camera))) return f;
    if (Fatal f = upload(prepare_vertex_buffer_origin(ctx, buffers, camera))) return f;
    const std::int32_t w = size.view_width, h = size.view_height;
    if (Fatal f = upload(prepare_vertex_buffer_text_coordinate(ctx, buffers, camera, fonts.glyphs_a, w, h))) return f;
    if (Fatal f = upload(prepare_vertex_buffer_text_origin(ctx, buffers, camera, fonts.glyphs_a, w, h))) return f;
    if (picture.product_text)
        if (Fatal f = upload(prepare_vertex_buffer_logo(ctx, buffers, fonts.glyphs_b, w, h, extras.logo_glyph_count)))
            return f;
    if (Fatal f = upload(prepare_vertex_buffer_bounding(ctx, buffers, store))) return f;
    if (refused_.file < 0 && loaded && settings.draft_axis != DRAFT_NONE) {
        if (!upload_facets(prepare_vertex_buffer_stl_draft) || !upload_facets(prepare_vertex_buffer_stl_draft_inv))
            return {};
    }
    const std::vector<float> bar =
        gradationbar_vertices(extras.gradationbar_width, extras.gradationbar_height, settings.draft_release);
    extras.gradationbar_vertex_count =
        picture.gradation_bar ? static_cast<std::int32_t>(bar.size() / GRADATIONBAR_FLOATS_PER_VERTEX) : 0;
    if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::draft_gradationbar, bar))) return f;
    const GradationText labels = gradationbar_text_vertices(fonts.glyphs_a, extras.gradationbar_width,
                                                            extras.gradationbar_height, settings.draft_release);
    extras.gradationbar_glyph_count = picture.gradation_bar ? labels.glyph_count : 0;
    if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::draft_gradationbar_text, labels.vertices)))
        return f;
    if (loaded && settings.section_axis != SECTION_NONE && store.section_total > 0) {
        if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::section, section_vertices(store)))) return f;
        if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::section__picsurface,
                                                section_picsurface_vertices(store))))
            return f;
        if (!store.section_cap.empty())
            if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::section_cap, store.section_cap))) return f;
    }
    // The health check's problems.
    if (loaded && settings.health_check) {
        const HealthOverlayGeometry g = health_overlay_geometry(store, health);
        if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::health_lines, g.lines))) return f;
        if (Fatal f = upload(upload_vertex_slot(ctx, buffers, VertexSlot::health_facets, g.facets))) return f;
        extras.health_line_vertex_count = static_cast<std::uint32_t>(g.lines.size() / HEALTH_FLOATS_PER_VERTEX);
        extras.health_facet_vertex_count = static_cast<std::uint32_t>(g.facets.size() / HEALTH_FLOATS_PER_VERTEX);
    }
    if (refused_.file >= 0) return {};  // an overlay did not fit beside the facets
    if (Fatal f = allocate_command_buffers(ctx, targets)) return f;
    prepare_descriptor_pool(ctx.device, targets.swapchain_image_count, descriptors);
    prepare_descriptor_set(ctx.device, descriptors, fonts.texture_a, fonts.texture_b, targets.swapchain_images);
    return prepare_framebuffers(ctx, targets, size);
}

// The image's frame, planned and encoded as the view records each swapchain image's.
void OffscreenFrame::record() {
    extras.view_width = static_cast<std::uint32_t>(size.view_width);
    extras.view_height = static_cast<std::uint32_t>(size.view_height);
    extras.triad_size = camera.triad_size;
    extras.facets_per_chunk = buffers.chunk_facets();
    const FramePlan plan = plan_frame(settings, store, extras);
    RecordingHandles handles{.pipelines = std::span<const VkPipeline, PIPELINE_COUNT>(pipelines.pipeline)};
    handles.render_pass = targets.render_pass;
    handles.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    handles.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    handles.buffers = recording_buffers(buffers);
    handles.later_chunks = recording_later_chunks(buffers);
    handles.labels = debug_labels(ctx);
    const SwapchainImageRecord& image = targets.swapchain_images[0];
    handles.framebuffer = image.framebuffer;
    handles.descriptor_set = image.descriptor_set;
    draw_build_cmd(image.command_buffer, plan, handles);
}

Fatal OffscreenFrame::draw(const Picture& picture, bool& saved, std::string& error) {
    saved = false;
    if (Fatal f = start_up()) return f;
    if (Fatal f = prepare(picture)) return f;
    if (refused_.file >= 0) return {};
    record();
    saved = save_offscreen_frame(ctx, targets, targets.swapchain_images[0].command_buffer, picture.png_path, error);
    return {};
}

void OffscreenFrame::cleanup() {
    if (ctx.device) {
        vkDeviceWaitIdle(ctx.device);
        destroy_sync_objects(ctx);
        destroy_vertex_buffers(ctx.device, buffers);
        destroy_staging_ring(ctx.device, ctx.command_pool, buffers);
        destroy_framebuffers(ctx, targets);
        destroy_descriptor_pool(ctx.device, descriptors);
        destroy_depth(ctx, targets);
        free_select_command_buffer(ctx, targets);
        destroy_swapchain_images(ctx, targets);
        destroy_offscreen_image(ctx, targets);
        destroy_render_passes(ctx, targets);
        destroy_shader_modules(ctx.device, shaders);
        destroy_pipelines(ctx.device, pipelines);
        destroy_descriptor_layouts(ctx.device, descriptors);
        destroy_fonts(ctx.device, fonts);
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
    ViewSettings settings;
    HealthResults health;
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
        refresh_analysis(*store, settings);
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
        apply_command_line_settings(options, *store, settings);
        if (settings.health_check) health.reports = store_health(*store);
        const bool sized = options.width > 0 && options.height > 0;
        picture.size.view_width = sized ? options.width : DEFAULT_VIEW_WIDTH;
        picture.size.view_height = sized ? options.height : DEFAULT_VIEW_HEIGHT;
        if (options.view) picture.rotation = view_from(standard_view_side(*options.view));
        picture.png_path = options.screenshot;
    }

    bool saved = false;
    std::string error;
    // A file the device cannot hold is refused as the view refuses it (its box, the store as
    // before that file) and the picture drawn again without it.
    for (;;) {
        OffscreenFrame::Refusal refused;
        {
            OffscreenFrame frame(*store, settings, health);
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
        store->remove_file(refused.file);
        refresh_analysis(*store, settings);
        if (settings.health_check) health.reports = store_health(*store);
        if (options.thumbnail_size > 0) {
            std::fprintf(stderr, "kelto: no thumbnail of %s: the file was not loaded\n", options.thumbnail_in.c_str());
            return 1;
        }
    }
    if (saved) return all_loaded ? 0 : 1;
    std::fprintf(stderr, "kelto: %s\n", error.c_str());
    return 1;
}

}  // namespace kelto
