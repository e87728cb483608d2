#include "render/screenshot.h"

#include "render/barriers.h"
#include "render/frame_submit.h"
#include "render/gpu.h"
#include "render/png_file.h"
#include "render/vk_check.h"
#include "model/output_file.h"

#include <string_view>

namespace kelto {
namespace {

constexpr const char* capture_stage = "画面保存中";

bool known_format(VkFormat format) {
    switch (format) {
        case VK_FORMAT_B8G8R8A8_UNORM:
        case VK_FORMAT_B8G8R8A8_SRGB:
        case VK_FORMAT_R8G8B8A8_UNORM:
        case VK_FORMAT_R8G8B8A8_SRGB: return true;
        default: return false;
    }
}

void destroy_capture(const Context& ctx, Capture& c) {
    if (c.command_buffer) vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &c.command_buffer);
    if (c.buffer) vkDestroyBuffer(ctx.device, c.buffer, nullptr);
    free_memory(ctx.device, c.memory);
    if (c.fence) vkDestroyFence(ctx.device, c.fence, nullptr);
    if (c.copied) vkDestroySemaphore(ctx.device, c.copied, nullptr);
    c = Capture{};
}

// A failure before anything was submitted: the objects go, the present waits as it would have.
Fatal fail(const Context& ctx, Capture& c, VkSemaphore rendered, VkSemaphore& present_wait,
           const char* reason) {
    destroy_capture(ctx, c);
    present_wait = rendered;
    return stage_failure(capture_stage, reason);
}

// Where the copied image comes from: a swapchain image the present still needs (the frame's
// colour writes ordered by the semaphore the copy waits on), or the offscreen image right after
// the frame's render pass in the same submission.
enum class CopySource { swapchain, offscreen };

// After the copy's fence: the pixels as a PNG file (write_png_file); the capture's objects are
// destroyed either way.
bool write_capture(const Context& ctx, Capture& capture, const std::string& png_path, std::string& error);

// The read-back's buffer (host-visible, host-coherent, width * height * 4 bytes), its memory,
// command buffer and fence for c.extent; null, or the reason with everything made destroyed.
const char* fail_readback(const Context& ctx, Capture& c, const char* reason) {
    destroy_capture(ctx, c);
    return reason;
}

const char* make_readback(const Context& ctx, Capture& c) {
    const VkDeviceSize bytes = VkDeviceSize{c.extent.width} * c.extent.height * 4;

    const MemoryRequest host{.properties = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                             .insist_on_type = true};
    GpuBuffer made;
    const GpuError error = create_buffer(ctx, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, host, made);
    c.buffer = made.buffer;
    c.memory = made.memory;
    switch (error.failure) {
        case GpuFailure::none: break;
        case GpuFailure::create: return fail_readback(ctx, c, "画像用バッファの作成に失敗しました。");
        case GpuFailure::memory_type: return fail_readback(ctx, c, "画像用メモリが見つかりません。");
        case GpuFailure::bind: vk_fail("vkBindBufferMemory", error.result, __FILE__, __LINE__);
        default: return fail_readback(ctx, c, "画像用メモリの確保に失敗しました。");
    }

    allocate_one_off_submission(ctx, c.command_buffer, c.fence);
    return nullptr;
}

void record_copy(VkCommandBuffer cb, VkImage image, const Capture& c, CopySource source) {
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VK_CHECK(vkBeginCommandBuffer(cb, &begin));

    // The render pass left a swapchain image in PRESENT_SRC, where the semaphore wait at the
    // transfer stage orders its colour writes before this transition; the offscreen image is
    // still a colour attachment, and the barrier itself waits for the colour writes.
    const bool swapchain = source == CopySource::swapchain;
    const VkImageMemoryBarrier to_source = image_barrier(
        image, VK_IMAGE_ASPECT_COLOR_BIT,
        swapchain ? VK_IMAGE_LAYOUT_PRESENT_SRC_KHR : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
        VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, swapchain ? 0 : VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
        VK_ACCESS_TRANSFER_READ_BIT);
    vkCmdPipelineBarrier(cb,
                         swapchain ? VK_PIPELINE_STAGE_TRANSFER_BIT : VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                         VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &to_source);

    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    region.bufferRowLength = 0;    // tightly packed
    region.bufferImageHeight = 0;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {c.extent.width, c.extent.height, 1};
    vkCmdCopyImageToBuffer(cb, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, c.buffer, 1, &region);

    // Back to PRESENT_SRC once the copy has read the image; the present waits on our semaphore.
    if (swapchain) {
        const VkImageMemoryBarrier to_present =
            image_barrier(image, VK_IMAGE_ASPECT_COLOR_BIT, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                          VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, 0);
        vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                             nullptr, 0, nullptr, 1, &to_present);
    }

