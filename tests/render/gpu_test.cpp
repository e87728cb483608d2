// The GPU toolkit: what a request the device cannot meet comes back as (nothing is left
// behind), and the count-then-fill enumeration.
#include "render/gpu.h"

#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace kelto {
namespace {

class GpuToolkit : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NO_VALIDATION_MESSAGES(dev); }
    test::HeadlessDevice dev;
};

constexpr VkMemoryPropertyFlags HOST = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

TEST_F(GpuToolkit, ARequestTheDeviceCannotMeetIsAnErrorWithNothingMade) {
    // No memory type is both lazily allocated and host visible: a request that insists on it
    // finds none, one that does not falls back to the first allowed type.
    constexpr VkMemoryPropertyFlags IMPOSSIBLE = VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT | HOST;
    struct Case {
        const char* what;
        VkDeviceSize size;
        MemoryRequest request;
        GpuFailure failure;
    };
    const Case cases[] = {
        {"fits", 256, {.properties = HOST}, GpuFailure::none},
        {"beyond one allocation", 4096, {.properties = HOST, .max_allocation = 1024}, GpuFailure::too_large},
        {"no such memory type", 256, {.properties = IMPOSSIBLE, .insist_on_type = true}, GpuFailure::memory_type},
        {"first allowed type", 256, {.properties = IMPOSSIBLE}, GpuFailure::none},
    };
    for (const Case& c : cases) {
        GpuBuffer made;
        const GpuError error = create_buffer(dev.ctx, c.size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, c.request, made);
        EXPECT_EQ(error.failure, c.failure) << c.what;
        EXPECT_EQ(made.buffer != VK_NULL_HANDLE, c.failure == GpuFailure::none) << c.what;
        EXPECT_EQ(made.memory != VK_NULL_HANDLE, c.failure == GpuFailure::none) << c.what;
        destroy_buffer(dev.ctx.device, made);
        EXPECT_EQ(made.buffer, VK_NULL_HANDLE);
    }
}

// The test seam's "uniform" limit fails a uniform-sized request as a full device does, and
// leaves every other request alone.
TEST_F(GpuToolkit, TheSeamsLimitFailsOnlyTheRequestsThatNameIt) {
    ASSERT_EQ(setenv("KELTO_TEST_MEMORY", "uniform=100", 1), 0);
    GpuBuffer uniform, other;
    const GpuError refused = create_buffer(dev.ctx, 452, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                           {.properties = HOST, .seam_limit = "uniform"}, uniform);
    const GpuError made = create_buffer(dev.ctx, 452, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, {.properties = HOST}, other);
    ASSERT_EQ(unsetenv("KELTO_TEST_MEMORY"), 0);
    EXPECT_EQ(refused.failure, GpuFailure::allocate);
    EXPECT_TRUE(refused.out_of_memory());
    EXPECT_EQ(uniform.buffer, VK_NULL_HANDLE);
    EXPECT_FALSE(made);
    destroy_buffer(dev.ctx.device, other);
}

TEST(Enumerate, TakesWhatTheSecondCallGives) {
    // A source that has three items when counted and only two when filled.
    int calls = 0;
    const std::vector<int> items = enumerate<int>([&](std::uint32_t* count, int* data) {
        ++calls;
        if (!data) {
            *count = 3;
            return;
        }
        *count = 2;
        data[0] = 7;
        data[1] = 9;
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(items, (std::vector<int>{7, 9}));
    EXPECT_TRUE(enumerate<int>([](std::uint32_t* count, int*) { *count = 0; }).empty());
}

}  // namespace
}  // namespace kelto
