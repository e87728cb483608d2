/*
 * Creates buffers, images and their memory, and runs one-off command buffers on the graphics
 * queue. allocate_memory is the common path: it picks a memory type, checks the size against the
 * request's limits and the test seam, then allocates. create_buffer and create_image make the
 * handle, query its requirements, allocate and bind, destroying what they made on any failure.
 * begin_one_off and finish_one_off bracket recorded work, and finish_one_off blocks until the
 * queue has run it.
 */
#include "render/gpu.h"

#include "render/test_seam.h"
#include "render/vk_check.h"

#include <algorithm>
#include <optional>

namespace kelto {

std::uint32_t choose_memory_type(const Context& ctx, std::uint32_t type_bits, VkMemoryPropertyFlags properties) {
    return memory_type_index(ctx.memory_properties, type_bits, properties);
}

VkDeviceSize heap_size(const Context& ctx, std::uint32_t type) {
    const VkPhysicalDeviceMemoryProperties& memory = ctx.memory_properties;
    // The heap behind memory type `type`; a "heap" test-seam limit, when set, shrinks the result
    // to the smaller of the two.
    const VkDeviceSize heap = memory.memoryHeaps[memory.memoryTypes[type].heapIndex].size;
    const std::optional<std::uint64_t> seam_heap = test_seam_memory_limit("heap");
    return seam_heap ? std::min<VkDeviceSize>(heap, *seam_heap) : heap;
}

GpuError allocate_memory(const Context& ctx, const VkMemoryRequirements& requirements, const MemoryRequest& request,
                         VkDeviceMemory& memory) {
    memory = VK_NULL_HANDLE;
    // allowed_types narrows the device's candidates: with memoryTypeBits 0b1011 and allowed_types
    // 0b0011, only types 0 and 1 remain.
    const std::uint32_t types = requirements.memoryTypeBits & request.allowed_types;
    const std::uint32_t type = choose_memory_type(ctx, types, request.properties);
    // The chosen index is checked again, so has_type is true only when the type is among the
    // allowed bits and carries every requested property flag.
    const bool has_type = ((types >> type) & 1u) &&
                          (ctx.memory_properties.memoryTypes[type].propertyFlags & request.properties) ==
                              request.properties;
    // Without insist_on_type, the allocation goes ahead with the chosen type even when it lacks
    // the requested properties.
    if (request.insist_on_type && !has_type) return {GpuFailure::memory_type, VK_SUCCESS};
    // A non-zero request.size overrides the driver's requirement.
    const VkDeviceSize size = request.size ? request.size : requirements.size;
    // Size checks come before any driver call, so an oversized request reports too_large without
    // allocating; the heap comparison runs only when heap_limit is set.
    if (size > request.max_allocation || (request.heap_limit && size > heap_size(ctx, type)))
        return {GpuFailure::too_large, VK_SUCCESS};
    if (request.seam_limit) {
        const std::optional<std::uint64_t> limit = test_seam_memory_limit(request.seam_limit);
        // A test-seam limit fails like a real out-of-device-memory allocation, so callers take the
        // same path.
        if (limit && size > *limit) return {GpuFailure::allocate, VK_ERROR_OUT_OF_DEVICE_MEMORY};
    }
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.pNext = request.next;
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    const VkResult result = vkAllocateMemory(ctx.device, &info, nullptr, &memory);
    if (result == VK_SUCCESS) return {};
    // The output is set back to null, so free_memory on it is a no-op.
    memory = VK_NULL_HANDLE;
    return {GpuFailure::allocate, result};
}

void free_memory(VkDevice device, VkDeviceMemory& memory) {
    if (memory) vkFreeMemory(device, memory, nullptr);
    memory = VK_NULL_HANDLE;
}

GpuError create_buffer_handle(const Context& ctx, VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                              const void* next) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.pNext = next;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    const VkResult result = vkCreateBuffer(ctx.device, &info, nullptr, &buffer);
    if (result == VK_SUCCESS) return {};
    buffer = VK_NULL_HANDLE;
    return {GpuFailure::create, result};
}

