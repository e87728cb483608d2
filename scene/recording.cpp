/*
 * Records a FramePlan into a Vulkan command buffer. encode_plan begins the buffer and the render
 * pass, runs encode_pass for each pass in plan order, then closes the labels and ends the buffer.
 * For each pass, encode_pass binds the pipeline and applies the optional descriptor set, viewport,
 * scissor and depth bias. For each draw it resolves vertex and colour buffers through
 * RecordingHandles::buffer, pushes constants, binds binding 0 (vertices) and binding 1 (colours),
 * and draws. Debug names and labels are emitted only when DebugLabels::on() holds. The four
 * draw_build_cmd functions differ only in the trace step they wrap around encode_plan.
 */
#include "scene/recording.h"

#include "render/trace.h"
#include "render/vk_check.h"
#include "scene/pipeline_catalogue.h"

namespace kelto {
namespace {

void begin_label(const DebugLabels& labels, VkCommandBuffer cb, const char* name, std::array<float, 4> colour) {
    // Without all three debug-utils entry points, no label is recorded.
    if (!labels.on()) return;
    VkDebugUtilsLabelEXT label{VK_STRUCTURE_TYPE_DEBUG_UTILS_LABEL_EXT};
    label.pLabelName = name;
    for (int i = 0; i < 4; ++i) label.color[i] = colour[static_cast<std::size_t>(i)];
    labels.begin_label(cb, &label);
}

void end_label(const DebugLabels& labels, VkCommandBuffer cb) {
    if (labels.on()) labels.end_label(cb);
}

void name_command_buffer(const DebugLabels& labels, VkCommandBuffer cb) {
    if (!labels.on()) return;
    VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
    info.objectType = VK_OBJECT_TYPE_COMMAND_BUFFER;
    // Debug utils names objects by their handle widened to 64 bits.
    info.objectHandle = reinterpret_cast<std::uint64_t>(cb);
    info.pObjectName = "DrawCommandBuf";
    labels.set_object_name(labels.device, &info);
}

constexpr std::array<float, 4> LABEL_COLOUR{0.4f, 0.3f, 0.2f, 0.1f};
constexpr std::array<float, 4> LABEL_COLOUR_RENDER_PASS{8.4f, 7.3f, 6.2f, 7.1f};

void encode_pass(VkCommandBuffer cb, const PlanPass& pass, const RecordingHandles& h) {
    // Any layout other than stl uses the section layout. The same choice serves the descriptor
    // bind and the push constants.
    const VkPipelineLayout layout =
        pass.layout == PushLayout::stl ? h.pipeline_layout_stl : h.pipeline_layout_stl_section;
    vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, h.pipelines[static_cast<std::size_t>(pass.pipeline)]);
    // The set is bound only at the start of a group; later passes in the group use that binding.
    if (pass.begins_group)
        vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &h.descriptor_set, 0, nullptr);
    if (pass.viewport) {
        const VkViewport v{pass.viewport->x, pass.viewport->y, pass.viewport->width, pass.viewport->height, 0.0f, 1.0f};
        vkCmdSetViewport(cb, 0, 1, &v);
    }
    if (pass.scissor) {
        const VkRect2D s{{pass.scissor->x, pass.scissor->y}, {pass.scissor->width, pass.scissor->height}};
        vkCmdSetScissor(cb, 0, 1, &s);
    }
    // Constant factor, clamp and slope factor are all 1.0.
    if (pass.depth_bias) vkCmdSetDepthBias(cb, 1.0f, 1.0f, 1.0f);
    if (pass.label) begin_label(h.labels, cb, "ActualDraw", LABEL_COLOUR);

    // A missing buffer is never bound; the callers build every buffer a plan draws from.
    for (const PlanDraw& d : pass.draws) {
        // A chunk past the slot's later chunks comes back null, and the draw is skipped.
        const BoundBuffer vertices = h.buffer(pass.slot, d.chunk);
        const BoundBuffer colours = pass.colour_slot ? h.buffer(*pass.colour_slot, d.chunk) : BoundBuffer{};
        if (vertices.buffer == VK_NULL_HANDLE || (pass.colour_slot && colours.buffer == VK_NULL_HANDLE)) continue;
        // Constants are pushed only for draws that carry them, sized by the pass's layout.
        if (d.push) vkCmdPushConstants(cb, layout, VK_SHADER_STAGE_VERTEX_BIT, 0, push_size(pass.layout), &*d.push);
        // The draw's offset is added to the slot's base offset within the shared buffer.
        const VkDeviceSize offset = vertices.offset + d.offset;
        vkCmdBindVertexBuffers(cb, 0, 1, &vertices.buffer, &offset);
        if (pass.colour_slot) {
            const VkDeviceSize colour_offset = colours.offset + d.colour_offset;
            vkCmdBindVertexBuffers(cb, 1, 1, &colours.buffer, &colour_offset);
        }
        // Always a single instance.
        vkCmdDraw(cb, d.vertex_count, 1, d.first_vertex, d.first_instance);
    }
    if (pass.label) end_label(h.labels, cb);
}

}  // namespace