    // The copied bytes made visible to the host read after the fence.
    buffer_barrier(cb, c.buffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                   VK_PIPELINE_STAGE_HOST_BIT, VK_ACCESS_HOST_READ_BIT);
    VK_CHECK(vkEndCommandBuffer(cb));
}

}  // namespace

bool swapchain_pixels_to_rgba(VkFormat format, const std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, std::vector<std::uint8_t>& rgba) {
    if (!known_format(format)) return false;
    const bool bgra = format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        std::uint8_t* q = rgba.data() + i * 4;
        q[0] = bgra ? p[2] : p[0];
        q[1] = p[1];
        q[2] = bgra ? p[0] : p[2];
        q[3] = 255;  // the view is opaque whatever the composite alpha made of the image
    }
    return true;
}

Fatal begin_capture(const Context& ctx, const Targets& t, std::uint32_t image_index, const ViewSize& size,
                    VkSemaphore rendered, Capture& capture, VkSemaphore& present_wait) {
    capture = Capture{};
    present_wait = rendered;
    if (image_index >= t.swapchain_images.size() || size.empty())
        return stage_failure(capture_stage, "保存する画像がありません。");

    VkSurfaceCapabilitiesKHR caps{};
    ctx.get_surface_capabilities(ctx.physical_device, ctx.surface, &caps);
    if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT))
        return stage_failure(capture_stage, "この画面の画像は読み出せないため、保存できません。");
    if (!known_format(ctx.surface_format))
        return stage_failure(capture_stage, "この画面の画素形式は保存できません。");

    capture.extent = t.swapchain_extent;
    capture.format = ctx.surface_format;
    if (const char* reason = make_readback(ctx, capture)) return fail(ctx, capture, rendered, present_wait, reason);
    VkSemaphoreCreateInfo semaphore_info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VK_CHECK(vkCreateSemaphore(ctx.device, &semaphore_info, nullptr, &capture.copied));

    record_copy(capture.command_buffer, t.swapchain_images[image_index].image, capture, CopySource::swapchain);

    const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &rendered;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &capture.command_buffer;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &capture.copied;
    VK_CHECK(vkQueueSubmit(ctx.graphics_queue, 1, &submit, capture.fence));
    present_wait = capture.copied;
    return {};
}

bool finish_capture(const Context& ctx, Capture& capture, const std::string& png_path, std::string& error) {
    if (!capture.fence) {
        error = "no frame was captured";
        return false;
    }
    VK_CHECK(vkWaitForFences(ctx.device, 1, &capture.fence, VK_TRUE, UINT64_MAX));
    // The present that waited on `copied` must be done with it before the semaphore goes.
    VK_CHECK(vkQueueWaitIdle(ctx.present_queue));
    return write_capture(ctx, capture, png_path, error);
}

bool save_offscreen_frame(const Context& ctx, const Targets& t, VkCommandBuffer frame, const std::string& png_path,
                          std::string& error) {
    Capture capture;
    capture.extent = t.swapchain_extent;
    capture.format = ctx.surface_format;
    const char* refused = nullptr;
    if (!t.offscreen_image || !frame || capture.extent.width == 0 || capture.extent.height == 0)
        refused = "保存する画像がありません。";
    else if (!known_format(capture.format))
        refused = "この画面の画素形式は保存できません。";
    else
        refused = make_readback(ctx, capture);
    if (refused) {
        error = stage_failure(capture_stage, refused).message;
        return false;
    }
    record_copy(capture.command_buffer, t.offscreen_image, capture, CopySource::offscreen);

    // The frame and the copy in one submission: the copy's barrier orders it after the frame.
    const VkCommandBuffer buffers[2] = {frame, capture.command_buffer};
    submit_and_wait(ctx, buffers, capture.fence);
    return write_capture(ctx, capture, png_path, error);
}

namespace {

bool write_capture(const Context& ctx, Capture& capture, const std::string& png_path, std::string& error) {
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(ctx.device, capture.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::vector<std::uint8_t> rgba;
    swapchain_pixels_to_rgba(capture.format, static_cast<const std::uint8_t*>(mapped), capture.extent.width,
                             capture.extent.height, rgba);
    vkUnmapMemory(ctx.device, capture.memory);
    const std::uint32_t width = capture.extent.width;
    const std::uint32_t height = capture.extent.height;
    destroy_capture(ctx, capture);

    return write_png_file(png_path, rgba.data(), width, height, error);
}

}  // namespace

bool write_png_file(const std::string& path, const std::uint8_t* rgba, std::uint32_t width,
                    std::uint32_t height, std::string& error) {
    const std::vector<std::uint8_t> png = encode_png_rgba(rgba, width, height);
    std::string reason;
    if (write_file_whole(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), reason))
        return true;
    error = "cannot write " + path + ": " + reason;
    return false;
}

}  // namespace kelto