GpuError create_buffer(const Context& ctx, VkDeviceSize size, VkBufferUsageFlags usage, const MemoryRequest& memory,
                       GpuBuffer& made) {
    // Starting from empty means destroy_buffer frees only the handles actually made.
    made = {};
    if (GpuError e = create_buffer_handle(ctx, size, usage, made.buffer)) return e;
    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(ctx.device, made.buffer, &requirements);
    GpuError error = allocate_memory(ctx, requirements, memory, made.memory);
    if (!error) {
        const VkResult bound = vkBindBufferMemory(ctx.device, made.buffer, made.memory, 0);
        if (bound != VK_SUCCESS) error = {GpuFailure::bind, bound};
    }
    // Covers both a failed allocation and a failed bind; a failed handle creation has already
    // returned with made empty.
    if (error) destroy_buffer(ctx.device, made);
    return error;
}

GpuError create_image(const Context& ctx, const VkImageCreateInfo& info, const MemoryRequest& memory, GpuImage& made) {
    made = {};
    const VkResult created = vkCreateImage(ctx.device, &info, nullptr, &made.image);
    if (created != VK_SUCCESS) {
        made.image = VK_NULL_HANDLE;
        return {GpuFailure::create, created};
    }
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(ctx.device, made.image, &requirements);
    GpuError error = allocate_memory(ctx, requirements, memory, made.memory);
    if (!error) {
        const VkResult bound = vkBindImageMemory(ctx.device, made.image, made.memory, 0);
        if (bound != VK_SUCCESS) error = {GpuFailure::bind, bound};
    }
    if (error) destroy_image(ctx.device, made);
    return error;
}

void destroy_buffer(VkDevice device, GpuBuffer& buffer) {
    if (buffer.buffer) vkDestroyBuffer(device, buffer.buffer, nullptr);
    free_memory(device, buffer.memory);
    buffer = {};
}

void destroy_image(VkDevice device, GpuImage& image) {
    if (image.image) vkDestroyImage(device, image.image, nullptr);
    free_memory(device, image.memory);
    image = {};
}

VkCommandBuffer begin_one_off(const Context& ctx) {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = ctx.command_pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VK_CHECK(vkAllocateCommandBuffers(ctx.device, &info, &command_buffer));
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(command_buffer, &begin));
    return command_buffer;
}

void submit_and_wait(const Context& ctx, std::span<const VkCommandBuffer> buffers, VkFence fence) {
    VkFence own = VK_NULL_HANDLE;
    // A caller's fence is reset here, so it may arrive signalled from an earlier use; otherwise a
    // temporary fence is made and destroyed after the wait.
    if (fence) {
        VK_CHECK(vkResetFences(ctx.device, 1, &fence));
    } else {
        VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        VK_CHECK(vkCreateFence(ctx.device, &info, nullptr, &own));
        fence = own;
    }
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = static_cast<std::uint32_t>(buffers.size());
    submit.pCommandBuffers = buffers.data();
    // No semaphores are waited on or signalled, and the CPU wait below has no timeout.
    VK_CHECK(vkQueueSubmit(ctx.graphics_queue, 1, &submit, fence));
    VK_CHECK(vkWaitForFences(ctx.device, 1, &fence, VK_TRUE, UINT64_MAX));
    if (own) vkDestroyFence(ctx.device, own, nullptr);
}

void finish_one_off(const Context& ctx, VkCommandBuffer command_buffer) {
    VK_CHECK(vkEndCommandBuffer(command_buffer));
    submit_and_wait(ctx, {&command_buffer, 1});
    // Freed only after the wait, when the device no longer uses the buffer.
    vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &command_buffer);
}

void buffer_barrier(VkCommandBuffer command_buffer, VkBuffer buffer, VkPipelineStageFlags from_stage,
                    VkAccessFlags from_access, VkPipelineStageFlags to_stage, VkAccessFlags to_access,
                    VkDeviceSize offset, VkDeviceSize size) {
    VkBufferMemoryBarrier barrier{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
    barrier.srcAccessMask = from_access;
    barrier.dstAccessMask = to_access;
    // Both queue family indices are ignored, so the barrier transfers no ownership between queues.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = buffer;
    barrier.offset = offset;
    barrier.size = size;
    vkCmdPipelineBarrier(command_buffer, from_stage, to_stage, 0, 0, nullptr, 1, &barrier, 0, nullptr);
}

}  // namespace kelto
