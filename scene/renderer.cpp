/*
 * Builds, records and tears down the GPU side of the scene from the model store, the analyses and
 * the view settings. start prepares the font textures and the upload choices. build then uploads
 * the uniforms, the facet slots, the overlays, the draft and thickness colours, the scale bar, the
 * section and the health geometry, and every result passes through one Uploads so that the first
 * failure becomes the BuildResult. plan fills the extras the frame plan reads. handles and record
 * then write one command buffer per swapchain image from the shared buffers, descriptors and
 * pipelines.
 */
#include "scene/renderer.h"

#include "scene/health_overlay.h"
#include "scene/measure_overlay.h"
#include "scene/mould_buffers.h"
#include "scene/scale_bar.h"
#include "scene/section.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelto {
namespace {

// Notes the first failed upload of a build; once one failed, the build refuses or stops.
class Uploads {
public:
    // first_new_file is kept only to tell the refuse helpers which files count as new when a
    // failure must pick one to refuse.
    Uploads(const ModelStore& store, std::int32_t first_new_file) : store_(store), first_new_(first_new_file) {}

    // An overlay's (or uniform buffer's) upload: a failure beside files refuses the file the
    // overlays choose; without files it is the stop.
    void overlay(UploadResult result) {
        // Ok results and any result after the first failure are ignored, so the earliest failure
        // is the one reported even though build keeps calling overlay after it.
        if (result == UploadResult::ok || failed()) return;
        // With files loaded, a failure refuses the file that file_to_refuse_for_overlays picks.
        // With no files there is nothing to refuse, so the build stops with the fatal that
        // upload_failure gives.
        if (store_.file_count > 0)
            result_ = BuildResult::refuse(file_to_refuse_for_overlays(store_, first_new_), result);
        else
            result_ = BuildResult::stop(upload_failure(result));
    }
    // A facet slot's upload: the chunk layout names the file.
    void facets(UploadResult result, const VertexBuffers& buffers, std::uint32_t chunk) {
        if (result == UploadResult::ok || failed()) return;
        // chunk is where the facet upload stopped, written by the prepare call through its
        // pointer; file_to_refuse maps it through the buffers' chunk layout to a file.
        result_ = BuildResult::refuse(file_to_refuse(buffers, store_, chunk, first_new_), result);
    }
    bool failed() const { return !result_.ok(); }
    BuildResult result() const { return result_; }

private:
    const ModelStore& store_;
    std::int32_t first_new_;
    BuildResult result_;
};

// A slot's upload with its trace pair.
UploadResult traced_upload(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, std::span<const float> data) {
    // The trace scope lives for the whole upload call, so the step is closed when the call
    // returns, whether it failed or not.
    const TraceScope trace(vertex_slot_step(slot));
    return upload_vertex_slot(ctx, buffers, slot, data);
}

void build_uniforms(const Context& ctx, Descriptors& descriptors, std::span<SwapchainImageRecord> images,
                    Uploads& uploads) {
    uploads.overlay(upload_result(prepare_uniform_buffer(ctx, descriptors.uniform_data, images)));
    // The coordinate uniforms are not prepared once the main uniform buffer has failed.
    if (uploads.failed()) return;
    uploads.overlay(upload_result(prepare_uniform_buffer_coordinate(ctx, descriptors.uniform_data_coordinate, images)));
}

}  // namespace

Fatal SceneRenderer::start(const Context& ctx, bool read_store_in_place) {
    // A font texture failure returns its fatal before any buffer setting is touched.
    if (Fatal f = upload_failure(upload_result(make_font_textures(ctx, fonts)))) return f;
    buffers.limits = query_allocation_limits(ctx);
    buffers.path = choose_upload_path(ctx.memory_properties);
    // This is 0 unless the store is read in place; then it is the context's host import alignment.
    buffers.import_alignment = read_store_in_place ? ctx.host_import_alignment : 0;
    return {};
}

