// Test helpers for pipeline and shader tests on the headless device: plain buffers and images,
// the program's own render passes (targets.h) with a colour format of the test's choosing and
// depth D16, and its select frame, the barrier that
// orders a read-back after the pass's colour writes, and an early device teardown so the
// validation layer's report of leaked objects is counted.
#pragma once

#include "render/barriers.h"
#include "render/descriptors.h"
#include "render/shader_set.h"
#include "render/targets.h"
#include "render/vk_check.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstring>

namespace kelto::test {

// A host-visible, coherent buffer, zeroed; and a device-local 2D image with its view.
struct Buffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};
struct Image {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

inline Buffer make_buffer(const Context& ctx, VkDeviceSize size, VkBufferUsageFlags usage) {
    Buffer b;
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = size;
    info.usage = usage;
    VK_CHECK(vkCreateBuffer(ctx.device, &info, nullptr, &b.buffer));
    VkMemoryRequirements req{};
    vkGetBufferMemoryRequirements(ctx.device, b.buffer, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex = memory_type_index(ctx.memory_properties, req.memoryTypeBits,
                                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VK_CHECK(vkAllocateMemory(ctx.device, &alloc, nullptr, &b.memory));
    VK_CHECK(vkBindBufferMemory(ctx.device, b.buffer, b.memory, 0));
    void* p = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, b.memory, 0, VK_WHOLE_SIZE, 0, &p));
    std::memset(p, 0, req.size);
    vkUnmapMemory(ctx.device, b.memory);
    return b;
}

inline void write(const Context& ctx, const Buffer& b, const void* data, std::size_t size) {
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, b.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::memcpy(mapped, data, size);
    vkUnmapMemory(ctx.device, b.memory);
}

inline Image make_image(const Context& ctx, VkFormat format, std::uint32_t width, std::uint32_t height,
                        VkImageUsageFlags usage, VkImageAspectFlags aspect) {
    Image img;
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    VK_CHECK(vkCreateImage(ctx.device, &info, nullptr, &img.image));
    VkMemoryRequirements req{};
    vkGetImageMemoryRequirements(ctx.device, img.image, &req);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = req.size;
    alloc.memoryTypeIndex =
        memory_type_index(ctx.memory_properties, req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VK_CHECK(vkAllocateMemory(ctx.device, &alloc, nullptr, &img.memory));
    VK_CHECK(vkBindImageMemory(ctx.device, img.image, img.memory, 0));
    VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view.image = img.image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    view.subresourceRange = {aspect, 0, 1, 0, 1};
    VK_CHECK(vkCreateImageView(ctx.device, &view, nullptr, &img.view));
    return img;
}

inline void destroy(VkDevice device, Buffer& b) {
    vkDestroyBuffer(device, b.buffer, nullptr);
    vkFreeMemory(device, b.memory, nullptr);
    b = {};
}
inline void destroy(VkDevice device, Image& img) {
    vkDestroyImageView(device, img.view, nullptr);
    vkDestroyImage(device, img.image, nullptr);
    vkFreeMemory(device, img.memory, nullptr);
    img = {};
}

// What the catalogue is built from besides the passes: the shader modules, the descriptor-set
// layout and the two pipeline layouts, in the view's order; and their teardown.
inline void prepare_pipeline_sources(VkDevice device, ShaderSet& shaders, Descriptors& descriptors) {
    prepare_shader_modules(device, shaders);
    prepare_descriptor_layout(device, descriptors);
    prepare_pipeline_layout_stl(device, descriptors);
    prepare_pipeline_layout_stl_section(device, descriptors);
}

inline void destroy_pipeline_sources(VkDevice device, ShaderSet& shaders, Descriptors& descriptors) {
    destroy_descriptor_layouts(device, descriptors);
    destroy_shader_modules(device, shaders);
}

// The view's main and select passes, made by the view's own functions, with colour in
// `colour_format`. The select pass leaves its colour in TRANSFER_SRC_OPTIMAL, ready for a
// read-back; both are compatible with every pipeline of the catalogue. Freed by
// destroy_render_passes(dev.ctx, targets).
inline Targets make_render_passes(HeadlessDevice& dev, VkFormat colour_format) {
    dev.ctx.surface_format = colour_format;
    dev.ctx.depth_format = VK_FORMAT_D16_UNORM;
    Targets targets;
    targets.select_format = colour_format;
    EXPECT_EQ(prepare_render_pass(dev.ctx, targets).message, "");
    EXPECT_EQ(prepare_render_pass_select_mode(dev.ctx, targets).message, "");
    return targets;
}

// The view's select frame at width x height, made by the view's own functions: both passes, the
// depth image, the select image (B8G8R8A8_UNORM, left in TRANSFER_SRC_OPTIMAL by its pass) and the
// select framebuffer. Freed by destroy_select_frame.
inline Targets make_select_frame(HeadlessDevice& dev, std::int32_t width, std::int32_t height) {
    Targets targets = make_render_passes(dev, VK_FORMAT_B8G8R8A8_UNORM);
    const ViewSize size{width, height};
    EXPECT_EQ(prepare_depth(dev.ctx, targets, size).message, "");
    EXPECT_EQ(prepare_select_image(dev.ctx, targets, size).message, "");
    EXPECT_EQ(prepare_framebuffers_select_mode(dev.ctx, targets, size).message, "");
    return targets;
}

inline void destroy_select_frame(HeadlessDevice& dev, Targets& targets) {
    destroy_select_framebuffer(dev.ctx, targets);
    destroy_select_image(dev.ctx, targets);
    destroy_depth(dev.ctx, targets);
    destroy_render_passes(dev.ctx, targets);
}

// Before copying `image` out after a pass: its colour writes, then the copy's read.
inline void order_readback_after_pass(VkCommandBuffer cb, VkImage image) {
    const VkImageMemoryBarrier b =
        image_barrier(image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT);
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &b);
}

// Destroys the command pool and the device now, while the messenger still listens: any object
// the test left alive is reported as a validation error and counted.
inline void destroy_device_now(HeadlessDevice& dev) {
    vkDeviceWaitIdle(dev.ctx.device);
    vkDestroyCommandPool(dev.ctx.device, dev.ctx.command_pool, nullptr);
    vkDestroyDevice(dev.ctx.device, nullptr);
    dev.ctx.command_pool = VK_NULL_HANDLE;
    dev.ctx.device = VK_NULL_HANDLE;
}

}  // namespace kelto::test
