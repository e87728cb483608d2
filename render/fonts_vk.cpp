/*
 * Uploads the expanded font atlases into sampled GPU textures. make_font_texture creates a
 * device-local R8 image, fills a host-visible staging buffer with the atlas bytes, records a
 * one-off copy between two layout transitions, waits for it, then adds a view and a sampler.
 * make_font_textures expands each font into the Fonts struct before uploading it, and undoes font
 * A when font B fails. The destroy functions release handles and reset them to null, so teardown
 * can run on partly built or already destroyed textures.
 */
#include "render/fonts_vk.h"

#include "render/barriers.h"
#include "render/gpu.h"
#include "render/trace.h"
#include "render/vk_check.h"

#include <algorithm>
#include <cstring>

namespace kelto {

GpuError make_font_texture(const Context& ctx, std::span<const std::uint8_t> atlas, std::uint32_t width,
                          std::uint32_t height, FontTexture& texture, VkImageUsageFlags extra_usage) {
    const TraceScope trace(TraceStep::vk_init_stb_font);
    const VkDevice device = ctx.device;
    const VkDeviceSize size = VkDeviceSize(width) * height;
    // Cleared first so that on any early return the caller sees null handles, and
    // destroy_font_texture releases only what was made.
    texture = {};

    // The image, in device-local memory.
    VkImageCreateInfo image_info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    image_info.imageType = VK_IMAGE_TYPE_2D;
    image_info.format = VK_FORMAT_R8_UNORM;
    image_info.extent = {width, height, 1};
    image_info.mipLevels = 1;
    image_info.arrayLayers = 1;
    image_info.samples = VK_SAMPLE_COUNT_1_BIT;
    image_info.tiling = VK_IMAGE_TILING_OPTIMAL;
    image_info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | extra_usage;
    image_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    image_info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    GpuImage image;
    const MemoryRequest device_local{.properties = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, .seam_limit = "texture"};
    // create_image frees its own partial work on failure, so nothing is left to undo here.
    if (GpuError e = create_image(ctx, image_info, device_local, image)) return e;
    texture.image = image.image;
    texture.memory = image.memory;

    // The staging buffer, holding exactly the atlas bytes.
    GpuBuffer staging;
    const MemoryRequest host{.properties = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                             .seam_limit = "texture"};
    if (GpuError e = create_buffer(ctx, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, host, staging)) {
        // The image and its memory already exist, so they are released before returning, leaving
        // texture all null again.
        destroy_font_texture(device, texture);
        return e;
    }
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(device, staging.memory, 0, size, 0, &mapped));
    // The copy never reads past the span nor writes past the width * height buffer.
    std::memcpy(mapped, atlas.data(), std::min<std::size_t>(atlas.size(), size));
    vkUnmapMemory(device, staging.memory);

    // Layout to transfer destination, copy, layout to shader read. The stages are the ones the
    // accesses happen in (transfer, then fragment shader), so the copy waits for the first
    // transition and the sampling sees the copied texels.
    const VkCommandBuffer cb = begin_one_off(ctx);
    // UNDEFINED as the old layout lets the driver discard the contents, which the full-size copy
    // overwrites anyway.
    const VkImageMemoryBarrier to_transfer =
        image_barrier(texture.image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &to_transfer);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(cb, staging.buffer, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    const VkImageMemoryBarrier to_shader =
        image_barrier(texture.image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_ACCESS_SHADER_READ_BIT);
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &to_shader);
    finish_one_off(ctx, cb);
    // finish_one_off has already waited for the copy, so the staging buffer can be destroyed at
    // once.
    destroy_buffer(device, staging);

    VkImageViewCreateInfo view_info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view_info.image = texture.image;
    view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = VK_FORMAT_R8_UNORM;
    // The identity swizzle keeps the coverage in the red channel that the shaders read.
    view_info.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                            VK_COMPONENT_SWIZZLE_A};
    view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VK_CHECK(vkCreateImageView(device, &view_info, nullptr, &texture.view));

    VkSamplerCreateInfo sampler_info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sampler_info.magFilter = VK_FILTER_LINEAR;
    sampler_info.minFilter = VK_FILTER_LINEAR;
    sampler_info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    // For the font atlases, filtering that reaches past an atlas edge wraps to the opposite edge,
    // whose border the expansion keeps at 0.
    sampler_info.addressModeU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler_info.addressModeV = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler_info.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    sampler_info.mipLodBias = 0.0f;
    sampler_info.anisotropyEnable = VK_FALSE;
    sampler_info.maxAnisotropy = 1.0f;
    sampler_info.compareEnable = VK_FALSE;
    sampler_info.compareOp = VK_COMPARE_OP_NEVER;
    sampler_info.minLod = 0.0f;
    sampler_info.maxLod = 1.0f;
    sampler_info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    sampler_info.unnormalizedCoordinates = VK_FALSE;
    VK_CHECK(vkCreateSampler(device, &sampler_info, nullptr, &texture.sampler));
    return {};
}

GpuError make_font_textures(const Context& ctx, Fonts& fonts) {
    const TraceScope trace(TraceStep::vk_init_fix_resources);
    // The vector must already hold width x height bytes, because the expansion writes through its
    // raw pointer.
    fonts.atlas_a.resize(std::size_t(FONT_A_WIDTH) * FONT_A_HEIGHT);
    expand_font_a(fonts.glyphs_a.data(), fonts.atlas_a.data());
    if (GpuError e = make_font_texture(ctx, fonts.atlas_a, FONT_A_WIDTH, FONT_A_HEIGHT, fonts.texture_a)) return e;
    fonts.atlas_b.resize(std::size_t(FONT_B_WIDTH) * FONT_B_HEIGHT);
    expand_font_b(fonts.glyphs_b.data(), fonts.atlas_b.data());
    if (GpuError e = make_font_texture(ctx, fonts.atlas_b, FONT_B_WIDTH, FONT_B_HEIGHT, fonts.texture_b)) {
        // Font A's texture already exists; releasing it keeps the all-or-nothing result, while
        // both expanded glyph tables and atlases stay filled.
        destroy_font_texture(ctx.device, fonts.texture_a);
        return e;
    }
    return {};
}

void destroy_font_texture(VkDevice device, FontTexture& texture) {
    if (texture.sampler) vkDestroySampler(device, texture.sampler, nullptr);
    if (texture.view) vkDestroyImageView(device, texture.view, nullptr);
    if (texture.image) vkDestroyImage(device, texture.image, nullptr);
    free_memory(device, texture.memory);
    // Resetting every handle makes a second call a no-op.
    texture = FontTexture{};
}

void destroy_fonts(VkDevice device, Fonts& fonts) {
    // Each texture is handled on its own, so one that was never made is simply skipped.
    destroy_font_texture(device, fonts.texture_a);
    destroy_font_texture(device, fonts.texture_b);
}

}  // namespace kelto
