#include "scene/vertex_buffers.h"

#include "render/vk_check.h"
#include "scene/overlay_geometry.h"

#include <cassert>
#include <cstring>

namespace kelto {
namespace {

// Whether an allocation of these requirements from memory type `type` is allowed at all.
bool fits(const Context& ctx, const AllocationLimits& limits, const VkMemoryRequirements& req,
          std::uint32_t type) {
    const VkDeviceSize heap = ctx.memory_properties.memoryHeaps[ctx.memory_properties.memoryTypes[type].heapIndex].size;
    return req.size <= limits.max_allocation_size && req.size <= heap;
}

// Everything one upload creates; whatever is not null is released on the way out.
struct UploadScratch {
    VkDevice device;
    VkCommandPool pool;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VkBuffer staging_buffer = VK_NULL_HANDLE;
    VkDeviceMemory staging_memory = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;

    ~UploadScratch() {
        if (command_buffer) vkFreeCommandBuffers(device, pool, 1, &command_buffer);
        if (fence) vkDestroyFence(device, fence, nullptr);
        if (staging_buffer) vkDestroyBuffer(device, staging_buffer, nullptr);
        if (staging_memory) vkFreeMemory(device, staging_memory, nullptr);
    }
};

UploadResult allocation_failure(VkResult result) {
    if (result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY)
        return UploadResult::out_of_memory;
    VK_CHECK(result);
    return UploadResult::ok;
}

// Creates a buffer and its memory of the given kind; on failure nothing is left behind.
UploadResult create_buffer(const Context& ctx, const AllocationLimits& limits, VkDeviceSize size,
                           VkBufferUsageFlags usage, VkMemoryPropertyFlags properties, VkBuffer& buffer,
                           VkDeviceMemory& memory) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkResult r = vkCreateBuffer(ctx.device, &info, nullptr, &buffer);
    if (r != VK_SUCCESS) {
        buffer = VK_NULL_HANDLE;
        return allocation_failure(r);
    }
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(ctx.device, buffer, &req);
    const std::uint32_t type = memory_type_index(ctx.memory_properties, req.memoryTypeBits, properties);
    UploadResult result = UploadResult::ok;
    if (!fits(ctx, limits, req, type)) {
        result = UploadResult::too_large;
    } else {
        VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        alloc.allocationSize = req.size;
        alloc.memoryTypeIndex = type;
        r = vkAllocateMemory(ctx.device, &alloc, nullptr, &memory);
        if (r != VK_SUCCESS) {
            memory = VK_NULL_HANDLE;
            result = allocation_failure(r);
        }
    }
    if (result != UploadResult::ok) {
        vkDestroyBuffer(ctx.device, buffer, nullptr);
        buffer = VK_NULL_HANDLE;
    }
    return result;
}

UploadResult upload(const Context& ctx, const AllocationLimits& limits, const float* data, VkDeviceSize byte_count,
                    std::uint32_t vertex_stride, VertexBuffer& target) {
    target = {};
    if (byte_count == 0) return UploadResult::ok;
    if (byte_count > limits.max_allocation_size) return UploadResult::too_large;

    UploadScratch scratch{ctx.device, ctx.command_pool};

    // 1. The upload's command buffer.
    VkCommandBufferAllocateInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cb_info.commandPool = ctx.command_pool;
    cb_info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cb_info.commandBufferCount = 1;
    VK_CHECK(vkAllocateCommandBuffers(ctx.device, &cb_info, &scratch.command_buffer));

    // 2-4. The staging buffer in host-visible, coherent memory, filled from the array.
    UploadResult result = create_buffer(ctx, limits, byte_count, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                        scratch.staging_buffer, scratch.staging_memory);
    if (result != UploadResult::ok) return result;
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, scratch.staging_memory, 0, byte_count, 0, &mapped));
    std::memcpy(mapped, data, static_cast<std::size_t>(byte_count));
    vkUnmapMemory(ctx.device, scratch.staging_memory);
    VK_CHECK(vkBindBufferMemory(ctx.device, scratch.staging_buffer, scratch.staging_memory, 0));

    // 5-6. The target in device-local memory. TRANSFER_SRC lets its contents be copied out
    // (checks and read-backs); the renderer only binds it as a vertex buffer.
    VertexBuffer made;
    result = create_buffer(ctx, limits, byte_count,
                           VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                               VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                           VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, made.buffer, made.memory);
    if (result != UploadResult::ok) return result;
    VK_CHECK(vkBindBufferMemory(ctx.device, made.buffer, made.memory, 0));

    // 7. One copy, then a barrier that makes it visible to the vertex input (and to later
    // transfers) of every later submission.
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(scratch.command_buffer, &begin));
    const VkBufferCopy region{0, 0, byte_count};
    vkCmdCopyBuffer(scratch.command_buffer, scratch.staging_buffer, made.buffer, 1, &region);
    VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_TRANSFER_READ_BIT;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = made.buffer;
    barrier.offset = 0;
    barrier.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(scratch.command_buffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 1,
                         &barrier, 0, nullptr);
    VK_CHECK(vkEndCommandBuffer(scratch.command_buffer));

    // 8. Submit alone and wait for the copy.
    VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VK_CHECK(vkCreateFence(ctx.device, &fence_info, nullptr, &scratch.fence));
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &scratch.command_buffer;
    VK_CHECK(vkQueueSubmit(ctx.present_queue, 1, &submit, scratch.fence));
    VK_CHECK(vkWaitForFences(ctx.device, 1, &scratch.fence, VK_TRUE, UINT64_MAX));

    // 9-10. The command buffer, fence and staging buffer go with the scratch.
    made.byte_size = byte_count;
    made.vertex_count = vertex_stride ? byte_count / vertex_stride : 0;
    target = made;
    return UploadResult::ok;
}

