// The GPU toolkit: the one way the renderer makes buffers and images with their memory, runs
// one-off work on the queue, and lists what Vulkan reports in its count-then-fill calls.
//
// Failure policy: a creation or allocation that a full device or an oversized request can make
// fail comes back as a GpuError the caller acts on (refuses a file, stops with a message); only a
// result that means an internal fault goes through VK_CHECK. No message text is chosen here: the
// caller names the stage and the reason.
//
// Every allocation goes through allocate_memory, every buffer through create_buffer_handle, every
// one-off submission through submit_and_wait. Handles are null until made and set back to null
// by their destroy; destroying a null handle is harmless. UI thread only, except where a caller
// says otherwise.
#pragma once

#include "render/context.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kelto {

// Which step of making a GPU object failed.
enum class GpuFailure : std::uint8_t {
    none,
    create,       // vkCreateBuffer / vkCreateImage refused (`result` says why)
    too_large,    // larger than one allocation or its memory heap may be
    memory_type,  // no memory type has the required properties (when the request insists)
    allocate,     // vkAllocateMemory failed (`result` says why)
    bind,         // binding the memory failed
};

struct GpuError {
    GpuFailure failure = GpuFailure::none;
    VkResult result = VK_SUCCESS;

    explicit operator bool() const { return failure != GpuFailure::none; }
    // The device (or host) had no memory left for it.
    bool out_of_memory() const {
        return result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY;
    }
};

// What the new memory must be and may be.
struct MemoryRequest {
    VkMemoryPropertyFlags properties = 0;
    std::uint32_t allowed_types = ~0u;          // narrows the requirements' types (imported pages)
    VkDeviceSize max_allocation = ~VkDeviceSize{0};  // one allocation's limit; beyond: too_large
    bool heap_limit = false;        // also too_large beyond the type's heap (the test seam's heap)
    bool insist_on_type = false;    // memory_type when no type has `properties` (else the first allowed)
    VkDeviceSize size = 0;          // the allocation's size; 0: the requirements' size
    const void* next = nullptr;     // VkMemoryAllocateInfo's chain (a host-pointer import)
    // The test seam's limit this allocation obeys ("texture", "uniform"; render/test_seam.h).
    const char* seam_limit = nullptr;
};

// A buffer and its own memory, bound.
struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// A 2D image of one level and layer and its own memory, bound.
struct GpuImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// The memory type for `type_bits` with every flag of `properties`: the lowest such index, or the
// lowest allowed one when none has them all (memory_type_index's rule).
std::uint32_t choose_memory_type(const Context& ctx, std::uint32_t type_bits, VkMemoryPropertyFlags properties);
// The size of the heap memory type `type` draws from, no larger than the test seam's heap.
VkDeviceSize heap_size(const Context& ctx, std::uint32_t type);

// New memory for an object with these requirements; on failure `memory` stays null.
GpuError allocate_memory(const Context& ctx, const VkMemoryRequirements& requirements, const MemoryRequest& request,
                         VkDeviceMemory& memory);
// Frees memory made by allocate_memory (null is skipped) and sets it to null.
void free_memory(VkDevice device, VkDeviceMemory& memory);

// The bare buffer (no memory), with `next` as its create info's chain.
GpuError create_buffer_handle(const Context& ctx, VkDeviceSize size, VkBufferUsageFlags usage, VkBuffer& buffer,
                              const void* next = nullptr);
// A buffer of `size` bytes with its memory, bound; on failure nothing is left behind.
GpuError create_buffer(const Context& ctx, VkDeviceSize size, VkBufferUsageFlags usage, const MemoryRequest& memory,
                       GpuBuffer& made);
// An image of `info` with its memory, bound; on failure nothing is left behind.
GpuError create_image(const Context& ctx, const VkImageCreateInfo& info, const MemoryRequest& memory, GpuImage& made);
void destroy_buffer(VkDevice device, GpuBuffer& buffer);
void destroy_image(VkDevice device, GpuImage& image);

// One primary command buffer from the context's pool, begun for one submission.
VkCommandBuffer begin_one_off(const Context& ctx);
// Submits `buffers` (recorded and ended) on the queue and waits until they are done, with
// `fence` (reset first, signalled after) or, when null, a fence made and destroyed here.
void submit_and_wait(const Context& ctx, std::span<const VkCommandBuffer> buffers, VkFence fence = VK_NULL_HANDLE);
// Ends a one-off command buffer from begin_one_off, submits it, waits and frees it.
void finish_one_off(const Context& ctx, VkCommandBuffer command_buffer);

// A buffer barrier over `size` bytes from `offset` (VK_WHOLE_SIZE: to the end), recorded between
// the two stages.
void buffer_barrier(VkCommandBuffer command_buffer, VkBuffer buffer, VkPipelineStageFlags from_stage,
                    VkAccessFlags from_access, VkPipelineStageFlags to_stage, VkAccessFlags to_access,
                    VkDeviceSize offset = 0, VkDeviceSize size = VK_WHOLE_SIZE);

// Vulkan's count-then-fill enumerations: `call(count, data)` asked once for the count and once
// to fill; the list it filled (shorter when the second call gave fewer).
template <class T, class Call>
std::vector<T> enumerate(Call&& call) {
    std::uint32_t count = 0;
    call(&count, static_cast<T*>(nullptr));
    std::vector<T> items(count);
    if (count > 0) call(&count, items.data());
    items.resize(count);
    return items;
}

}  // namespace kelto
