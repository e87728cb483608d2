// The choices start-up and the swapchain make from what a surface reports, the memory-type rule
// and the stop-message pattern, without a device.
#include "render/fatal.h"
#include "render/startup.h"
#include "render/targets.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

// The table fixes the order of preference: mailbox is chosen whenever it is offered, FIFO is
// chosen otherwise, and a list with neither gives none. That includes a list that has only
// immediate or FIFO-relaxed, and an empty one.
TEST(PresentMode, MailboxWhenOfferedElseFifoElseNone) {
    struct Case {
        std::vector<VkPresentModeKHR> offered;
        PresentModeChoice choice;
    };
    const Case cases[] = {
        {{VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, PresentModeChoice::mailbox},
        {{VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR}, PresentModeChoice::fifo},  // must not stop
        {{VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR}, PresentModeChoice::none},
        {{}, PresentModeChoice::none},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_present_mode(c.offered), c.choice);
}

// Case one: a lone VK_FORMAT_UNDEFINED entry gives B8G8R8A8_UNORM with the offered colour space
// kept. Cases two and three: an 8-bit UNORM entry is picked over an SRGB entry listed before it,
// in either B8G8R8A8 or R8G8B8A8 order, and its own colour space comes with it. Case four: with no
// 8-bit UNORM entry, the first entry, a 10-bit one, is returned.
TEST(SurfaceFormat, PrefersAnEightBitUnormFormatOverTheFirstEntry) {
    constexpr auto srgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    constexpr auto other = VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT;
    struct Case {
        std::vector<VkSurfaceFormatKHR> offered;
        VkSurfaceFormatKHR chosen;
    };
    const Case cases[] = {
        {{{VK_FORMAT_UNDEFINED, other}}, {VK_FORMAT_B8G8R8A8_UNORM, other}},  // "anything goes"
        {{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}}, {VK_FORMAT_B8G8R8A8_UNORM, srgb}},
        {{{VK_FORMAT_B8G8R8A8_SRGB, srgb}, {VK_FORMAT_R8G8B8A8_UNORM, other}}, {VK_FORMAT_R8G8B8A8_UNORM, other}},
        {{{VK_FORMAT_A2B10G10R10_UNORM_PACK32, srgb}, {VK_FORMAT_B8G8R8A8_SRGB, srgb}},
         {VK_FORMAT_A2B10G10R10_UNORM_PACK32, srgb}},
    };
    for (const Case& c : cases) {
        const VkSurfaceFormatKHR f = choose_surface_format(c.offered);
        // The fields are compared one by one because VkSurfaceFormatKHR has no operator==.
        EXPECT_EQ(f.format, c.chosen.format);
        EXPECT_EQ(f.colorSpace, c.chosen.colorSpace);
    }
}

// Traced rows: min 2 with max 0 (Vulkan's "no upper limit") gives 3; min 2 with max 2 is held to
// 2; min 4, already above three, stays 4; min 1 with max 8 gives 3.
TEST(Swapchain, ImageCountIsAtLeastThreeWithinTheSurfaceMaximum) {
    struct Case {
        std::uint32_t min, max, count;
    };
    for (const Case c : {Case{2, 0, 3}, Case{2, 2, 2}, Case{4, 0, 4}, Case{1, 8, 3}}) {
        VkSurfaceCapabilitiesKHR caps{};
        caps.minImageCount = c.min;
        caps.maxImageCount = c.max;
        // Min and max are streamed so the failure names the row, since the loop cases have no
        // names.
        EXPECT_EQ(swapchain_image_count(caps), c.count) << c.min << " " << c.max;
    }
}

// A reported currentExtent of 800×600 is returned as is, and the 640×480 client size is ignored.
TEST(Swapchain, AFixedSurfaceExtentWinsOverTheClientSize) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.currentExtent = {800, 600};
    const ViewSize size{640, 480, 0, 0};
    const VkExtent2D e = swapchain_extent(caps, size);
    EXPECT_EQ(e.width, 800u);
    EXPECT_EQ(e.height, 600u);
}

TEST(Swapchain, AFreeExtentIsTheClientSizeClampedToTheSurfaceLimits) {
    VkSurfaceCapabilitiesKHR caps{};
    // 0xFFFFFFFF in both fields is Vulkan's marker that the swapchain sets the size, so the client
    // size is clamped: width 5000 falls to the 4096 maximum and height 10 rises to the minimum of
    // 20.
    caps.currentExtent = {0xFFFFFFFFu, 0xFFFFFFFFu};
    caps.minImageExtent = {1, 20};
    caps.maxImageExtent = {4096, 4096};
    const VkExtent2D e = swapchain_extent(caps, ViewSize{5000, 10, 0, 0});
    EXPECT_EQ(e.width, 4096u);
    EXPECT_EQ(e.height, 20u);
}

// Inherit and post-multiplied are both offered, yet post-multiplied is returned, so it is checked
// ahead of inherit. When no bit is set, opaque is returned.
TEST(Swapchain, CompositeAlphaTakesTheFirstSupportedInOrder) {
    VkSurfaceCapabilitiesKHR caps{};
    caps.supportedCompositeAlpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR;
    EXPECT_EQ(composite_alpha(caps), VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR);
    caps.supportedCompositeAlpha = 0;
    EXPECT_EQ(composite_alpha(caps), VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR);
}

TEST(MemoryType, LowestAllowedTypeWithEveryRequiredFlag) {
    VkPhysicalDeviceMemoryProperties p{};
    p.memoryTypeCount = 3;
    p.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    p.memoryTypes[1].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    p.memoryTypes[2].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                     VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    constexpr VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    struct Case {
        std::uint32_t bits;
        VkMemoryPropertyFlags required;
        std::uint32_t index;
    };
    // Bit i of bits allows memoryTypes[i]. Row one: type 0 lacks device-local, so the answer is 1.
    // Row two: bit 1 is cleared, which leaves type 2. Row three: only type 2 is both host-visible
    // and coherent. The last two rows expect 0 when no allowed type qualifies, including an empty
    // mask.
    const Case cases[] = {
        {0b111, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 1},
        {0b101, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 2},
        {0b111, host, 2},
        {0b011, host, 0},  // none qualifies
        {0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(memory_type_index(p, c.bits, c.required), c.index) << c.bits;
}

// The expected text is the stage in brackets followed by " ... ", a blank line, then the detail
// and a fixed closing line, each indented by "   > ". A Fatal built this way has run_cleanup set
// and converts to true; a default Fatal converts to false.
TEST(StageFailure, FollowsTheStopMessagePattern) {
    const Fatal f = stage_failure("論理デバイス作成中", "論理デバイスの作成に失敗しました。");
    EXPECT_EQ(f.message, "[ 論理デバイス作成中 ... ]\n\n   > 論理デバイスの作成に失敗しました。\n   > 終了します。");
    EXPECT_TRUE(f.run_cleanup);
    EXPECT_TRUE(static_cast<bool>(f));
    EXPECT_FALSE(static_cast<bool>(Fatal{}));
}

}  // namespace
}  // namespace kelto
