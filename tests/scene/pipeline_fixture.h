// Test helpers for pipeline and shader tests on the headless device: the program's own render
// passes (targets.h) with a colour format of the test's choosing and depth D16, the barrier that
// orders a read-back after the pass's colour writes, and an early device teardown so the
// validation layer's report of leaked objects is counted.
#pragma once

#include "render/barriers.h"
#include "render/descriptors.h"
#include "render/shader_set.h"
#include "render/targets.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

namespace kelto::test {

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
