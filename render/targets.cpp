/*
 * Makes, and tears down, the drawing targets that depend on the view's size, all kept in a
 * Targets. The windowed path runs prepare_swapchain, then prepare_depth and prepare_select_image,
 * then the two render passes, then prepare_framebuffers and prepare_framebuffers_select_mode, then
 * allocate_command_buffers. Without a window, prepare_offscreen_image and
 * prepare_render_pass_offscreen take the place of the swapchain and its pass. The framebuffers
 * need the record views, the shared depth view and the passes to exist already. A failing step
 * returns a Fatal built by stage_failure from the step's stage message. Every destroy piece skips
 * null handles and nulls what it held, so a second call does nothing.
 */
#include "render/targets.h"

#include "render/gpu.h"
#include "render/test_seam.h"
#include "render/trace.h"

#include <algorithm>

namespace kelto {
namespace {

// The stop message prepare_swapchain returns when the surface, after the test seam's filtering,
// offers neither MAILBOX nor FIFO.
const char* const message_present_mode =
    "[ スワップチェーン作成中 ... ]\n\n   > このプレゼントモードはサポートされていません。\n   > 終了します。";

// Calls destroy only when both the device and the handle are set, but always nulls the handle. A
// call after the device is gone therefore just clears the field. It works for vkFreeMemory too,
// because that call shares the (device, handle, allocator) shape.
template <class Handle, class Destroy>
void destroy_handle(VkDevice device, Handle& handle, Destroy destroy) {
    if (device && handle) destroy(device, handle, nullptr);
    handle = VK_NULL_HANDLE;
}

// A device-local 2D image of one level and layer at the view's size, its memory and view.
struct ImageRequest {
    VkFormat format;
    VkImageUsageFlags usage;
    // Used only for the view's subresource range, so a depth image passes the depth aspect here.
    VkImageAspectFlags aspect;
    const char* stage;  // the stop message's stage
};

// The view size is cast to unsigned for the extent, so size must hold a positive width and height.
// Image and memory are written back before the error is checked, so the destroy pieces free
// whatever create_image left in `made`.
Fatal create_view_image(Context& ctx, const ImageRequest& request, const ViewSize& size, VkImage& image,
                   VkDeviceMemory& memory, VkImageView& view) {
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = request.format;
    info.extent = {static_cast<std::uint32_t>(size.view_width), static_cast<std::uint32_t>(size.view_height), 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = request.usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    GpuImage made;
    const GpuError error = create_image(ctx, info, {.properties = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT}, made);
    image = made.image;
    memory = made.memory;
    // Each GpuFailure gets its own stop message; every failure other than create and bind shares
    // the last one.
    switch (error.failure) {
        case GpuFailure::none: break;
        case GpuFailure::create: return stage_failure(request.stage, "イメージの作成に失敗しました。");
        case GpuFailure::bind: return stage_failure(request.stage, "メモリの割り当てに失敗しました。");
        default: return stage_failure(request.stage, "メモリの取得に失敗しました。");
    }

    VkImageViewCreateInfo view_info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    view_info.image = image;
    view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view_info.format = request.format;
    view_info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                            VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    // Mip level 0 of 1 and layer 0 of 1, matching the single-level, single-layer image above.
    view_info.subresourceRange = {request.aspect, 0, 1, 0, 1};
    // On failure, image and memory stay in the caller's fields for the destroy pieces to free.
    if (vkCreateImageView(ctx.device, &view_info, nullptr, &view) != VK_SUCCESS) {
        view = VK_NULL_HANDLE;
        return stage_failure(request.stage, "イメージ・ビューの作成に失敗しました。");
    }
    return {};
}

// Both passes: colour and depth cleared and stored, one subpass, the two external dependencies.
Fatal create_render_pass(Context& ctx, VkFormat color_format, VkImageLayout color_final_layout, VkRenderPass& pass) {
    // Attachment 0 is colour and attachment 1 depth. The UNDEFINED initial layout together with
    // the CLEAR load op discards earlier contents at the start of every pass.
    VkAttachmentDescription attachments[2]{};
    attachments[0].format = color_format;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    attachments[0].finalLayout = color_final_layout;
    // Depth copies colour's samples, load/store ops and initial layout; only the format and the
    // final layout differ.
    attachments[1] = attachments[0];
    attachments[1].format = ctx.depth_format;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

    // The indices follow the attachment array and create_framebuffer's {color, depth} order.
    const VkAttachmentReference color{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &color;
    subpass.pDepthStencilAttachment = &depth;

    VkSubpassDependency dependencies[2]{};
    // All framebuffers, the select one included, share one depth image. This dependency makes the
    // depth writes of an earlier pass finish before this pass's depth tests read or write it.
    dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[0].dstSubpass = 0;
    dependencies[0].srcStageMask =
        VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    dependencies[0].dstStageMask = dependencies[0].srcStageMask;
    dependencies[0].srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    dependencies[0].dstAccessMask =
        VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
    // With no source access, this only makes the colour attachment's layout transition wait for
    // the external colour-output stage. A submission that waits at that stage before the pass
    // therefore also orders the transition.
    dependencies[1].srcSubpass = VK_SUBPASS_EXTERNAL;
    dependencies[1].dstSubpass = 0;
    dependencies[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[1].dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependencies[1].srcAccessMask = 0;
    dependencies[1].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;

    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 2;
    info.pDependencies = dependencies;
    if (vkCreateRenderPass(ctx.device, &info, nullptr, &pass) != VK_SUCCESS) {
        pass = VK_NULL_HANDLE;
        return stage_failure("レンダーパス作成中", "レンダーパスの作成に失敗しました。");
    }
    return {};
}

// Attachment order and count must match the pass made by create_render_pass; the size is cast the
// same way as in create_view_image.
Fatal create_framebuffer(Context& ctx, VkRenderPass pass, VkImageView color, VkImageView depth,
                         const ViewSize& size, VkFramebuffer& framebuffer) {
    const VkImageView attachments[2] = {color, depth};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = pass;
    info.attachmentCount = 2;
    info.pAttachments = attachments;
    info.width = static_cast<std::uint32_t>(size.view_width);
    info.height = static_cast<std::uint32_t>(size.view_height);
    info.layers = 1;
    if (vkCreateFramebuffer(ctx.device, &info, nullptr, &framebuffer) != VK_SUCCESS) {
        framebuffer = VK_NULL_HANDLE;
        return stage_failure("フレームバッファ作成中", "フレームバッファの作成に失敗しました。");
    }
    return {};
}

// A mode is dropped when hidden_by_test_seam returns true for its name. That lets the FIFO and
// none branches of choose_present_mode run on a device offering both modes.
std::vector<VkPresentModeKHR> offered_present_modes(const Context& ctx) {
    std::vector<VkPresentModeKHR> modes = enumerate<VkPresentModeKHR>([&](std::uint32_t* count, VkPresentModeKHR* data) {
        return ctx.get_surface_present_modes(ctx.physical_device, ctx.surface, count, data);
    });
    std::erase_if(modes, [](VkPresentModeKHR m) {
        return (m == VK_PRESENT_MODE_MAILBOX_KHR && hidden_by_test_seam("mailbox")) ||
               (m == VK_PRESENT_MODE_FIFO_KHR && hidden_by_test_seam("fifo"));
    });
    return modes;
}

}  // namespace

// Preference is MAILBOX, then FIFO. For example {IMMEDIATE, FIFO} gives fifo, and an empty list
// gives none.
PresentModeChoice choose_present_mode(const std::vector<VkPresentModeKHR>& offered) {
    const auto has = [&](VkPresentModeKHR m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
    if (has(VK_PRESENT_MODE_MAILBOX_KHR)) return PresentModeChoice::mailbox;
    if (has(VK_PRESENT_MODE_FIFO_KHR)) return PresentModeChoice::fifo;
    return PresentModeChoice::none;
}

VkExtent2D swapchain_extent(const VkSurfaceCapabilitiesKHR& caps, const ViewSize& size) {
    // In Vulkan, a currentExtent width of 0xFFFFFFFF means the swapchain decides the size; any
    // other value is the surface's fixed size.
    if (caps.currentExtent.width != 0xFFFFFFFFu) return caps.currentExtent;
    // Negative sizes become 0 and are then clamped into [min, max]. max(lo, hi) keeps std::clamp's
    // lo<=hi rule. With min 1 and max 4096, a width of -5 gives 1 and a width of 5000 gives 4096.
    const auto clamp = [](std::int32_t v, std::uint32_t lo, std::uint32_t hi) {
        return std::clamp(static_cast<std::uint32_t>(std::max(v, 0)), lo, std::max(lo, hi));
    };
    return {clamp(size.view_width, caps.minImageExtent.width, caps.maxImageExtent.width),
            clamp(size.view_height, caps.minImageExtent.height, caps.maxImageExtent.height)};
}

// Asks for three images, or more if the minimum demands it, capped at the maximum when that is
// non-zero (0 means no cap). For example min 2/max 0 gives 3, min 2/max 2 gives 2, and min 4 gives
// 4.
std::uint32_t swapchain_image_count(const VkSurfaceCapabilitiesKHR& caps) {
    std::uint32_t count = std::max(caps.minImageCount, 3u);
    if (caps.maxImageCount != 0) count = std::min(count, caps.maxImageCount);
    return count;
}

// The first supported mode in the order opaque, pre-multiplied, post-multiplied, inherit; OPAQUE
// when none is flagged.
VkCompositeAlphaFlagBitsKHR composite_alpha(const VkSurfaceCapabilitiesKHR& caps) {
    for (VkCompositeAlphaFlagBitsKHR a :
         {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
          VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR})
        if (caps.supportedCompositeAlpha & a) return a;
    return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

Fatal prepare_swapchain(Context& ctx, Targets& t, ViewSize& size) {
    trace_enter(TraceStep::prepare_swapchain);
    // The old swapchain is passed as oldSwapchain and destroyed after the new one is made, whether
    // creation succeeds or not.
    const VkSwapchainKHR old_swapchain = t.swapchain;
    VkSurfaceCapabilitiesKHR caps{};
    ctx.get_surface_capabilities(ctx.physical_device, ctx.surface, &caps);

    const VkExtent2D extent = swapchain_extent(caps, size);
    // When the surface fixes the extent, the view size follows it, so the depth image, select
    // image and framebuffers made later match the swapchain.
    if (caps.currentExtent.width != 0xFFFFFFFFu) {
        size.view_width = static_cast<std::int32_t>(extent.width);
        size.view_height = static_cast<std::int32_t>(extent.height);
    }
    if (extent.width == 0 || extent.height == 0) {
        // A minimised window: nothing to draw into until it has an area again.
        if (old_swapchain) ctx.destroy_swapchain(ctx.device, old_swapchain, nullptr);
        t.swapchain = VK_NULL_HANDLE;
        // Returns success with no swapchain and no images; the zeroed size reports the empty area.
        size.view_width = size.view_height = 0;
        return {};
    }

    // MAILBOX when offered, otherwise FIFO, which every presenting device offers.
    switch (choose_present_mode(offered_present_modes(ctx))) {
        case PresentModeChoice::mailbox: ctx.present_mode = VK_PRESENT_MODE_MAILBOX_KHR; break;
        case PresentModeChoice::fifo: ctx.present_mode = VK_PRESENT_MODE_FIFO_KHR; break;
        // Returns before the old swapchain is destroyed or t.swapchain is changed.
        case PresentModeChoice::none: return {message_present_mode, true};
    }

    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = ctx.surface;
    info.minImageCount = swapchain_image_count(caps);
    // The format and colour space chosen at start-up for this surface.
    info.imageFormat = ctx.surface_format;
    info.imageColorSpace = ctx.surface_color_space;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    // Colour attachment; also a copy source where offered, for saving a frame to a file.
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // The identity transform when supported, otherwise whatever the surface currently applies.
    info.preTransform = (caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : caps.currentTransform;
    info.compositeAlpha = composite_alpha(caps);
    info.presentMode = ctx.present_mode;
    // Lets the presentation engine skip pixels that another window hides.
    info.clipped = VK_TRUE;
    info.oldSwapchain = old_swapchain;
    // Nulled first so that a failed creation leaves no stale handle in t.swapchain.
    t.swapchain = VK_NULL_HANDLE;
    const VkResult result = ctx.create_swapchain(ctx.device, &info, nullptr, &t.swapchain);
    if (old_swapchain) ctx.destroy_swapchain(ctx.device, old_swapchain, nullptr);
    if (result != VK_SUCCESS) {
        t.swapchain = VK_NULL_HANDLE;
        return stage_failure("スワップチェーン作成中", "スワップチェーンの作成に失敗しました。");
    }
    // The extent is stored only once creation has succeeded.
    t.swapchain_extent = extent;

    const std::vector<VkImage> images = enumerate<VkImage>([&](std::uint32_t* count, VkImage* data) {
        return ctx.get_swapchain_images(ctx.device, t.swapchain, count, data);
    });
    const auto count = static_cast<std::uint32_t>(images.size());
    t.swapchain_image_count = count;
    // Sized from the count the driver returns, which can exceed minImageCount. assign drops the
    // old records without destroying their handles, so destroy_swapchain_images must run first.
    t.swapchain_images.assign(count, SwapchainImageRecord{});
    for (std::uint32_t i = 0; i < count; ++i) {
        SwapchainImageRecord& record = t.swapchain_images[i];
        record.image = images[i];
        VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        view.image = images[i];
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = ctx.surface_format;
        // R, G, B, A in order, the same as the identity swizzle.
        view.components = {VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_G, VK_COMPONENT_SWIZZLE_B,
                           VK_COMPONENT_SWIZZLE_A};
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // Views already made for earlier records stay in t.swapchain_images for
        // destroy_swapchain_images.
        if (vkCreateImageView(ctx.device, &view, nullptr, &record.view) != VK_SUCCESS) {
            record.view = VK_NULL_HANDLE;
            return stage_failure("スワップチェーン作成中", "イメージ・ビューの作成に失敗しました。");
        }
    }
    trace_exit(TraceStep::prepare_swapchain);
    return {};
}

Fatal prepare_depth(Context& ctx, Targets& t, const ViewSize& size) {
    trace_enter(TraceStep::prepare_depth);
    // The depth image can also be a copy source.
    const ImageRequest request{ctx.depth_format,
                               VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                               VK_IMAGE_ASPECT_DEPTH_BIT, "デプス・イメージ作成中"};
    if (Fatal f = create_view_image(ctx, request, size, t.depth_image, t.depth_memory, t.depth_view)) return f;
    trace_exit(TraceStep::prepare_depth);
    return {};
}

Fatal prepare_select_image(Context& ctx, Targets& t, const ViewSize& size) {
    trace_enter(TraceStep::prepare_select_image);
    // The select image's format is fixed, whatever the surface format, and
    // prepare_render_pass_select_mode builds its pass from it.
    t.select_format = VK_FORMAT_B8G8R8A8_UNORM;
    const ImageRequest request{t.select_format, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                               VK_IMAGE_ASPECT_COLOR_BIT, "セレクト・イメージ作成中"};
    if (Fatal f = create_view_image(ctx, request, size, t.select_image, t.select_memory, t.select_view)) return f;
    trace_exit(TraceStep::prepare_select_image);
    return {};
}

Fatal prepare_render_pass(Context& ctx, Targets& t) {
    trace_enter(TraceStep::prepare_render_pass);
    // The pass ends in PRESENT_SRC, so the swapchain image is ready to present right after it.
    if (Fatal f = create_render_pass(ctx, ctx.surface_format, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, t.render_pass)) return f;
    t.render_pass_format = ctx.surface_format;
    trace_exit(TraceStep::prepare_render_pass);
    return {};
}

// One record stands in for the swapchain images, with its view over t.offscreen_image, so
// prepare_framebuffers and allocate_command_buffers treat it like a windowed frame.
// destroy_swapchain_images frees the view, and destroy_offscreen_image frees the image and memory.
Fatal prepare_offscreen_image(Context& ctx, Targets& t, const ViewSize& size) {
    const ImageRequest request{ctx.surface_format, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                               VK_IMAGE_ASPECT_COLOR_BIT, "描画イメージ作成中"};
    t.swapchain_images.assign(1, SwapchainImageRecord{});
    t.swapchain_image_count = 1;
    t.swapchain_extent = {static_cast<std::uint32_t>(size.view_width), static_cast<std::uint32_t>(size.view_height)};
    SwapchainImageRecord& record = t.swapchain_images[0];
    const Fatal failed = create_view_image(ctx, request, size, t.offscreen_image, t.offscreen_memory, record.view);
    // Set even on failure, from whatever create_view_image wrote.
    record.image = t.offscreen_image;
    return failed;
}

Fatal prepare_render_pass_offscreen(Context& ctx, Targets& t) {
    // The pass ends in COLOR_ATTACHMENT_OPTIMAL, since nothing is presented here.
    if (Fatal f = create_render_pass(ctx, ctx.surface_format, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, t.render_pass))
        return f;
    t.render_pass_format = ctx.surface_format;
    return {};
}

// The view is not freed here; it belongs to the record and goes with destroy_swapchain_images.
void destroy_offscreen_image(Context& ctx, Targets& t) {
    destroy_handle(ctx.device, t.offscreen_image, vkDestroyImage);
    destroy_handle(ctx.device, t.offscreen_memory, vkFreeMemory);
}

Fatal prepare_render_pass_select_mode(Context& ctx, Targets& t) {
    trace_enter(TraceStep::prepare_render_pass_select_mode);
    // The select pass ends in TRANSFER_SRC_OPTIMAL, so the image can be copied from straight after
    // it.
    if (Fatal f = create_render_pass(ctx, t.select_format, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, t.render_pass_select))
        return f;
    trace_exit(TraceStep::prepare_render_pass_select_mode);
    return {};
}

Fatal prepare_framebuffers(Context& ctx, Targets& t, const ViewSize& size) {
    trace_enter(TraceStep::prepare_framebuffers);
    // One framebuffer per record, all on the same depth view. The loop stops at the first failure
    // and leaves the earlier framebuffers made.
    for (SwapchainImageRecord& record : t.swapchain_images)
        if (Fatal f = create_framebuffer(ctx, t.render_pass, record.view, t.depth_view, size, record.framebuffer))
            return f;
    trace_exit(TraceStep::prepare_framebuffers);
    return {};
}

Fatal prepare_framebuffers_select_mode(Context& ctx, Targets& t, const ViewSize& size) {
    trace_enter(TraceStep::prepare_framebuffers_select_mode);
    if (Fatal f = create_framebuffer(ctx, t.render_pass_select, t.select_view, t.depth_view, size, t.select_framebuffer))
        return f;
    trace_exit(TraceStep::prepare_framebuffers_select_mode);
    return {};
}

// One primary buffer per record plus the select buffer. The && chain stops allocating after the
// first failure, and the remaining fields keep their values.
Fatal allocate_command_buffers(Context& ctx, Targets& t) {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = ctx.command_pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    bool ok = true;
    for (SwapchainImageRecord& record : t.swapchain_images)
        ok = ok && vkAllocateCommandBuffers(ctx.device, &info, &record.command_buffer) == VK_SUCCESS;
    ok = ok && vkAllocateCommandBuffers(ctx.device, &info, &t.select_command_buffer) == VK_SUCCESS;
    if (!ok) return stage_failure("コマンドバッファ作成中", "コマンドバッファの取得に失敗しました。");
    return {};
}

void destroy_framebuffers(Context& ctx, Targets& t) {
    for (SwapchainImageRecord& record : t.swapchain_images) destroy_handle(ctx.device, record.framebuffer, vkDestroyFramebuffer);
}

void destroy_select_framebuffer(Context& ctx, Targets& t) {
    destroy_handle(ctx.device, t.select_framebuffer, vkDestroyFramebuffer);
}

void destroy_select_image(Context& ctx, Targets& t) {
    destroy_handle(ctx.device, t.select_view, vkDestroyImageView);
    destroy_handle(ctx.device, t.select_image, vkDestroyImage);
    destroy_handle(ctx.device, t.select_memory, vkFreeMemory);
}

void destroy_depth(Context& ctx, Targets& t) {
    destroy_handle(ctx.device, t.depth_view, vkDestroyImageView);
    destroy_handle(ctx.device, t.depth_image, vkDestroyImage);
    destroy_handle(ctx.device, t.depth_memory, vkFreeMemory);
}

void free_select_command_buffer(Context& ctx, Targets& t) {
    // Freed to the pool only when the device, the pool and the buffer all exist.
    if (ctx.device && ctx.command_pool && t.select_command_buffer)
        vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &t.select_command_buffer);
    t.select_command_buffer = VK_NULL_HANDLE;
}

void destroy_swapchain_images(Context& ctx, Targets& t) {
    // Each record's framebuffer, view, command buffer and two uniform buffers with their memory,
    // before the list is emptied.
    for (SwapchainImageRecord& record : t.swapchain_images) {
        destroy_handle(ctx.device, record.framebuffer, vkDestroyFramebuffer);
        destroy_handle(ctx.device, record.view, vkDestroyImageView);
        if (ctx.device && ctx.command_pool && record.command_buffer)
            vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &record.command_buffer);
        record.command_buffer = VK_NULL_HANDLE;
        destroy_handle(ctx.device, record.uniform_buffer, vkDestroyBuffer);
        destroy_handle(ctx.device, record.uniform_memory, vkFreeMemory);
        destroy_handle(ctx.device, record.uniform_buffer_coordinate, vkDestroyBuffer);
        destroy_handle(ctx.device, record.uniform_memory_coordinate, vkFreeMemory);
    }
    t.swapchain_images.clear();
    t.swapchain_image_count = 0;
}

void destroy_swapchain(Context& ctx, Targets& t) {
    // Also checks the entry point, which stays null on the windowless path.
    if (ctx.device && t.swapchain && ctx.destroy_swapchain) ctx.destroy_swapchain(ctx.device, t.swapchain, nullptr);
    t.swapchain = VK_NULL_HANDLE;
}

// Framebuffers go before the views and images they use, and records before the offscreen image
// their view looks at. The swapchain goes last, after its image views. The render passes survive;
// destroy_render_passes frees them.
void destroy_size_dependent_targets(Context& ctx, Targets& t) {
    destroy_framebuffers(ctx, t);
    destroy_select_framebuffer(ctx, t);
    destroy_select_image(ctx, t);
    destroy_depth(ctx, t);
    free_select_command_buffer(ctx, t);
    destroy_swapchain_images(ctx, t);
    destroy_offscreen_image(ctx, t);
    destroy_swapchain(ctx, t);
}

void destroy_render_pass(Context& ctx, Targets& t) {
    destroy_handle(ctx.device, t.render_pass, vkDestroyRenderPass);
    // The recorded format is cleared together with the pass.
    t.render_pass_format = VK_FORMAT_UNDEFINED;
}

void destroy_render_passes(Context& ctx, Targets& t) {
    destroy_render_pass(ctx, t);
    destroy_handle(ctx.device, t.render_pass_select, vkDestroyRenderPass);
}

}  // namespace kelto
