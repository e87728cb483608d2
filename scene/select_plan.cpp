/*
 * Builds the FramePlan for an off-screen pick render. It makes one pass of front-face draws laid
 * out over the facet chunks and, unless back faces are hidden, a second pass with the same draws
 * and the back pipeline. The render kind picks the pipeline pair, and a section switches both to
 * their section variants and puts the plane in each draw's push. Only the file render pushes a
 * colour, which is the file's id.
 */
#include "scene/select_plan.h"

#include <algorithm>
#include <span>

namespace kelto {

std::array<float, 4> file_id_colour(std::int32_t index) {
    // Only the low 16 bits are encoded. Index 258 gives red 1/255 and green 2/255.
    return {static_cast<float>((index >> 8) & 0xFF) / 255.0f, static_cast<float>(index & 0xFF) / 255.0f, 0.0f, 0.0f};
}

FramePlan plan_select(SelectRender render, const ViewSettings& settings, const ModelStore& store,
                      std::uint32_t view_width, std::uint32_t view_height, std::uint64_t facets_per_chunk) {
    FramePlan plan;
    plan.target = RenderTarget::select;
    // A zero-sized view is raised to 1 pixel, so the viewport and scissor are never empty.
    plan.width = std::max<std::uint32_t>(view_width, 1);
    plan.height = std::max<std::uint32_t>(view_height, 1);
    // With no file loaded the plan has no pass.
    if (store.file_count <= 0) return plan;

    const bool section = settings.section_axis != SECTION_NONE;
    PipelineId front = PipelineId::pick_file__front_display, back = PipelineId::pick_file__back_display;
    if (render == SelectRender::facet_A) {
        front = PipelineId::pick_facet_A__front_display;
        back = PipelineId::pick_facet_A__back_display;
    } else if (render == SelectRender::facet_B) {
        front = PipelineId::pick_facet_B__front_display;
        back = PipelineId::pick_facet_B__back_display;
    }
    if (section) {
        front = section_variant(front);
        back = section_variant(back);
    }

    PlanPass pass;
    pass.step = Step::select_models;
    pass.pipeline = front;
    pass.layout = pipeline_push_layout(front);
    pass.begins_group = true;
    pass.viewport = PlanViewport{0.0f, 0.0f, static_cast<float>(plan.width), static_cast<float>(plan.height)};
    pass.scissor = PlanScissor{0, 0, plan.width, plan.height};
    pass.label = true;

    // Clamps the file count to 0..MAX_FILES before facet_counts is viewed as a span.
    const auto files = static_cast<std::size_t>(std::clamp(store.file_count, 0, MAX_FILES));
    const FacetLayout layout =
        plan_facet_chunks(std::span<const std::int32_t>(store.facet_counts.data(), files), facets_per_chunk);
    // A file without facets has no piece: it would bind the end of the buffer.
    for (const FacetPiece& piece : layout.pieces) {
        PlanDraw& d = pass.draws.emplace_back();
        // The facet renders compute their colour from the vertex number, which starts at 0 for
        // every draw, plus the first instance; without a section they push nothing.
        if (render == SelectRender::file || section) {
            PlanPush push;
            if (render == SelectRender::file) push.color = file_id_colour(piece.file);
            if (section) {
                push.section_type = static_cast<std::uint32_t>(settings.section_axis);
                push.section_position = settings.section_position;
                // -1 for an inverted section and 1 otherwise.
                push.section_inverse = settings.section_inverse ? -1.0f : 1.0f;
            }
            d.push = push;
        }
        // The byte offset of the piece's first facet within its chunk.
        d.offset = piece.chunk_first * FACET_BUFFER_BYTES_PER_FACET;
        // Three vertices per facet; the vertex number restarts at 0 for each draw.
        d.vertex_count = static_cast<std::uint32_t>(piece.count * 3);
        d.chunk = piece.chunk;
        // The piece's first facet number, which the facet renders add to the vertex number.
        d.first_instance = static_cast<std::uint32_t>(piece.file_first);
    }
    plan.passes.push_back(pass);

    if (settings.backface_mode != BACKFACE_HIDDEN) {
        // Descriptor set, viewport and scissor stay as the front pass set them.
        pass.pipeline = back;
        pass.begins_group = false;
        pass.viewport.reset();
        pass.scissor.reset();
        pass.label = false;
        // The front pass was pushed as a copy, so the back pass keeps the same draws and pushes.
        plan.passes.push_back(std::move(pass));
    }
    return plan;
}

}  // namespace kelto
