// Descriptor set layout, pipeline layouts, per-image uniform buffers and sets on the headless
// device with the real font textures: what reaches each buffer, and a clean build and teardown
// under validation.
#include "render/descriptors.h"

#include "render/fonts_vk.h"
#include "scene/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelto {
namespace {

void expect_memory_holds(VkDevice device, VkDeviceMemory memory, const void* data, std::size_t size) {
    void* mapped = nullptr;
    ASSERT_EQ(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped), VK_SUCCESS);
    EXPECT_EQ(std::memcmp(mapped, data, size), 0);
    vkUnmapMemory(device, memory);
}

TEST(Descriptors, EveryImageStartsFromTheHostCopiesAndGetsAFullyWrittenSet) {
    test::HeadlessDevice dev;
    const VkDevice device = dev.ctx.device;
    std::vector<SwapchainImageRecord> images(3);

    Descriptors d;
    prepare_descriptor_layout(device, d);
    prepare_pipeline_layout_stl(device, d);
    prepare_pipeline_layout_stl_section(device, d);
    // A camera that has moved since construction: new buffers take the current host copies.
    d.uniform_data.mvp[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    d.uniform_data.light2_position = glm::vec4(-4.0f, 5.0f, 6.0f, 1.0f);
    d.uniform_data_coordinate.mvp[0][0] = 0.5f;

    prepare_uniform_buffer(dev.ctx, d.uniform_data, images);
    prepare_uniform_buffer_coordinate(dev.ctx, d.uniform_data_coordinate, images);
    for (const SwapchainImageRecord& image : images) {
        expect_memory_holds(device, image.uniform_memory, &d.uniform_data, UNIFORM_DATA_SIZE);
        expect_memory_holds(device, image.uniform_memory_coordinate, &d.uniform_data_coordinate,
                            UNIFORM_DATA_COORDINATE_SIZE);
    }
    // A camera update rewrites one image's buffer whole.
    d.uniform_data.mv[3] = glm::vec4(7.0f, 8.0f, 9.0f, 1.0f);
    write_uniform_buffer(device, images[1].uniform_memory, &d.uniform_data, UNIFORM_DATA_SIZE);
    expect_memory_holds(device, images[1].uniform_memory, &d.uniform_data, UNIFORM_DATA_SIZE);

    Fonts fonts;
    make_font_textures(dev.ctx, fonts);
    prepare_descriptor_pool(device, static_cast<std::uint32_t>(images.size()), d);
    prepare_descriptor_set(device, d, fonts.texture_a, fonts.texture_b, images);
    for (const SwapchainImageRecord& image : images) EXPECT_NE(image.descriptor_set, VK_NULL_HANDLE);

    // The rebuild path: pool and buffers go, layouts stay; then the final teardown.
    destroy_descriptor_pool(device, d);
    destroy_uniform_buffers(device, images);
    EXPECT_EQ(d.descriptor_pool, VK_NULL_HANDLE);
    EXPECT_EQ(images[0].uniform_buffer, VK_NULL_HANDLE);
    EXPECT_EQ(images[2].uniform_memory_coordinate, VK_NULL_HANDLE);
    EXPECT_NE(d.pipeline_layout_stl_section, VK_NULL_HANDLE);
    destroy_descriptor_layouts(device, d);
    destroy_descriptor_layouts(device, d);  // a second teardown skips the null handles
    destroy_fonts(device, fonts);
    test::destroy_device_now(dev);  // reports anything left alive
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

}  // namespace
}  // namespace kelto