// A builder: its trace pair around the upload into its slot.
UploadResult build_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot, std::span<const float> data) {
    const TraceStep step = vertex_slot_step(slot);
    trace_enter(step);
    const UploadResult result = upload_vertex_slot(ctx, buffers, slot, data);
    trace_exit(step);
    return result;
}

// The store arrays behind the three facet buffers.
struct StlSource {
    VertexSlot slot;
    FloatArray ModelStore::*array;
};
constexpr StlSource STL_SOURCES[] = {
    {VertexSlot::stl, &ModelStore::facets},
    {VertexSlot::stl_draft, &ModelStore::draft_colours},
    {VertexSlot::stl_draft_inv, &ModelStore::draft_colours_inv},
};

UploadResult upload_stl(const Context& ctx, VertexBuffers& buffers, const ModelStore& store, VertexSlot slot) {
    for (const StlSource& source : STL_SOURCES)
        if (source.slot == slot) return build_slot(ctx, buffers, slot, store.*source.array);
    return UploadResult::ok;
}

}  // namespace

AllocationLimits query_allocation_limits(const Context& ctx) {
    VkPhysicalDeviceMaintenance3Properties maintenance3{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties.pNext = &maintenance3;
    vkGetPhysicalDeviceProperties2(ctx.physical_device, &properties);
    return {maintenance3.maxMemoryAllocationSize};
}

Fatal upload_failure(UploadResult result) {
    switch (result) {
        case UploadResult::ok:
            return {};
        case UploadResult::too_large:
            return stage_failure("GPUメモリ取得中", "データがGPUメモリに一度に確保できる大きさを超えています。");
        case UploadResult::out_of_memory:
            break;
    }
    return stage_failure("GPUメモリ取得中", "\"メモリの取得ができませんでした。");
}

UploadResult prepare_vertex_buffer_upload_float(const Context& ctx, const AllocationLimits& limits, const float* data,
                                                VkDeviceSize byte_count, std::uint32_t vertex_stride,
                                                VertexBuffer& target) {
    assert(!target.buffer && !target.memory && "the slot must be empty");
    trace_enter(TraceStep::prepare_vertex_buffer_upload_float);
    const UploadResult result = upload(ctx, limits, data, byte_count, vertex_stride, target);
    trace_exit(TraceStep::prepare_vertex_buffer_upload_float);
    return result;
}

UploadResult upload_vertex_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                std::span<const float> data) {
    return prepare_vertex_buffer_upload_float(ctx, buffers.limits, data.data(), data.size_bytes(),
                                              slot_info(slot).floats_per_vertex * sizeof(float), buffers[slot]);
}

UploadResult prepare_vertex_buffer_stl(const Context& ctx, VertexBuffers& buffers, const ModelStore& store) {
    return upload_stl(ctx, buffers, store, VertexSlot::stl);
}
UploadResult prepare_vertex_buffer_stl_draft(const Context& ctx, VertexBuffers& buffers, const ModelStore& store) {
    return upload_stl(ctx, buffers, store, VertexSlot::stl_draft);
}
UploadResult prepare_vertex_buffer_stl_draft_inv(const Context& ctx, VertexBuffers& buffers, const ModelStore& store) {
    return upload_stl(ctx, buffers, store, VertexSlot::stl_draft_inv);
}

UploadResult prepare_vertex_buffer_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera) {
    return build_slot(ctx, buffers, VertexSlot::coordinate, coordinate_vertices(camera.triad_size));
}

UploadResult prepare_vertex_buffer_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera) {
    return build_slot(ctx, buffers, VertexSlot::origin, origin_vertices(camera.origin_axis_length));
}

UploadResult prepare_vertex_buffer_text_coordinate(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                                   const GlyphTable& font_a, std::int32_t view_width,
                                                   std::int32_t view_height) {
    return build_slot(ctx, buffers, VertexSlot::text_coordinate,
                              text_coordinate_vertices(camera, font_a, view_width, view_height));
}

UploadResult prepare_vertex_buffer_text_origin(const Context& ctx, VertexBuffers& buffers, const Camera& camera,
                                               const GlyphTable& font_a, std::int32_t view_width,
                                               std::int32_t view_height) {
    return build_slot(ctx, buffers, VertexSlot::text_origin,
                              text_origin_vertices(camera, font_a, view_width, view_height));
}

UploadResult prepare_vertex_buffer_logo(const Context& ctx, VertexBuffers& buffers, const GlyphTable& font_b,
                                        std::int32_t view_width, std::int32_t view_height,
                                        std::int32_t& logo_glyph_count) {
    const LogoVertices logo = logo_vertices(font_b, view_width, view_height);
    logo_glyph_count = logo.glyph_count;
    return build_slot(ctx, buffers, VertexSlot::logo, logo.vertices);
}

UploadResult prepare_vertex_buffer_bounding(const Context& ctx, VertexBuffers& buffers, const ModelStore& store) {
    return build_slot(ctx, buffers, VertexSlot::bounding, bounding_vertices(store));
}

void destroy_vertex_buffer(VkDevice device, VertexBuffer& slot) {
    if (slot.buffer) vkDestroyBuffer(device, slot.buffer, nullptr);
    if (slot.memory) vkFreeMemory(device, slot.memory, nullptr);
    slot = {};
}

void destroy_vertex_buffers(VkDevice device, VertexBuffers& buffers) {
    for (VertexBuffer& slot : buffers.slots) destroy_vertex_buffer(device, slot);
}

void destroy_window_size_vertex_buffers(VkDevice device, VertexBuffers& buffers) {
    for (const VertexSlotInfo& info : VERTEX_SLOTS)
        if (info.window_size_dependent) destroy_vertex_buffer(device, buffers[info.slot]);
}

}  // namespace kelto