UploadResult SceneRenderer::upload_label(const Context& ctx, VertexSlot slot, const Camera& camera,
                                         const ViewSize& extent) {
    // Any slot other than text_coordinate is prepared with the origin-label preparer.
    const auto prepare = slot == VertexSlot::text_coordinate ? prepare_vertex_buffer_text_coordinate
                                                             : prepare_vertex_buffer_text_origin;
    return prepare(ctx, buffers, camera, fonts.glyphs_a, extent.view_width, extent.view_height);
}

UploadResult SceneRenderer::upload_measurements(const Context& ctx, const Measurements& measurements,
                                                const Camera& camera, const ViewSize& extent) {
    // The old buffers are destroyed and the counts zeroed first. With no measurements, an empty
    // view or a failed upload, nothing from an earlier build is drawn.
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::measure]);
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::text_measure]);
    extras.measure_line_vertex_count = 0;
    extras.measure_label_vertex_count = 0;
    if (measurements.empty() || extent.empty()) return UploadResult::ok;
    const auto [lines, labels] =
        measure_overlay(measurements, camera, fonts.glyphs_a, extent.view_width, extent.view_height);
    if (!lines.empty()) {
        if (const UploadResult r = traced_upload(ctx, buffers, VertexSlot::measure, lines); r != UploadResult::ok)
            return r;
        // The count is set only after its upload succeeded, so a failure leaves it at 0.
        extras.measure_line_vertex_count = static_cast<std::uint32_t>(buffers[VertexSlot::measure].vertex_count);
    }
    if (!labels.empty()) {
        if (const UploadResult r = traced_upload(ctx, buffers, VertexSlot::text_measure, labels); r != UploadResult::ok)
            return r;
        extras.measure_label_vertex_count = static_cast<std::uint32_t>(buffers[VertexSlot::text_measure].vertex_count);
    }
    return UploadResult::ok;
}

UploadResult SceneRenderer::upload_health(const Context& ctx, const ModelStore& store, const Analyses& analyses,
                                          const ViewSettings& settings) {
    // The same reset as for measurements: the health slots are emptied and zeroed before anything
    // is drawn again, so turning the check off clears them.
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::health_lines]);
    destroy_vertex_buffer(ctx.device, buffers[VertexSlot::health_facets]);
    extras.health_line_vertex_count = 0;
    extras.health_facet_vertex_count = 0;
    if (store.file_count == 0 || !settings.health_check) return UploadResult::ok;
    const HealthOverlayGeometry g = health_overlay_geometry(store, analyses.health);
    // An empty array is not uploaded, and its slot stays destroyed. A failure returns at once, and
    // both counts stay 0 even if the first slot was uploaded.
    for (const auto& [slot, data] : {std::pair{VertexSlot::health_lines, &g.lines}, std::pair{VertexSlot::health_facets, &g.facets}})
        if (!data->empty())
            if (const UploadResult r = traced_upload(ctx, buffers, slot, *data); r != UploadResult::ok) return r;
    // The counts are the float counts divided by the floats per vertex; an empty array gives 0.
    extras.health_line_vertex_count = static_cast<std::uint32_t>(g.lines.size() / HEALTH_FLOATS_PER_VERTEX);
    extras.health_facet_vertex_count = static_cast<std::uint32_t>(g.facets.size() / HEALTH_FLOATS_PER_VERTEX);
    return UploadResult::ok;
}

