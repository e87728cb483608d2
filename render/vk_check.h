// The one checking helper for Vulkan results that mean an internal fault (not a condition a
// user can meet): it reports the call and the result and aborts.
#pragma once

#include <vulkan/vulkan.h>

namespace kelto {

[[noreturn]] void vk_fail(const char* call, VkResult result, const char* file, int line);
const char* vk_result_name(VkResult result);

}  // namespace kelto

#define VK_CHECK(call)                                                     \
    do {                                                                   \
        const VkResult kelto_vk_result_ = (call);                          \
        if (kelto_vk_result_ != VK_SUCCESS)                                \
            ::kelto::vk_fail(#call, kelto_vk_result_, __FILE__, __LINE__); \
    } while (0)
