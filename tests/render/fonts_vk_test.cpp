// The font textures: both uploads run clean under validation (synchronisation checks on), the
// images hold exactly the expanded atlases, and the teardown leaves null handles.
#include "render/fonts_vk.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies a font texture (in SHADER_READ_ONLY_OPTIMAL) back to the host and returns it to
// that layout.
std::vector<std::uint8_t> read_back(kelto::test::HeadlessDevice& dev, VkImage image, std::uint32_t width,
                                    std::uint32_t height) {
    const VkDevice device = dev.ctx.device;
    // One byte per texel, as in the atlas vectors: 128 by 62 gives 7936 bytes. The width is
    // widened before the multiply, so the product is computed in 64 bits.
    const VkDeviceSize size = VkDeviceSize(width) * height;
    VkBufferCreateInfo bi{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bi.size = size;
    bi.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    // EXPECT is used because gtest's ASSERT cannot return from a function that returns a value.
    EXPECT_EQ(vkCreateBuffer(device, &bi, nullptr, &buffer), VK_SUCCESS);
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(device, buffer, &req);
    VkMemoryAllocateInfo ai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    ai.allocationSize = req.size;
    // The memory is host visible and coherent, so the mapped bytes show the copy without an
    // explicit invalidate.
    ai.memoryTypeIndex = kelto::memory_type_index(dev.ctx.memory_properties, req.memoryTypeBits,
                                                  VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    EXPECT_EQ(vkAllocateMemory(device, &ai, nullptr, &memory), VK_SUCCESS);
    vkBindBufferMemory(device, buffer, memory, 0);

    // Covers mip level 0 and layer 0 of the colour aspect; with both queue families ignored, no
    // ownership transfer takes place.
    auto barrier = [&](VkCommandBuffer cb, VkImageLayout from, VkImageLayout to, VkAccessFlags src, VkAccessFlags dst,
                       VkPipelineStageFlags src_stage, VkPipelineStageFlags dst_stage) {
        VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
        b.srcAccessMask = src;
        b.dstAccessMask = dst;
        b.oldLayout = from;
        b.newLayout = to;
        b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = image;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(cb, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
    };
    dev.submit_and_wait([&](VkCommandBuffer cb) {
        // The copy needs TRANSFER_SRC_OPTIMAL, and earlier fragment-shader reads must come before
        // the transfer read.
        barrier(cb, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                VK_PIPELINE_STAGE_TRANSFER_BIT);
        VkBufferImageCopy copy{};
        // Buffer row length and image height stay zero, so rows are packed tightly at the image
        // width.
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &copy);
        // Puts the image back in the layout the texture uses for sampling, so later use and
        // teardown find it unchanged.
        barrier(cb, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_ACCESS_TRANSFER_READ_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    });
    std::vector<std::uint8_t> pixels(size);
    void* mapped = nullptr;
    vkMapMemory(device, memory, 0, size, 0, &mapped);
    std::memcpy(pixels.data(), mapped, size);
    vkUnmapMemory(device, memory);
    // The pixels are already copied out, so the staging buffer and its memory are released before
    // returning.
    vkDestroyBuffer(device, buffer, nullptr);
    vkFreeMemory(device, memory, nullptr);
    return pixels;
}

TEST(FontTextures, UploadBothFontsCleanlyAndHoldTheExpandedAtlases) {
    // With synchronisation validation on, a missing or wrong barrier in the upload is reported as
    // a message.
    kelto::test::HeadlessDevice dev({.synchronization_validation = true});
    kelto::Fonts fonts;
    // The returned error tests false when nothing failed.
    ASSERT_FALSE(kelto::make_font_textures(dev.ctx, fonts));

    // The fixed atlas sizes are 128 by 62 and 256 by 60 bytes, that is 7936 and 15360.
    ASSERT_EQ(fonts.atlas_a.size(), 128u * 62u);
    ASSERT_EQ(fonts.atlas_b.size(), 256u * 60u);
    EXPECT_EQ(fonts.atlas_a, kelto::expand_font_a().atlas);
    EXPECT_EQ(fonts.atlas_b, kelto::expand_font_b().atlas);
    // The glyph table kept in Fonts matches a fresh expansion, checked here on the space glyph's
    // advance.
    EXPECT_EQ(fonts.glyphs_a[0].advance_px, kelto::expand_font_a().glyphs[0].advance_px);
    for (const kelto::FontTexture* t : {&fonts.texture_a, &fonts.texture_b}) {
        EXPECT_NE(t->image, VK_NULL_HANDLE);
        EXPECT_NE(t->memory, VK_NULL_HANDLE);
        EXPECT_NE(t->view, VK_NULL_HANDLE);
        EXPECT_NE(t->sampler, VK_NULL_HANDLE);
    }

    kelto::destroy_fonts(dev.ctx.device, fonts);
    for (const kelto::FontTexture* t : {&fonts.texture_a, &fonts.texture_b}) {
        EXPECT_EQ(t->image, VK_NULL_HANDLE);
        EXPECT_EQ(t->memory, VK_NULL_HANDLE);
        EXPECT_EQ(t->view, VK_NULL_HANDLE);
        EXPECT_EQ(t->sampler, VK_NULL_HANDLE);
    }
    kelto::destroy_fonts(dev.ctx.device, fonts);  // a second teardown finds nothing to do
    EXPECT_FALSE(fonts.atlas_a.empty());           // the expanded data stays with the view
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

// The textures as made by make_font_textures cannot be copied from, so these are made the
// same way with copying allowed.
TEST(FontTextures, TextureTexelsAreTheAtlasBytes) {
    kelto::test::HeadlessDevice dev({.synchronization_validation = true});
    for (const kelto::ExpandedFont& font : {kelto::expand_font_a(), kelto::expand_font_b()}) {
        kelto::FontTexture t;
        // The extra TRANSFER_SRC usage lets read_back copy from the image.
        ASSERT_FALSE(kelto::make_font_texture(dev.ctx, font.atlas, font.width, font.height, t,
                                             VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
        EXPECT_EQ(read_back(dev, t.image, font.width, font.height), font.atlas);
        // Each texture is destroyed inside the loop before the next one is made, so the final
        // check covers both teardowns.
        kelto::destroy_font_texture(dev.ctx.device, t);
    }
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

}  // namespace
