#include "scene/vertex_buffers.h"

#include "render/test_seam.h"
#include "render/vk_check.h"
#include "scene/overlay_geometry.h"

#include <algorithm>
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

UploadResult allocation_failure(VkResult result) {
    if (result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY)
        return UploadResult::out_of_memory;
    VK_CHECK(result);
    return UploadResult::ok;
}

constexpr VkMemoryPropertyFlags IN_PLACE_MEMORY =
    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
constexpr VkMemoryPropertyFlags HOST_MEMORY = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

bool has_memory_type(const VkPhysicalDeviceMemoryProperties& memory, std::uint32_t type_bits,
                     VkMemoryPropertyFlags required) {
    for (std::uint32_t i = 0; i < 32 && i < memory.memoryTypeCount; ++i)
        if (((type_bits >> i) & 1u) && (memory.memoryTypes[i].propertyFlags & required) == required) return true;
    return false;
}

// Creates a buffer and its memory of the given kind, bound; on failure nothing is left behind.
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
        return result;
    }
    VK_CHECK(vkBindBufferMemory(ctx.device, buffer, memory, 0));
    return UploadResult::ok;
}

// TRANSFER_SRC lets a buffer's contents be copied out (checks and read-backs); the renderer only
// binds it as a vertex buffer.
constexpr VkBufferUsageFlags VERTEX_USAGE =
    VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;

// In place: the buffer in memory the host writes, filled with one copy. Host writes before a
// submission are visible to it, so nothing else is needed.
UploadResult upload_in_place(const Context& ctx, const AllocationLimits& limits, const float* data,
                             VkDeviceSize byte_count, VertexBuffer& made) {
    const UploadResult result =
        create_buffer(ctx, limits, byte_count, VERTEX_USAGE, IN_PLACE_MEMORY, made.buffer, made.memory);
    if (result != UploadResult::ok) return result;
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, made.memory, 0, byte_count, 0, &mapped));
    std::memcpy(mapped, data, static_cast<std::size_t>(byte_count));
    vkUnmapMemory(ctx.device, made.memory);
    return UploadResult::ok;
}

// The ring, made on first use: a mapped host buffer, a command buffer and a fence.
UploadResult make_ring(const Context& ctx, VertexBuffers& buffers) {
    StagingRing& ring = buffers.ring;
    if (ring.buffer) return UploadResult::ok;
    const UploadResult result = create_buffer(ctx, buffers.limits, buffers.ring_bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                              HOST_MEMORY, ring.buffer, ring.memory);
    if (result != UploadResult::ok) return result;
    ring.size = buffers.ring_bytes;
    VK_CHECK(vkMapMemory(ctx.device, ring.memory, 0, VK_WHOLE_SIZE, 0, &ring.mapped));
    VkCommandBufferAllocateInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cb_info.commandPool = ctx.command_pool;
    cb_info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cb_info.commandBufferCount = 1;
    VK_CHECK(vkAllocateCommandBuffers(ctx.device, &cb_info, &ring.command_buffer));
    VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VK_CHECK(vkCreateFence(ctx.device, &fence_info, nullptr, &ring.fence));
    return UploadResult::ok;
}

// One piece through the ring: written into it, copied on the queue to `offset` of the target,
// waited for. The barrier makes the copy visible to the vertex input (and later transfers) of
// every later submission.
void copy_through_ring(const Context& ctx, StagingRing& ring, const unsigned char* bytes, VkDeviceSize size,
                       VkBuffer target, VkDeviceSize offset) {
    std::memcpy(ring.mapped, bytes, static_cast<std::size_t>(size));
    // The pool resets command buffers on begin; the last copy's fence has been waited for.
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(ring.command_buffer, &begin));
    const VkBufferCopy region{0, offset, size};
    vkCmdCopyBuffer(ring.command_buffer, ring.buffer, target, 1, &region);
    VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.dstAccessMask = VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_TRANSFER_READ_BIT;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = target;
    barrier.offset = offset;
    barrier.size = size;
    vkCmdPipelineBarrier(ring.command_buffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 1,
                         &barrier, 0, nullptr);
    VK_CHECK(vkEndCommandBuffer(ring.command_buffer));
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &ring.command_buffer;
    VK_CHECK(vkQueueSubmit(ctx.present_queue, 1, &submit, ring.fence));
    VK_CHECK(vkWaitForFences(ctx.device, 1, &ring.fence, VK_TRUE, UINT64_MAX));
    VK_CHECK(vkResetFences(ctx.device, 1, &ring.fence));
}

