#include "scene/select_plan.h"

#include <algorithm>

namespace kelto {

std::array<float, 4> file_id_colour(std::int32_t index) {
    return {static_cast<float>((index >> 8) & 0xFF) / 255.0f, static_cast<float>(index & 0xFF) / 255.0f, 0.0f, 0.0f};
}

FramePlan plan_select(SelectRender render, const ViewSettings& settings, const ModelStore& store,
                      std::uint32_t view_width, std::uint32_t view_height) {
    FramePlan plan;
    plan.target = RenderTarget::select;
    plan.width = std::max<std::uint32_t>(view_width, 1);
    plan.height = std::max<std::uint32_t>(view_height, 1);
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

    std::uint64_t first = 0;
    for (std::int32_t i = 0; i < store.file_count; ++i) {
        const std::uint64_t count = static_cast<std::uint64_t>(std::max(store.facet_counts[static_cast<std::size_t>(i)], 0));
        if (count > 0) {  // a file without facets would bind the end of the buffer
            PlanDraw& d = pass.draws.emplace_back();
            // The facet renders compute their colour from the vertex number, which starts at 0 for
            // every file; without a section they push nothing.
            if (render == SelectRender::file || section) {
                PlanPush push;
                if (render == SelectRender::file) push.color = file_id_colour(i);
                if (section) {
                    push.section_type = static_cast<std::uint32_t>(settings.section_axis);
                    push.section_position = settings.section_position;
                    push.section_inverse = settings.section_inverse ? -1.0f : 1.0f;
                }
                d.push = push;
            }
            d.offset = first * 72;
            d.vertex_count = static_cast<std::uint32_t>(count * 3);
        }
        first += count;
    }
    plan.passes.push_back(pass);

    if (settings.backface_mode != BACKFACE_HIDDEN) {
        // Descriptor set, viewport and scissor stay as the front pass set them.
        pass.pipeline = back;
        pass.begins_group = false;
        pass.viewport.reset();
        pass.scissor.reset();
        pass.label = false;
        plan.passes.push_back(std::move(pass));
    }
    return plan;
}

}  // namespace kelto
