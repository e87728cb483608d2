// The MVP write reaches every swapchain image's two uniform buffers, byte for byte.
#include "interact/camera_vk.h"

#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <vector>

namespace kelto {
namespace {

// Pairs a buffer with its memory so the test can read the memory back and free both at the end.
struct HostBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// Creates a uniform buffer, gives it host-visible, host-coherent memory and binds it at offset 0,
// so a mapped read sees what was written without a flush or invalidate. Failures are only recorded
// by EXPECT_EQ, so the handles are still returned.
HostBuffer make_uniform_buffer(const Context& ctx, VkDeviceSize size) {
    HostBuffer b;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    EXPECT_EQ(vkCreateBuffer(ctx.device, &info, nullptr, &b.buffer), VK_SUCCESS);
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(ctx.device, b.buffer, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    // The allocation takes the driver's required size, which can be larger than the requested one.
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = memory_type_index(ctx.memory_properties, req.memoryTypeBits,
                                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    EXPECT_EQ(vkAllocateMemory(ctx.device, &alloc, nullptr, &b.memory), VK_SUCCESS);
    vkBindBufferMemory(ctx.device, b.buffer, b.memory, 0);
    return b;
}

// Maps the whole allocation, copies its first size bytes and unmaps it; size must not exceed the
// allocation.
std::vector<unsigned char> contents(VkDevice device, VkDeviceMemory memory, std::size_t size) {
    std::vector<unsigned char> out(size);
    void* mapped = nullptr;
    vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped);
    std::memcpy(out.data(), mapped, size);
    vkUnmapMemory(device, memory);
    return out;
}

TEST(ReDrawUpdataMvp, EveryImageGetsBothBlocks) {
    test::HeadlessDevice dev;
    const VkDevice device = dev.ctx.device;
    std::vector<HostBuffer> buffers;
    // Each of the three images gets a scene block and a coordinate block, and both go into buffers
    // so the cleanup loop frees all six.
    std::vector<SwapchainImageRecord> images(3);
    for (SwapchainImageRecord& image : images) {
        buffers.push_back(make_uniform_buffer(dev.ctx, UNIFORM_DATA_SIZE));
        image.uniform_buffer = buffers.back().buffer;
        image.uniform_memory = buffers.back().memory;
        buffers.push_back(make_uniform_buffer(dev.ctx, UNIFORM_DATA_COORDINATE_SIZE));
        image.uniform_buffer_coordinate = buffers.back().buffer;
        image.uniform_memory_coordinate = buffers.back().memory;
    }
    images.push_back({});  // an image without buffers is skipped

    Camera camera;
    camera_resize(camera, {1, {}, 100.0f}, 800, 600, true);
    // Turning the camera makes the rotation part of the MVP differ from the identity.
    camera.rotation = glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0)) * camera.rotation;
    UniformData scene;
    UniformDataCoordinate triad;
    ReDraw_updata_mvp(device, camera, scene, triad, images);

    // The expected matrices come from the same camera, and memcmp demands exact bytes, not a
    // tolerance.
    const CameraUniformValues expected = camera_uniform_values(camera);
    EXPECT_EQ(std::memcmp(&scene.mvp, &expected.mvp, sizeof(glm::mat4)), 0);
    EXPECT_EQ(std::memcmp(&triad.mvp, &expected.triad_mvp, sizeof(glm::mat4)), 0);
    // Stopping at i + 1 leaves out the last image, whose memory handle is null and cannot be
    // mapped.
    for (std::size_t i = 0; i + 1 < images.size(); ++i) {
        const auto block = contents(device, images[i].uniform_memory, UNIFORM_DATA_SIZE);
        EXPECT_EQ(std::memcmp(block.data(), &scene, UNIFORM_DATA_SIZE), 0) << "image " << i;
        const auto triad_block = contents(device, images[i].uniform_memory_coordinate, UNIFORM_DATA_COORDINATE_SIZE);
        EXPECT_EQ(std::memcmp(triad_block.data(), &triad, UNIFORM_DATA_COORDINATE_SIZE), 0) << "image " << i;
    }

    for (HostBuffer& b : buffers) {
        vkDestroyBuffer(device, b.buffer, nullptr);
        vkFreeMemory(device, b.memory, nullptr);
    }
    // Checked after every buffer is destroyed, so messages from the cleanup are caught too.
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

}  // namespace
}  // namespace kelto