DebugLabels debug_labels(const Context& ctx) {
    DebugLabels labels;
    // Without tracing, every entry point stays null, so on() is false and no label is recorded.
    if constexpr (trace_enabled) {
        labels.device = ctx.device;
        labels.set_object_name = ctx.set_object_name;
        labels.begin_label = ctx.cmd_begin_label;
        labels.end_label = ctx.cmd_end_label;
    }
    return labels;
}

BoundBuffer RecordingHandles::buffer(VertexSlot slot, std::uint32_t chunk) const {
    const auto s = static_cast<std::size_t>(slot);
    // Chunk 0 is the slot's main buffer. Chunk n is later_chunks[n − 1], so with two later chunks,
    // chunk 2 is index 1 and chunk 3 is null.
    if (chunk == 0) return buffers[s];
    return chunk <= later_chunks[s].size() ? later_chunks[s][chunk - 1] : BoundBuffer{};
}

std::array<BoundBuffer, VERTEX_SLOT_COUNT> recording_buffers(const VertexBuffers& buffers) {
    std::array<BoundBuffer, VERTEX_SLOT_COUNT> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {buffers.slots[i].buffer, buffers.slots[i].base_offset};
    return out;
}

std::array<std::vector<BoundBuffer>, VERTEX_SLOT_COUNT> recording_later_chunks(const VertexBuffers& buffers) {
    std::array<std::vector<BoundBuffer>, VERTEX_SLOT_COUNT> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        for (const VertexBuffer& chunk : buffers.later_chunks[i]) out[i].push_back({chunk.buffer, chunk.base_offset});
    return out;
}

void encode_plan(VkCommandBuffer cb, const FramePlan& plan, const RecordingHandles& h) {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // The recording may be pending on more than one submission at once.
    begin.flags = VK_COMMAND_BUFFER_USAGE_SIMULTANEOUS_USE_BIT;
    VK_CHECK(vkBeginCommandBuffer(cb, &begin));
    name_command_buffer(h.labels, cb);
    begin_label(h.labels, cb, "DrawBegin", LABEL_COLOUR);

    // Entry 0 clears the colour attachment and entry 1 clears depth. The order must match the
    // render pass's attachments.
    std::array<VkClearValue, 2> clear{};
    clear[0].color = {{1.0f, 1.0f, 1.0f, 1.0f}};
    clear[1].depthStencil = {1.0f, 0};
    VkRenderPassBeginInfo rp{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    rp.renderPass = h.render_pass;
    rp.framebuffer = h.framebuffer;
    // The render area covers the plan's full width and height from the origin.
    rp.renderArea = {{0, 0}, {plan.width, plan.height}};
    rp.clearValueCount = static_cast<std::uint32_t>(clear.size());
    rp.pClearValues = clear.data();
    vkCmdBeginRenderPass(cb, &rp, VK_SUBPASS_CONTENTS_INLINE);
    begin_label(h.labels, cb, "InsideRenderPass", LABEL_COLOUR_RENDER_PASS);

    for (const PlanPass& pass : plan.passes) encode_pass(cb, pass, h);

    // Labels close in the reverse order they were opened.
    end_label(h.labels, cb);  // InsideRenderPass
    vkCmdEndRenderPass(cb);
    end_label(h.labels, cb);  // DrawBegin
    VK_CHECK(vkEndCommandBuffer(cb));
}

void draw_build_cmd(VkCommandBuffer cb, const FramePlan& plan, const RecordingHandles& h) {
    // The trace step brackets the whole recording.
    trace_enter(TraceStep::draw_build_cmd);
    encode_plan(cb, plan, h);
    trace_exit(TraceStep::draw_build_cmd);
}

void draw_build_cmd_select_file(VkCommandBuffer cb, const FramePlan& plan, const RecordingHandles& h) {
    trace_enter(TraceStep::draw_build_cmd_select_file);
    encode_plan(cb, plan, h);
    trace_exit(TraceStep::draw_build_cmd_select_file);
}

void draw_build_cmd_select_facet_A(VkCommandBuffer cb, const FramePlan& plan, const RecordingHandles& h) {
    trace_enter(TraceStep::draw_build_cmd_select_facet_A);
    encode_plan(cb, plan, h);
    trace_exit(TraceStep::draw_build_cmd_select_facet_A);
}

void draw_build_cmd_select_facet_B(VkCommandBuffer cb, const FramePlan& plan, const RecordingHandles& h) {
    trace_enter(TraceStep::draw_build_cmd_select_facet_B);
    encode_plan(cb, plan, h);
    trace_exit(TraceStep::draw_build_cmd_select_facet_B);
}

}  // namespace kelto
