#include "render/fonts_vk.h"

#include "render/barriers.h"
#include "render/trace.h"
#include "render/vk_check.h"

#include <algorithm>
#include <cstring>

namespace kelto {
namespace {

VkDeviceMemory allocate(const Context& ctx, const VkMemoryRequirements& requirements, VkMemoryPropertyFlags flags) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = requirements.size;
    info.memoryTypeIndex = memory_type_index(ctx.memory_properties, requirements.memoryTypeBits, flags);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VK_CHECK(vkAllocateMemory(ctx.device, &info, nullptr, &memory));
    return memory;
}

}  // namespace

FontTexture vk_init_stb_font(const Context& ctx, std::span<const std::uint8_t> atlas, std::uint32_t width,
                             std::uint32_t height, VkImageUsageFlags extra_usage) {
    trace_enter(TraceStep::vk_init_stb_font);
    const VkDevice device = ctx.device;
    const VkDeviceSize size = VkDeviceSize(width) * height;
    FontTexture texture;

    // A transient pool with one primary command buffer.
    VkCommandPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool_info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool_info.queueFamilyIndex = ctx.graphics_queue_family;
    VkCommandPool pool = VK_NULL_HANDLE;
    VK_CHECK(vkCreateCommandPool(device, &pool_info, nullptr, &pool));
    VkCommandBufferAllocateInfo cb_info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    cb_info.commandPool = pool;
    cb_info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    cb_info.commandBufferCount = 1;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    VK_CHECK(vkAllocateCommandBuffers(device, &cb_info, &cb));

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
    VK_CHECK(vkCreateImage(device, &image_info, nullptr, &texture.image));
    VkMemoryRequirements image_requirements;
    vkGetImageMemoryRequirements(device, texture.image, &image_requirements);
    texture.memory = allocate(ctx, image_requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VK_CHECK(vkBindImageMemory(device, texture.image, texture.memory, 0));

    // The staging buffer, holding exactly the atlas bytes.
    VkBufferCreateInfo buffer_info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    buffer_info.size = size;
    buffer_info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    buffer_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer staging = VK_NULL_HANDLE;
    VK_CHECK(vkCreateBuffer(device, &buffer_info, nullptr, &staging));
    VkMemoryRequirements staging_requirements;
    vkGetBufferMemoryRequirements(device, staging, &staging_requirements);
    const VkDeviceMemory staging_memory = allocate(
        ctx, staging_requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VK_CHECK(vkBindBufferMemory(device, staging, staging_memory, 0));
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(device, staging_memory, 0, size, 0, &mapped));
    std::memcpy(mapped, atlas.data(), std::min<std::size_t>(atlas.size(), size));
    vkUnmapMemory(device, staging_memory);

    // Layout to transfer destination, copy, layout to shader read. The stages are the ones the
    // accesses happen in (transfer, then fragment shader), so the copy waits for the first
    // transition and the sampling sees the copied texels.
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    VK_CHECK(vkBeginCommandBuffer(cb, &begin));
    const VkImageMemoryBarrier to_transfer =
        image_barrier(texture.image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &to_transfer);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(cb, staging, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    const VkImageMemoryBarrier to_shader =
        image_barrier(texture.image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                      VK_ACCESS_SHADER_READ_BIT);
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &to_shader);
    VK_CHECK(vkEndCommandBuffer(cb));

    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cb;
    VK_CHECK(vkQueueSubmit(ctx.graphics_queue, 1, &submit, VK_NULL_HANDLE));
    VK_CHECK(vkQueueWaitIdle(ctx.graphics_queue));

    vkFreeCommandBuffers(device, pool, 1, &cb);
    vkFreeMemory(device, staging_memory, nullptr);
    vkDestroyBuffer(device, staging, nullptr);
    vkDestroyCommandPool(device, pool, nullptr);

    VkImageViewCreateInfo view_info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view_info.image = texture.image;
    view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = VK_FORMAT_R8_UNORM;
    view_info.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                            VK_COMPONENT_SWIZZLE_A};
    view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VK_CHECK(vkCreateImageView(device, &view_info, nullptr, &texture.view));

    VkSamplerCreateInfo sampler_info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sampler_info.magFilter = VK_FILTER_LINEAR;
    sampler_info.minFilter = VK_FILTER_LINEAR;
    sampler_info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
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
    trace_exit(TraceStep::vk_init_stb_font);
    return texture;
}

void vk_init_fix_resources(const Context& ctx, Fonts& fonts) {
    trace_enter(TraceStep::vk_init_fix_resources);
    fonts.atlas_a.resize(std::size_t(FONT_A_WIDTH) * FONT_A_HEIGHT);
    expand_font_a(fonts.glyphs_a.data(), fonts.atlas_a.data());
    fonts.texture_a = vk_init_stb_font(ctx, fonts.atlas_a, FONT_A_WIDTH, FONT_A_HEIGHT);
    fonts.atlas_b.resize(std::size_t(FONT_B_WIDTH) * FONT_B_HEIGHT);
    expand_font_b(fonts.glyphs_b.data(), fonts.atlas_b.data());
    fonts.texture_b = vk_init_stb_font(ctx, fonts.atlas_b, FONT_B_WIDTH, FONT_B_HEIGHT);
    trace_exit(TraceStep::vk_init_fix_resources);
}

void destroy_fonts(VkDevice device, Fonts& fonts) {
    for (FontTexture* t : {&fonts.texture_a, &fonts.texture_b}) {
        if (t->sampler) vkDestroySampler(device, t->sampler, nullptr);
        if (t->view) vkDestroyImageView(device, t->view, nullptr);
        if (t->image) vkDestroyImage(device, t->image, nullptr);
        if (t->memory) vkFreeMemory(device, t->memory, nullptr);
        *t = FontTexture{};
    }
}

}  // namespace kelto