BuildResult SceneRenderer::build(const Context& ctx, std::span<SwapchainImageRecord> images, const ModelStore& store,
                                 const Analyses& analyses, const ViewSettings& settings,
                                 const Camera& camera, const ViewSize& extent, const BuildOptions& options) {
    Uploads uploads(store, options.first_new_file);
    build_uniforms(ctx, descriptors, images, uploads);
    // Without uniforms nothing else is built.
    if (uploads.failed()) return uploads.result();

    const bool loaded = store.file_count > 0;
    std::uint32_t chunk = 0;
    if (loaded) {
        // The model facets go first. A failure here returns before any overlay is prepared.
        uploads.facets(prepare_vertex_buffer_stl(ctx, buffers, store, analyses, &chunk), buffers, chunk);
        if (uploads.failed()) return uploads.result();
    }
    // These calls run even after a failure. Their uploads still happen; only their results are
    // dropped by uploads.overlay.
    uploads.overlay(prepare_vertex_buffer_coordinate(ctx, buffers, camera));
    uploads.overlay(prepare_vertex_buffer_origin(ctx, buffers, camera));
    uploads.overlay(upload_label(ctx, VertexSlot::text_coordinate, camera, extent));
    uploads.overlay(upload_label(ctx, VertexSlot::text_origin, camera, extent));
    if (options.product_text)
        uploads.overlay(prepare_vertex_buffer_logo(ctx, buffers, fonts.glyphs_b, extent.view_width, extent.view_height,
                                                   extras.logo_glyph_count));
    uploads.overlay(prepare_vertex_buffer_bounding(ctx, buffers, store));
    uploads.overlay(upload_measurements(ctx, analyses.measurements, camera, extent));
    // Draft colours exist only with files and an axis. The inverse slot is prepared only if the
    // first draft slot succeeded, and both reuse chunk for the refusal.
    if (!uploads.failed() && loaded && settings.draft_axis != DRAFT_NONE) {
        uploads.facets(prepare_vertex_buffer_stl_draft(ctx, buffers, store, analyses, &chunk), buffers, chunk);
        if (!uploads.failed())
            uploads.facets(prepare_vertex_buffer_stl_draft_inv(ctx, buffers, store, analyses, &chunk), buffers, chunk);
        if (uploads.failed()) return uploads.result();
    }
    // The thickness map and the projected outline (scene/mould_buffers.h).
    extras.thickness_colours = false;
    // The thickness flags are cleared before the thickness preparer, which gets extras and may set
    // them. With no files they stay cleared, so no stale thickness colours or outline counts reach
    // the plan.
    extras.projected_fill_vertices = extras.projected_line_vertices = 0;
    if (!uploads.failed() && loaded) {
        uploads.facets(prepare_vertex_buffer_stl_thickness(ctx, buffers, store, settings, analyses, extras, &chunk),
                       buffers, chunk);
        if (uploads.failed()) return uploads.result();
        uploads.overlay(prepare_vertex_buffer_projected_outline(ctx, buffers, settings, analyses, extras));
    }
    // The bar's line for the release check's colour while the check is on; the thickness scale
    // while the thickness map colours the models.
    const ScaleBar scale = scale_bar(settings, extras.thickness_colours, fonts.glyphs_a, extras.gradationbar_width,
                                     extras.gradationbar_height);
    // With the bar hidden, the count is 0 but the geometry is still uploaded below.
    extras.gradationbar_vertex_count =
        options.gradation_bar ? static_cast<std::int32_t>(scale.vertices.size() / GRADATIONBAR_FLOATS_PER_VERTEX) : 0;
    uploads.overlay(traced_upload(ctx, buffers, VertexSlot::draft_gradationbar, scale.vertices));
    extras.gradationbar_glyph_count = options.gradation_bar ? scale.text.glyph_count : 0;
    uploads.overlay(traced_upload(ctx, buffers, VertexSlot::draft_gradationbar_text, scale.text.vertices));
    // Section and health come last; their failures go through overlay like the other overlays.
    uploads.overlay(upload_section(ctx, store, analyses, settings));
    uploads.overlay(upload_health(ctx, store, analyses, settings));
    return uploads.result();
}

// Only the size-dependent pieces are rebuilt: uniforms, the two labels, the logo (here without the
// product_text check) and the measurements, whose positions follow the view size.
BuildResult SceneRenderer::build_window_size(const Context& ctx, std::span<SwapchainImageRecord> images,
                                             const ModelStore& store, const Analyses& analyses,
                                             const Camera& camera, const ViewSize& extent,
                                             std::int32_t first_new_file) {
    Uploads uploads(store, first_new_file);
    build_uniforms(ctx, descriptors, images, uploads);
    if (uploads.failed()) return uploads.result();
    uploads.overlay(upload_label(ctx, VertexSlot::text_coordinate, camera, extent));
    uploads.overlay(upload_label(ctx, VertexSlot::text_origin, camera, extent));
    uploads.overlay(prepare_vertex_buffer_logo(ctx, buffers, fonts.glyphs_b, extent.view_width, extent.view_height,
                                               extras.logo_glyph_count));
    uploads.overlay(upload_measurements(ctx, analyses.measurements, camera, extent));
    return uploads.result();
}

