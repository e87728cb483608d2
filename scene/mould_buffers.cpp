/*
 * Uploads the thickness colours and the projected outline from the analyses into their vertex
 * slots and records in FrameExtras what the frame may draw. Each function first clears its own
 * fields of extras, so a skipped or failed upload leaves that overlay undrawn.
 */
#include "scene/mould_buffers.h"

#include "render/trace.h"

namespace kelto {

bool thickness_colours_ready(const ModelStore& store, const ViewSettings& settings, const Analyses& analyses) {
    // The colours count only when their length is exactly COLOUR_FLOATS_PER_FACET per facet of the
    // store, so a map made for another set of models is not used.
    return settings.thickness_map && analyses.thickness.fits(store.total_facets) &&
           analyses.thickness.colours.size() == static_cast<std::size_t>(store.total_facets) * COLOUR_FLOATS_PER_FACET;
}

UploadResult prepare_vertex_buffer_stl_thickness(const Context& ctx, VertexBuffers& buffers, const ModelStore& store,
                                                 const ViewSettings& settings, const Analyses& analyses,
                                                 FrameExtras& extras, std::uint32_t* failed_chunk) {
    extras.thickness_colours = false;
    // The map being off or not ready is not a failure: ok is returned with nothing uploaded.
    if (!thickness_colours_ready(store, settings, analyses)) return UploadResult::ok;
    const UploadResult result = prepare_vertex_buffer_facet_colours(ctx, buffers, VertexSlot::stl_thickness, store,
                                                                    analyses.thickness.colours, failed_chunk);
    extras.thickness_colours = result == UploadResult::ok;
    return result;
}

UploadResult prepare_vertex_buffer_projected_outline(const Context& ctx, VertexBuffers& buffers,
                                                     const ViewSettings& settings, const Analyses& analyses,
                                                     FrameExtras& extras) {
    extras.projected_fill_vertices = extras.projected_line_vertices = 0;
    const ProjectedOutline& outline = analyses.projected;
    if (!settings.projected_outline || outline.empty() || outline.vertices.empty()) return UploadResult::ok;
    const TraceStep step = vertex_slot_step(VertexSlot::projected_outline);
    trace_enter(step);
    const UploadResult result = upload_vertex_slot(ctx, buffers, VertexSlot::projected_outline, outline.vertices);
    trace_exit(step);
    // The vertex counts are set only after a successful upload, so a failure leaves both at 0.
    if (result == UploadResult::ok) {
        extras.projected_fill_vertices = outline.fill_vertices;
        extras.projected_line_vertices = outline.line_vertices;
    }
    return result;
}

}  // namespace kelto