// Staged: the buffer in device-local memory, filled piece by piece through the ring.
UploadResult upload_staged(const Context& ctx, VertexBuffers& buffers, const float* data, VkDeviceSize byte_count,
                           VertexBuffer& made) {
    UploadResult result = make_ring(ctx, buffers);
    if (result != UploadResult::ok) return result;
    result = create_buffer(ctx, buffers.limits, byte_count, VERTEX_USAGE, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT,
                           made.buffer, made.memory);
    if (result != UploadResult::ok) return result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (VkDeviceSize at = 0; at < byte_count; at += buffers.ring.size)
        copy_through_ring(ctx, buffers.ring, bytes + at, std::min(buffers.ring.size, byte_count - at), made.buffer, at);
    return UploadResult::ok;
}

UploadResult upload(const Context& ctx, VertexBuffers& buffers, const float* data, VkDeviceSize byte_count,
                    std::uint32_t vertex_stride, VertexBuffer& target) {
    target = {};
    if (byte_count == 0) return UploadResult::ok;
    if (byte_count > buffers.limits.max_allocation_size) return UploadResult::too_large;
    VertexBuffer made;
    const UploadResult result = buffers.path == UploadPath::in_place
                                    ? upload_in_place(ctx, buffers.limits, data, byte_count, made)
                                    : upload_staged(ctx, buffers, data, byte_count, made);
    if (result != UploadResult::ok) return result;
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

UploadPath choose_upload_path(const VkPhysicalDeviceMemoryProperties& memory) {
    if (hidden_by_test_seam("host-visible-device-memory")) return UploadPath::staging;
    return has_memory_type(memory, ~0u, IN_PLACE_MEMORY) ? UploadPath::in_place : UploadPath::staging;
}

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

UploadResult prepare_vertex_buffer_upload_float(const Context& ctx, VertexBuffers& buffers, const float* data,
                                                VkDeviceSize byte_count, std::uint32_t vertex_stride,
                                                VertexBuffer& target) {
    assert(!target.buffer && !target.memory && "the slot must be empty");
    trace_enter(TraceStep::prepare_vertex_buffer_upload_float);
    const UploadResult result = upload(ctx, buffers, data, byte_count, vertex_stride, target);
    trace_exit(TraceStep::prepare_vertex_buffer_upload_float);
    return result;
}

UploadResult upload_vertex_slot(const Context& ctx, VertexBuffers& buffers, VertexSlot slot,
                                std::span<const float> data) {
    return prepare_vertex_buffer_upload_float(ctx, buffers, data.data(), data.size_bytes(),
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

void destroy_staging_ring(VkDevice device, VkCommandPool pool, VertexBuffers& buffers) {
    StagingRing& ring = buffers.ring;
    if (ring.command_buffer) vkFreeCommandBuffers(device, pool, 1, &ring.command_buffer);
    if (ring.fence) vkDestroyFence(device, ring.fence, nullptr);
    if (ring.buffer) vkDestroyBuffer(device, ring.buffer, nullptr);
    if (ring.memory) vkFreeMemory(device, ring.memory, nullptr);  // unmaps it
    ring = {};
}

void destroy_window_size_vertex_buffers(VkDevice device, VertexBuffers& buffers) {
    for (const VertexSlotInfo& info : VERTEX_SLOTS)
        if (info.window_size_dependent) destroy_vertex_buffer(device, buffers[info.slot]);
}

}  // namespace kelto