UploadResult SceneRenderer::upload_section(const Context& ctx, const ModelStore& store, const Analyses& analyses,
                                           const ViewSettings& settings) {
    // Nothing is uploaded when there are no files, no section axis or an empty section.
    if (store.file_count == 0 || settings.section_axis == SECTION_NONE || analyses.section.total == 0)
        return UploadResult::ok;
    // All three uploads are tried before any check. The first failure, in the order outline,
    // surface, cap, is returned.
    const UploadResult outline = traced_upload(ctx, buffers, VertexSlot::section, section_vertices(store, analyses.section));
    const UploadResult surface =
        traced_upload(ctx, buffers, VertexSlot::section__picsurface, section_picsurface_vertices(store, analyses.section));
    const UploadResult cap = analyses.section.cap.empty()
                                 ? UploadResult::ok
                                 : traced_upload(ctx, buffers, VertexSlot::section_cap, analyses.section.cap);
    for (const UploadResult r : {outline, surface, cap})
        if (r != UploadResult::ok) return r;
    return UploadResult::ok;
}

void SceneRenderer::bind_images(VkDevice device, std::span<SwapchainImageRecord> images) {
    // The pool is sized by the swapchain image count before the sets that bind both font textures
    // are made.
    prepare_descriptor_pool(device, static_cast<std::uint32_t>(images.size()), descriptors);
    prepare_descriptor_set(device, descriptors, fonts.texture_a, fonts.texture_b, images);
}

FramePlan SceneRenderer::plan(const ViewSettings& settings, const ModelStore& store, const Analyses& analyses,
                              const Camera& camera,
                              const ViewSize& extent) {
    // Each side is clamped to at least 1, so a window of width 0 gives the plan a view width of 1.
    extras.view_width = static_cast<std::uint32_t>(std::max(1, extent.view_width));
    extras.view_height = static_cast<std::uint32_t>(std::max(1, extent.view_height));
    extras.triad_size = camera.triad_size;
    // The plan reads the facets per chunk from the buffers so its draws match the uploaded chunk
    // layout.
    extras.facets_per_chunk = buffers.chunk_facets();
    return plan_frame(settings, store, analyses, extras);
}

RecordingHandles SceneRenderer::handles(const Context& ctx, VkRenderPass render_pass) const {
    // The framebuffer and descriptor set are left for record to fill for each image.
    RecordingHandles handles{.pipelines = std::span<const VkPipeline, PIPELINE_COUNT>(pipelines.pipeline)};
    handles.render_pass = render_pass;
    handles.pipeline_layout_stl = descriptors.pipeline_layout_stl;
    handles.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
    handles.buffers = recording_buffers(buffers);
    handles.later_chunks = recording_later_chunks(buffers);
    handles.labels = debug_labels(ctx);
    return handles;
}

void SceneRenderer::record(std::span<SwapchainImageRecord> images, const FramePlan& plan,
                           RecordingHandles handles) const {
    // handles is a copy, so each image's framebuffer and descriptor set overwrite it in turn, and
    // every command buffer gets the same plan.
    for (const SwapchainImageRecord& image : images) {
        handles.framebuffer = image.framebuffer;
        handles.descriptor_set = image.descriptor_set;
        draw_build_cmd(image.command_buffer, plan, handles);
    }
}

// Only the vertex buffers go; descriptors, pipelines, fonts and the staging ring stay for the next
// build.
void SceneRenderer::destroy_scene(VkDevice device) { destroy_vertex_buffers(device, buffers); }

void SceneRenderer::destroy(VkDevice device, VkCommandPool pool) {
    // Full teardown: buffers and staging ring, descriptor pool, then shaders, pipelines,
    // descriptor layouts and fonts.
    destroy_vertex_buffers(device, buffers);
    destroy_staging_ring(device, pool, buffers);
    destroy_descriptor_pool(device, descriptors);
    destroy_shader_modules(device, shaders);
    destroy_pipelines(device, pipelines);
    destroy_descriptor_layouts(device, descriptors);
    destroy_fonts(device, fonts);
}

}  // namespace kelto
