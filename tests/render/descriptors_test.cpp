// Descriptor set layout, pipeline layouts, per-image uniform buffers and sets on the headless
// device: what reaches each buffer, and a clean build and teardown under validation.
#include "render/descriptors.h"

#include "scene/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kelto {
namespace {

// A 1 x 1 texture standing in for a font (never sampled here).
struct StandInTexture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;

    explicit StandInTexture(const Context& ctx) {
        VkImageCreateInfo ii{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
        ii.imageType = VK_IMAGE_TYPE_2D;
        ii.format = VK_FORMAT_R8G8B8A8_UNORM;
        ii.extent = {1, 1, 1};
        ii.mipLevels = 1;
        ii.arrayLayers = 1;
        ii.samples = VK_SAMPLE_COUNT_1_BIT;
        ii.tiling = VK_IMAGE_TILING_OPTIMAL;
        ii.usage = VK_IMAGE_USAGE_SAMPLED_BIT;
        vkCreateImage(ctx.device, &ii, nullptr, &image);
        VkMemoryRequirements req{};
        vkGetImageMemoryRequirements(ctx.device, image, &req);
        VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        ai.allocationSize = req.size;
        for (std::uint32_t i = 0; i < 32; ++i)
            if (req.memoryTypeBits & (1u << i)) { ai.memoryTypeIndex = i; break; }
        vkAllocateMemory(ctx.device, &ai, nullptr, &memory);
        vkBindImageMemory(ctx.device, image, memory, 0);
        VkImageViewCreateInfo vi{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        vi.image = image;
        vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
        vi.format = ii.format;
        vi.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCreateImageView(ctx.device, &vi, nullptr, &view);
        VkSamplerCreateInfo si{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        vkCreateSampler(ctx.device, &si, nullptr, &sampler);
    }
    void destroy(VkDevice device) {
        vkDestroySampler(device, sampler, nullptr);
        vkDestroyImageView(device, view, nullptr);
        vkDestroyImage(device, image, nullptr);
        vkFreeMemory(device, memory, nullptr);
    }
};

void expect_buffer_holds(VkDevice device, const UniformBuffer& ub, const void* data, std::size_t size) {
    void* mapped = nullptr;
    ASSERT_EQ(vkMapMemory(device, ub.memory, 0, VK_WHOLE_SIZE, 0, &mapped), VK_SUCCESS);
    EXPECT_EQ(std::memcmp(mapped, data, size), 0);
    vkUnmapMemory(device, ub.memory);
}

TEST(Descriptors, EveryImageStartsFromTheHostCopiesAndGetsAFullyWrittenSet) {
    test::HeadlessDevice dev;
    const VkDevice device = dev.ctx.device;
    constexpr std::uint32_t images = 3;

    Descriptors d;
    prepare_descriptor_layout(device, d);
    prepare_pipeline_layout_stl(device, d);
    prepare_pipeline_layout_stl_section(device, d);
    // A camera that has moved since construction: new buffers take the current host copies.
    d.uniform_data.mvp[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    d.uniform_data.light2_position = glm::vec4(-4.0f, 5.0f, 6.0f, 1.0f);
    d.uniform_data_coordinate.mvp[0][0] = 0.5f;

    std::array<UniformBuffer, images> scene{}, triad{};
    prepare_uniform_buffer(device, dev.ctx.memory_properties, d.uniform_data, scene);
    prepare_uniform_buffer_coordinate(device, dev.ctx.memory_properties, d.uniform_data_coordinate, triad);
    for (std::uint32_t i = 0; i < images; ++i) {
        SCOPED_TRACE(i);
        expect_buffer_holds(device, scene[i], &d.uniform_data, UNIFORM_DATA_SIZE);
        expect_buffer_holds(device, triad[i], &d.uniform_data_coordinate, UNIFORM_DATA_COORDINATE_SIZE);
    }
    // A camera update rewrites one image's buffer whole.
    d.uniform_data.mv[3] = glm::vec4(7.0f, 8.0f, 9.0f, 1.0f);
    write_uniform_buffer(device, scene[1], &d.uniform_data, UNIFORM_DATA_SIZE);
    expect_buffer_holds(device, scene[1], &d.uniform_data, UNIFORM_DATA_SIZE);

    StandInTexture font_a(dev.ctx), font_b(dev.ctx);
    prepare_descriptor_pool(device, images, d);
    std::array<VkDescriptorSet, images> sets{};
    prepare_descriptor_set(device, d, scene, triad, {font_a.sampler, font_a.view}, {font_b.sampler, font_b.view},
                           sets);
    for (VkDescriptorSet s : sets) EXPECT_NE(s, VK_NULL_HANDLE);

    // The rebuild path: pool and buffers go, layouts stay; then the final teardown.
    destroy_descriptor_pool(device, d);
    destroy_uniform_buffers(device, scene);
    destroy_uniform_buffers(device, triad);
    EXPECT_EQ(d.descriptor_pool, VK_NULL_HANDLE);
    EXPECT_EQ(scene[0].buffer, VK_NULL_HANDLE);
    EXPECT_NE(d.pipeline_layout_stl_section, VK_NULL_HANDLE);
    destroy_descriptor_layouts(device, d);
    font_a.destroy(device);
    font_b.destroy(device);
    test::destroy_device_now(dev);
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

}  // namespace
}  // namespace kelto
