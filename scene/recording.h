// Recording: encodes a FramePlan (scene/frame_plan.h) into a command buffer.
//
// Everything a frame draws is decided by the plan; this layer only begins the buffer, opens the
// render pass over the whole render area with the clear values (white, depth 1.0), walks the
// passes binding pipelines, descriptor set, vertex buffers (for a facet slot the chunk a draw
// names), push constants, viewports and depth bias, and ends. It takes the Vulkan objects as plain handles, so it needs no view.
//
// Preconditions, kept by the callers: no submission of the command buffer is pending (the frame
// fences or the device have been waited on), and its pool allows resetting single buffers —
// vkBeginCommandBuffer then resets an earlier recording. Every buffer a plan names is live.
// Debug labels (trace builds): every label opened is closed before the buffer ends — the
// "ActualDraw" label around a pass's draws, "InsideRenderPass" before the render pass ends,
// "DrawBegin" right before vkEndCommandBuffer.
#pragma once

#include "scene/frame_plan.h"
#include "scene/vertex_buffers.h"

#include <vulkan/vulkan.h>

#include <array>
#include <span>
#include <vector>

namespace kelto {

// Debug-utils entry points for object names and labels; all null when labels are off.
struct DebugLabels {
    VkDevice device = VK_NULL_HANDLE;  // for the object name
    PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;
    PFN_vkCmdBeginDebugUtilsLabelEXT begin_label = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT end_label = nullptr;

    bool on() const { return set_object_name && begin_label && end_label; }
};

// The context's debug-utils entry points in trace builds; all null (no labels) otherwise.
DebugLabels debug_labels(const Context& ctx);

// A vertex buffer as a recording binds it: the buffer and where its slot's bytes start in it.
struct BoundBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceSize offset = 0;
    friend bool operator==(const BoundBuffer&, const BoundBuffer&) = default;
};

// The objects one recording binds.
struct RecordingHandles {
    VkRenderPass render_pass = VK_NULL_HANDLE;    // render_pass, or render_pass_select for a select plan
    VkFramebuffer framebuffer = VK_NULL_HANDLE;   // the image's framebuffer, or the select one
    VkDescriptorSet descriptor_set = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_stl = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_stl_section = VK_NULL_HANDLE;
    std::span<const VkPipeline, PIPELINE_COUNT> pipelines;  // indexed by PipelineId
    std::array<BoundBuffer, VERTEX_SLOT_COUNT> buffers{};   // indexed by VertexSlot; chunk 0 of a facet slot
    std::array<std::vector<BoundBuffer>, VERTEX_SLOT_COUNT> later_chunks{};  // a facet slot's chunks 1, 2, ...
    DebugLabels labels;                                     // trace builds only

    // Chunk `chunk` of `slot`; a null buffer when there is none.
    BoundBuffer buffer(VertexSlot slot, std::uint32_t chunk) const;
};

// The view's thirteen vertex buffers (empty slots stay null and are never bound).
std::array<BoundBuffer, VERTEX_SLOT_COUNT> recording_buffers(const VertexBuffers& buffers);
// The facet slots' later chunks.
std::array<std::vector<BoundBuffer>, VERTEX_SLOT_COUNT> recording_later_chunks(const VertexBuffers& buffers);

// Records `plan` into `command_buffer`: begin (simultaneous use), render pass, the passes, end.
void encode_plan(VkCommandBuffer command_buffer, const FramePlan& plan, const RecordingHandles& handles);

// The frame of one swapchain image (trace step draw_build_cmd).
void draw_build_cmd(VkCommandBuffer command_buffer, const FramePlan& plan, const RecordingHandles& handles);

// The three identification renders of a pick (scene/select_plan.h), into the select command
// buffer; `handles` name render_pass_select and the select framebuffer.
void draw_build_cmd_select_file(VkCommandBuffer command_buffer, const FramePlan& plan,
                                const RecordingHandles& handles);
void draw_build_cmd_select_facet_A(VkCommandBuffer command_buffer, const FramePlan& plan,
                                   const RecordingHandles& handles);
void draw_build_cmd_select_facet_B(VkCommandBuffer command_buffer, const FramePlan& plan,
                                   const RecordingHandles& handles);

}  // namespace kelto
