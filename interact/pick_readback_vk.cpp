/*
 * Reads single pixels back from the GPU, from either the pick colour image or the depth image.
 * Each read records one-off work that moves the image into transfer-source layout and copies one
 * texel into a small host-visible buffer. It then restores the image's layout and makes the buffer
 * write visible to the host, and waits before the buffer is mapped. ReDraw_pick_file submits the
 * pre-recorded selection command buffer and waits on its fence. Depth texels are decoded from the
 * context's depth format into 0..1.
 */
#include "interact/pick_readback_vk.h"

#include "render/barriers.h"
#include "render/gpu.h"
#include "render/trace.h"
#include "render/vk_check.h"

#include <cstring>

namespace kelto {
namespace {

// Room for one texel of any colour or depth format read here (bufferOffset 0 keeps the
// 4-byte alignment that depth copies need).
constexpr VkDeviceSize TEXEL_BUFFER_SIZE = 16;

// How one pixel of an image comes over: the layout it is in, the stages and accesses that
// last wrote it, and the barrier that hands it back afterwards.
struct PixelSource {
    VkImage image = VK_NULL_HANDLE;
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;          // the aspect copied
    VkImageAspectFlags barrier_aspect = VK_IMAGE_ASPECT_COLOR_BIT;  // every aspect of the format
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;  // before and after the copy
    // Serves as the source stage of the first barrier and the destination stage of the barrier
    // back.
    VkPipelineStageFlags write_stages = 0;
    VkAccessFlags write_access = 0;
    VkAccessFlags next_access = 0;  // what the next pass does to it after the copy
};

// Copies texel (x, y) of `src` into `buffer` as one-off work and waits.
void copy_texel(const Context& ctx, const PixelSource& src, std::int32_t x, std::int32_t y, VkBuffer buffer) {
    const VkCommandBuffer cb = begin_one_off(ctx);

    // After the last writes, into TRANSFER_SRC_OPTIMAL.
    const VkImageMemoryBarrier to_transfer =
        image_barrier(src.image, src.barrier_aspect, src.layout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, src.write_access,
                      VK_ACCESS_TRANSFER_READ_BIT);
    // The last writers' stages and accesses are the source, so the copy cannot read before those
    // writes finish.
    vkCmdPipelineBarrier(cb, src.write_stages, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1,
                         &to_transfer);

    VkBufferImageCopy region{};
    // Mip 0, layer 0, one layer; a depth copy names the depth aspect alone, while the barriers
    // cover every aspect of a combined format.
    region.imageSubresource = {src.aspect, 0, 0, 1};
    // With bufferOffset, row length and image height left at zero, the single texel lands tightly
    // packed at the buffer's start.
    region.imageOffset = {x, y, 0};
    region.imageExtent = {1, 1, 1};
    vkCmdCopyImageToBuffer(cb, src.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &region);

    // Back to where the next pass expects it, after the copy's read.
    const VkImageMemoryBarrier back = image_barrier(src.image, src.barrier_aspect, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                                    src.layout, 0, src.next_access);
    // The source access is 0 because the copy only read the image. Waiting in write_stages makes
    // the next pass's writes wait for the copy.
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, src.write_stages, 0, 0, nullptr, 0, nullptr, 1, &back);
    // The transfer write must become visible to host reads before read_texel maps the buffer.
    buffer_barrier(cb, buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT,
                   VK_ACCESS_HOST_READ_BIT);
    finish_one_off(ctx, cb);
}

// The four bytes of texel (x, y) of `src`, through a one-texel host buffer; none when the
// device has no memory for that buffer.
std::optional<std::array<std::uint8_t, 4>> read_texel(const Context& ctx, const PixelSource& src, std::int32_t x,
                                                      std::int32_t y) {
    const MemoryRequest host{.properties = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT};
    GpuBuffer b;
    // A non-zero result from create_buffer ends the read with none, before any GPU work is done.
    if (create_buffer(ctx, TEXEL_BUFFER_SIZE, VK_BUFFER_USAGE_TRANSFER_DST_BIT, host, b)) return std::nullopt;
    copy_texel(ctx, src, x, y, b.buffer);
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, b.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::array<std::uint8_t, 4> texel;
    // Only the first four bytes are kept; the rest of the 16-byte buffer is room for larger
    // formats.
    std::memcpy(texel.data(), mapped, texel.size());
    vkUnmapMemory(ctx.device, b.memory);
    // The buffer is created and destroyed on each read.
    destroy_buffer(ctx.device, b);
    return texel;
}

bool inside(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace

void ReDraw_pick_file(const Context& ctx, const Targets& t) {
    trace_enter(TraceStep::ReDraw_pick_file);
    // Without a device, selection command buffer or fence, nothing is submitted.
    if (!ctx.device || !t.select_command_buffer || !ctx.select_fence) return;
    submit_and_wait(ctx, {&t.select_command_buffer, 1}, ctx.select_fence);
    trace_exit(TraceStep::ReDraw_pick_file);
}

std::optional<std::array<std::uint8_t, 3>> glReadPixels_color(const Context& ctx, const Targets& t, std::int32_t x,
                                                               std::int32_t y, std::int32_t width,
                                                               std::int32_t height) {
    // Coordinates outside the given view size return none before any GPU work.
    if (!ctx.device || !t.select_image || !inside(x, y, width, height)) return std::nullopt;
    trace_readback_enter(TraceReadback::color);
    // The selection image is taken from TRANSFER_SRC_OPTIMAL and returned to the same layout
    // afterwards.
    const PixelSource src{t.select_image,
                          VK_IMAGE_ASPECT_COLOR_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT,
                          VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                          VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                          VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                          VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT};
    const std::optional<std::array<std::uint8_t, 4>> texel = read_texel(ctx, src, x, y);
    trace_readback_exit(TraceReadback::color);
    if (!texel) return std::nullopt;
    const std::array<std::uint8_t, 4>& bgra = *texel;
    // For an RGBA format the first three bytes are kept in order; any other format is read as
    // BGRA, so bytes (10, 20, 30, 255) give (30, 20, 10).
    if (t.select_format == VK_FORMAT_R8G8B8A8_UNORM) return std::array<std::uint8_t, 3>{bgra[0], bgra[1], bgra[2]};
    return std::array<std::uint8_t, 3>{bgra[2], bgra[1], bgra[0]};
}

std::optional<float> decode_depth(VkFormat format, const std::uint8_t* texel) {
    switch (format) {
        // A 16-bit depth is divided by 65535, so 32768 gives about 0.50001.
        case VK_FORMAT_D16_UNORM:
        case VK_FORMAT_D16_UNORM_S8_UINT: {
            std::uint16_t v;
            std::memcpy(&v, texel, sizeof v);
            return static_cast<float>(v) / 65535.0f;
        }
        case VK_FORMAT_X8_D24_UNORM_PACK32:
        case VK_FORMAT_D24_UNORM_S8_UINT: {
            std::uint32_t v;
            std::memcpy(&v, texel, sizeof v);
            // The depth sits in the low 24 bits; the top 8 bits are masked because they are not
            // depth.
            return static_cast<float>(v & 0xFFFFFFu) / 16777215.0f;
        }
        case VK_FORMAT_D32_SFLOAT:
        case VK_FORMAT_D32_SFLOAT_S8_UINT: {
            float v;
            std::memcpy(&v, texel, sizeof v);
            // A float depth is clamped into 0..1.
            return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        }
        // Formats not listed give none rather than a wrong value.
        default: return std::nullopt;
    }
}

std::optional<float> glReadPixels_depth(const Context& ctx, const Targets& t, std::int32_t x, std::int32_t y,
                                        std::int32_t width, std::int32_t height) {
    if (!ctx.device || !t.depth_image || !inside(x, y, width, height)) return std::nullopt;
    trace_readback_enter(TraceReadback::depth);
    // Formats with a stencil part need the stencil aspect in their barriers as well.
    const bool stencil = ctx.depth_format == VK_FORMAT_D16_UNORM_S8_UINT ||
                         ctx.depth_format == VK_FORMAT_D24_UNORM_S8_UINT ||
                         ctx.depth_format == VK_FORMAT_D32_SFLOAT_S8_UINT;
    const PixelSource src{t.depth_image,
                          VK_IMAGE_ASPECT_DEPTH_BIT,
                          VK_IMAGE_ASPECT_DEPTH_BIT | (stencil ? VkImageAspectFlags{VK_IMAGE_ASPECT_STENCIL_BIT} : VkImageAspectFlags{0}),
                          VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
                          VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                          VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                          VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT};
    const std::optional<std::array<std::uint8_t, 4>> texel = read_texel(ctx, src, x, y);
    trace_readback_exit(TraceReadback::depth);
    if (!texel) return std::nullopt;
    // The texel is decoded with the context's depth format, the same one the stencil check used.
    return decode_depth(ctx.depth_format, texel->data());
}

}  // namespace kelto
