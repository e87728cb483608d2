// Fonts: the renderer's two bitmap-font textures and the expanded glyph tables and atlases they
// are made from. Built once by `make_font_textures` on the first paint (after the pipelines),
// never rebuilt on resize or by any command, and destroyed by `destroy_fonts` in the final
// teardown. Every descriptor set points at the same two textures (font A at binding 2, font B
// at binding 3).
//
// A texture is a sampled R8_UNORM image in SHADER_READ_ONLY_OPTIMAL layout, one level, with a
// linear, repeating sampler; the shaders read its red channel as the glyph's alpha. Handles are
// null until created and set back to null when destroyed; destroying twice is harmless.
#pragma once

#include "render/context.h"
#include "render/font_atlas.h"
#include "render/gpu.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>
#include <vector>

namespace kelto {

struct FontTexture {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;  // device-local
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};

struct Fonts {
    GlyphTable glyphs_a{};              // font A: triad, origin and gradation-bar labels
    std::vector<std::uint8_t> atlas_a;  // FONT_A_WIDTH x FONT_A_HEIGHT coverage bytes
    FontTexture texture_a;
    GlyphTable glyphs_b{};              // font B: the product text
    std::vector<std::uint8_t> atlas_b;  // FONT_B_WIDTH x FONT_B_HEIGHT
    FontTexture texture_b;
};

// Expands font A, makes its texture, then the same for font B. Blocks until both uploads are
// done. A texture the device has no memory for comes back as the error, with neither texture
// made.
GpuError make_font_textures(const Context& ctx, Fonts& fonts);

// Uploads one width x height atlas into a new texture through a staging buffer, as one-off work
// on the context's pool; waits for it. The image's usage is TRANSFER_DST | SAMPLED plus
// `extra_usage` (the tests add TRANSFER_SRC to read it back). On failure `texture` stays empty.
GpuError make_font_texture(const Context& ctx, std::span<const std::uint8_t> atlas, std::uint32_t width,
                          std::uint32_t height, FontTexture& texture, VkImageUsageFlags extra_usage = 0);

// Destroys one texture's sampler, view and image and frees its memory; both textures.
// The glyph tables and atlases stay.
void destroy_font_texture(VkDevice device, FontTexture& texture);
void destroy_fonts(VkDevice device, Fonts& fonts);

}  // namespace kelto
