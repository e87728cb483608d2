// A Vulkan device without a window, for tests of renderer pieces that need no surface
// (shader modules, pipelines, buffers, font textures, offscreen renders).
//
// The Khronos validation layer is on, with a messenger that counts every message of warning or
// error severity and prints it; a test fails when the count is not zero at its end
// (EXPECT_NO_VALIDATION_MESSAGES). Fills a kelto::Context like the view's start-up would, minus
// the surface: first physical device, one graphics queue, the three features the renderer uses,
// a command pool that allows resetting buffers, and host memory import where the device offers
// it (ctx.host_import_alignment 0 otherwise).
#pragma once

#include "render/context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelto::test {

struct HeadlessDeviceOptions {
    bool synchronization_validation = false;
};

class HeadlessDevice {
public:
    explicit HeadlessDevice(HeadlessDeviceOptions options = {});
    ~HeadlessDevice();
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    Context ctx;
    int validation_messages() const { return messages_; }
    const std::vector<std::string>& messages() const { return texts_; }

    // Runs `record` in a one-time command buffer on the queue and waits for it.
    template <class F>
    void submit_and_wait(F&& record);
    VkCommandBuffer begin_one_time();
    void end_one_time(VkCommandBuffer cb);

private:
    static VKAPI_ATTR VkBool32 VKAPI_CALL on_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT types,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                     void* user);
    int messages_ = 0;
    std::vector<std::string> texts_;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
};

template <class F>
void HeadlessDevice::submit_and_wait(F&& record) {
    VkCommandBuffer cb = begin_one_time();
    record(cb);
    end_one_time(cb);
}

}  // namespace kelto::test

#define EXPECT_NO_VALIDATION_MESSAGES(dev)                                   \
    do {                                                                     \
        EXPECT_EQ((dev).validation_messages(), 0);                           \
        for (const auto& kelto_m_ : (dev).messages()) ADD_FAILURE() << kelto_m_; \
    } while (0)
