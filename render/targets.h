// Targets: every image the renderer draws into and the passes that draw into them — the
// swapchain with one record per image, the depth image shared by all framebuffers, the offscreen
// select image that picking reads back, the main and select render passes, the framebuffers.
//
// The passes are made once at start-up and live until the final teardown (the main pass is made
// again only when the window's surface gives another colour format than the one it was made for,
// before the first frame). Everything else is
// rebuilt on every resize and full rebuild, always at the view's current size; a zero-sized view
// builds nothing. Plain members, null until created; every destroy_* skips null handles and
// nulls what it destroyed. UI thread only; teardowns wait for the device first.
#pragma once

#include "render/context.h"
#include "render/fatal.h"

#include <cstdint>
#include <vector>

namespace kelto {

// One per swapchain image. prepare_swapchain fills image and view and nulls the rest.
struct SwapchainImageRecord {
    VkImage image = VK_NULL_HANDLE;                 // owned by the swapchain
    VkImageView view = VK_NULL_HANDLE;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VkBuffer uniform_buffer = VK_NULL_HANDLE;
    VkDeviceMemory uniform_memory = VK_NULL_HANDLE;
    VkBuffer uniform_buffer_coordinate = VK_NULL_HANDLE;
    VkDeviceMemory uniform_memory_coordinate = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    VkDescriptorSet descriptor_set = VK_NULL_HANDLE; // freed with its pool
};

// The view's client size in pixels and the previous paint's, refreshed at every paint.
// prepare_swapchain may replace the current pair with the surface's fixed extent.
struct ViewSize {
    std::int32_t view_width = 0;
    std::int32_t view_height = 0;
    std::int32_t prev_view_width = 0;
    std::int32_t prev_view_height = 0;

    bool empty() const { return view_width <= 0 || view_height <= 0; }
    bool changed() const { return view_width != prev_view_width || view_height != prev_view_height; }
};

struct Targets {
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    std::uint32_t swapchain_image_count = 0;
    std::vector<SwapchainImageRecord> swapchain_images;
    std::uint32_t current_image_index = 0;
    VkExtent2D swapchain_extent{};

    VkImage depth_image = VK_NULL_HANDLE;           // attachment 1 of every framebuffer
    VkDeviceMemory depth_memory = VK_NULL_HANDLE;
    VkImageView depth_view = VK_NULL_HANDLE;

    VkImage select_image = VK_NULL_HANDLE;          // the picking target
    VkDeviceMemory select_memory = VK_NULL_HANDLE;
    VkImageView select_view = VK_NULL_HANDLE;
    VkFormat select_format = VK_FORMAT_B8G8R8A8_UNORM;

    VkRenderPass render_pass = VK_NULL_HANDLE;        // main pass, made once
    VkFormat render_pass_format = VK_FORMAT_UNDEFINED; // the colour format the main pass was made for
    VkRenderPass render_pass_select = VK_NULL_HANDLE; // select-mode pass, made once
    VkFramebuffer select_framebuffer = VK_NULL_HANDLE;

    VkCommandBuffer select_command_buffer = VK_NULL_HANDLE;

    // Without a window: the colour image that stands in for the swapchain's (the one record's
    // image; its view belongs to the record).
    VkImage offscreen_image = VK_NULL_HANDLE;
    VkDeviceMemory offscreen_memory = VK_NULL_HANDLE;
};

// Creation, in the order the rebuilds call them. A swapchain whose surface reports a zero extent
// (a minimised window) is not created: `swapchain` stays null and the size becomes empty.
[[nodiscard]] Fatal prepare_swapchain(Context& ctx, Targets& t, ViewSize& size);
[[nodiscard]] Fatal prepare_depth(Context& ctx, Targets& t, const ViewSize& size);
[[nodiscard]] Fatal prepare_select_image(Context& ctx, Targets& t, const ViewSize& size);
[[nodiscard]] Fatal prepare_render_pass(Context& ctx, Targets& t);
[[nodiscard]] Fatal prepare_render_pass_select_mode(Context& ctx, Targets& t);
[[nodiscard]] Fatal prepare_framebuffers(Context& ctx, Targets& t, const ViewSize& size);
[[nodiscard]] Fatal prepare_framebuffers_select_mode(Context& ctx, Targets& t, const ViewSize& size);

// Without a window (pictures with no display): one colour image of the view's size in
// ctx.surface_format, drawable and copyable, as the single image record (count 1, extent the
// size), and a main pass that leaves it in COLOR_ATTACHMENT_OPTIMAL for the read-back's copy;
// the pass is compatible with the windowed one, so the pipelines are the same.
[[nodiscard]] Fatal prepare_offscreen_image(Context& ctx, Targets& t, const ViewSize& size);
[[nodiscard]] Fatal prepare_render_pass_offscreen(Context& ctx, Targets& t);
void destroy_offscreen_image(Context& ctx, Targets& t);  // after destroy_swapchain_images

// One primary command buffer per swapchain image, then the select command buffer.
[[nodiscard]] Fatal allocate_command_buffers(Context& ctx, Targets& t);

// Teardown pieces.
void destroy_framebuffers(Context& ctx, Targets& t);        // every image's framebuffer
void destroy_select_framebuffer(Context& ctx, Targets& t);
void destroy_select_image(Context& ctx, Targets& t);
void destroy_depth(Context& ctx, Targets& t);
void free_select_command_buffer(Context& ctx, Targets& t);
// Every record's view, command buffer, uniform buffers and memory (and framebuffer, if any
// is left), then the records themselves.
void destroy_swapchain_images(Context& ctx, Targets& t);
void destroy_swapchain(Context& ctx, Targets& t);
void destroy_render_pass(Context& ctx, Targets& t);    // the main pass only
void destroy_render_passes(Context& ctx, Targets& t);  // both
// Everything made for the view's size, in a safe order: framebuffers, select image, depth, the
// select command buffer, the image records, the offscreen image and the swapchain (the passes stay).
void destroy_size_dependent_targets(Context& ctx, Targets& t);

// Pure choices of prepare_swapchain, separate so they test without a surface.
enum class PresentModeChoice { mailbox, fifo, none };
PresentModeChoice choose_present_mode(const std::vector<VkPresentModeKHR>& offered);
VkExtent2D swapchain_extent(const VkSurfaceCapabilitiesKHR& caps, const ViewSize& size);
std::uint32_t swapchain_image_count(const VkSurfaceCapabilitiesKHR& caps);
VkCompositeAlphaFlagBitsKHR composite_alpha(const VkSurfaceCapabilitiesKHR& caps);

}  // namespace kelto
