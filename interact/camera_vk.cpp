/*
 * Recomputes the camera's uniform blocks on the host once, then copies them into the two uniform
 * buffers of each swapchain image by mapping, copying and unmapping each memory in turn.
 */
#include "interact/camera_vk.h"

#include "render/trace.h"
#include "render/vk_check.h"

#include <cstring>

namespace kelto {
namespace {

void copy_to(VkDevice device, VkDeviceMemory memory, const void* data, std::size_t size) {
    // A null memory is skipped without error, so images without a uniform buffer do not stop the
    // loops.
    if (!memory) return;
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::memcpy(mapped, data, size);
    vkUnmapMemory(device, memory);  // coherent: no flush
}

}  // namespace

void ReDraw_updata_mvp(VkDevice device, Camera& camera, UniformData& uniform_data,
                       UniformDataCoordinate& uniform_data_coordinate,
                       std::span<const SwapchainImageRecord> images) {
    trace_enter(TraceStep::ReDraw_updata_mvp);
    // The host blocks are refreshed once, before either loop, so every image receives the same
    // bytes.
    update_uniform_blocks(camera, uniform_data, uniform_data_coordinate);
    for (const SwapchainImageRecord& image : images)
        copy_to(device, image.uniform_memory, &uniform_data, UNIFORM_DATA_SIZE);
    for (const SwapchainImageRecord& image : images)
        copy_to(device, image.uniform_memory_coordinate, &uniform_data_coordinate, UNIFORM_DATA_COORDINATE_SIZE);
    trace_exit(TraceStep::ReDraw_updata_mvp);
}

}  // namespace kelto
