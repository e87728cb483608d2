// The view on a real window (Xvfb) and lavapipe, with the validation layer counting messages:
// start-up builds every target at the window's size, a resize rebuilds them at the new size,
// the teardown leaves nothing behind.
#include "view_harness.h"

#include "render/trace.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The start-up that needs no window runs on a worker begun before the first paint: the paint
// takes it and goes on with the surface; a view closed before it ever paints, or a worker never
// given to a view, tears down what the worker made.
TEST(ChildView, AStartUpWorkerIsTakenByTheFirstPaintOrTornDownUnused) {
    enum class End { painted, never_painted, never_given };
    for (const End end : {End::painted, End::never_painted, End::never_given}) {
        SCOPED_TRACE(static_cast<int>(end));
        ViewHarness h;
        const ValidationHook hook = h.validation.hook(false);
        auto worker = std::make_unique<StartupWorker>(&hook);
        if (end == End::never_given) {
            worker.reset();
        } else {
            h.view().use_startup_worker(std::move(worker));
            EXPECT_EQ(h.view().context().instance, VK_NULL_HANDLE);
        }
        if (end == End::painted) {
            ASSERT_TRUE(h.show(64, 64));
            EXPECT_NE(h.view().context().device, VK_NULL_HANDLE);
            EXPECT_NE(h.view().context().debug_messenger, VK_NULL_HANDLE);
            EXPECT_GT(h.view().frames_presented(), 0);
        }
        h.close();
        EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
    }
}

// Acquisition results scripted by a test, returned in order before the real acquisitions resume.
PFN_vkAcquireNextImageKHR real_acquire = nullptr;
std::vector<VkResult> scripted_results;

VKAPI_ATTR VkResult VKAPI_CALL scripted_acquire(VkDevice device, VkSwapchainKHR swapchain, std::uint64_t timeout,
                                                VkSemaphore semaphore, VkFence fence, std::uint32_t* index) {
    if (scripted_results.empty()) return real_acquire(device, swapchain, timeout, semaphore, fence, index);
    const VkResult result = scripted_results.front();
    scripted_results.erase(scripted_results.begin());
    return result;
}

void script_acquisitions(CChildView& view, std::vector<VkResult> results) {
    Context& ctx = const_cast<Context&>(view.context());
    if (ctx.acquire_next_image != &scripted_acquire) real_acquire = ctx.acquire_next_image;
    ctx.acquire_next_image = &scripted_acquire;
    scripted_results = std::move(results);
}

// An out-of-date swapchain met by the acquisition is rebuilt and the same ReDraw presents on the
// new one; a failure of another kind is tried again, and a frame is still drawn when it passes.
TEST(ChildView, AcquisitionRepairsAnOutOfDateSwapchainAndRetriesOtherFailures) {
    ViewHarness h;
    ASSERT_TRUE(h.show(160, 120));
    struct Case {
        const char* name;
        std::vector<VkResult> results;
    };
    const Case cases[] = {
        {"out of date twice", {VK_ERROR_OUT_OF_DATE_KHR, VK_ERROR_OUT_OF_DATE_KHR}},
        {"two other failures", {VK_ERROR_OUT_OF_HOST_MEMORY, VK_ERROR_DEVICE_LOST}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = h.view().frames_presented();
        script_acquisitions(h.view(), c.results);
        h.view().ReDraw();
        EXPECT_TRUE(scripted_results.empty());
        EXPECT_EQ(h.view().frames_presented(), frames + 1);
        EXPECT_TRUE(h.view().is_prepared());
        EXPECT_EQ(h.view().render_targets().swapchain_extent.width, 160u);
    }
    h.close();
    EXPECT_NO_VIEW_VALIDATION_MESSAGES(h);
}

// An acquisition that keeps failing with neither out-of-date nor surface-lost ends the program
// with exit code 1 instead of trying forever.
TEST(ChildViewDeathTest, AcquisitionThatKeepsFailingStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ViewHarness h;
            if (!h.show(64, 64)) std::exit(3);
            script_acquisitions(h.view(), std::vector<VkResult>(10, VK_ERROR_DEVICE_LOST));
            h.view().ReDraw();
            std::exit(h.ui.messages.empty() ? 4 : 5);  // not reached
        },
        testing::ExitedWithCode(1), "");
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
