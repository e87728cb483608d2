// The view on a real window (Xvfb) and lavapipe, with the validation layer counting messages:
// start-up builds every target at the window's size, a resize rebuilds them at the new size,
// the teardown leaves nothing behind.
#include "view_harness.h"

#include "render/trace.h"

#include <algorithm>

namespace kelto::test {
namespace {

TEST(ChildView, FirstExposeStartsVulkanAndBuildsEveryTargetAtTheWindowSize) {
    ViewHarness h(/*synchronization_validation=*/true);
    ASSERT_TRUE(h.show(320, 240));
    const Context& ctx = h.view().context();
    const Targets& t = h.view().render_targets();

    EXPECT_TRUE(h.view().is_initialised());
    // Nothing but the notice of trace builds.
    const std::vector<std::string> notices =
        trace_enabled ? std::vector<std::string>{"validationが有効です"} : std::vector<std::string>{};
    EXPECT_EQ(h.ui.messages, notices);
    EXPECT_NE(ctx.instance, VK_NULL_HANDLE);
    EXPECT_NE(ctx.surface, VK_NULL_HANDLE);
    EXPECT_NE(ctx.device, VK_NULL_HANDLE);
    EXPECT_EQ(ctx.graphics_queue, ctx.present_queue);
    EXPECT_NE(ctx.command_pool, VK_NULL_HANDLE);
    EXPECT_NE(ctx.debug_messenger, VK_NULL_HANDLE);  // validation is on in this harness
    // Colours are display values: never an sRGB swapchain format when a UNORM one is offered.
    EXPECT_TRUE(ctx.surface_format == VK_FORMAT_B8G8R8A8_UNORM || ctx.surface_format == VK_FORMAT_R8G8B8A8_UNORM)
        << ctx.surface_format;
    EXPECT_TRUE(ctx.present_mode == VK_PRESENT_MODE_MAILBOX_KHR || ctx.present_mode == VK_PRESENT_MODE_FIFO_KHR);

    EXPECT_EQ(t.swapchain_extent.width, 320u);
    EXPECT_EQ(t.swapchain_extent.height, 240u);
    EXPECT_EQ(h.view().view_size().view_width, 320);
    EXPECT_EQ(h.view().view_size().view_height, 240);
    EXPECT_GE(t.swapchain_image_count, 2u);
    ASSERT_EQ(t.swapchain_images.size(), t.swapchain_image_count);
    for (const SwapchainImageRecord& r : t.swapchain_images) {
        EXPECT_NE(r.image, VK_NULL_HANDLE);
        EXPECT_NE(r.view, VK_NULL_HANDLE);
        EXPECT_NE(r.framebuffer, VK_NULL_HANDLE);
        EXPECT_NE(r.command_buffer, VK_NULL_HANDLE);
    }
    EXPECT_NE(t.depth_view, VK_NULL_HANDLE);
    EXPECT_NE(t.select_view, VK_NULL_HANDLE);
    EXPECT_EQ(t.select_format, VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_NE(t.render_pass, VK_NULL_HANDLE);
    EXPECT_NE(t.render_pass_select, VK_NULL_HANDLE);
    EXPECT_NE(t.select_framebuffer, VK_NULL_HANDLE);
    EXPECT_NE(t.select_command_buffer, VK_NULL_HANDLE);

    // A few more frames through both frame slots.
    const int before = h.view().frames_presented();
    for (int i = 0; i < 4; ++i) h.view().ReDraw();
    EXPECT_EQ(h.view().frames_presented(), before + 4);

    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// Growing and shrinking rebuilds the swapchain, images and framebuffers at each new size; the
// old objects are destroyed (a leak would be reported when the device is destroyed).
TEST(ChildView, ResizeRebuildsTheTargetsAtTheNewSize) {
    ViewHarness h(/*synchronization_validation=*/true);
    ASSERT_TRUE(h.show(320, 240));
    const VkRenderPass pass = h.view().render_targets().render_pass;

    struct Case { int width, height; };
    for (const Case c : {Case{480, 360}, Case{200, 150}, Case{641, 333}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int frames = h.view().frames_presented();
        ASSERT_TRUE(h.resize(c.width, c.height));
        const Targets& t = h.view().render_targets();
        EXPECT_EQ(t.swapchain_extent.height, static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(t.swapchain_images.size(), t.swapchain_image_count);
        for (const SwapchainImageRecord& r : t.swapchain_images) EXPECT_NE(r.framebuffer, VK_NULL_HANDLE);
        EXPECT_TRUE(pump_until([&] { return h.view().frames_presented() > frames; }));
        EXPECT_EQ(t.render_pass, pass);  // the passes survive a resize
    }
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// The full rebuild (after a change of geometry) tears down and rebuilds at the same size.
TEST(ChildView, FullRebuildKeepsTheSizeAndDrawsAgain) {
    ViewHarness h;
    ASSERT_TRUE(h.show(300, 200));
    for (int i = 0; i < 2; ++i) {
        h.view().ReSize(true);
        EXPECT_TRUE(h.view().is_prepared());
        const int frames = h.view().frames_presented();
        h.view().ReDraw();
        EXPECT_EQ(h.view().frames_presented(), frames + 1);
    }
    EXPECT_EQ(h.view().render_targets().swapchain_extent.width, 300u);
    EXPECT_EQ(h.view().render_targets().swapchain_extent.height, 200u);
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// The harness itself: an object left alive when the view is torn down is reported.
TEST(ChildView, HarnessReportsAnObjectLeftAlive) {
    ViewHarness h;
    ASSERT_TRUE(h.show(64, 64));
    VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    VkFence leaked = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateFence(h.view().context().device, &info, nullptr, &leaked), VK_SUCCESS);
    testing::internal::CaptureStderr();
    h.close();
    testing::internal::GetCapturedStderr();
    EXPECT_GT(h.validation.count, 0);
}

}  // namespace
}  // namespace kelto::test
