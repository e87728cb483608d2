/*
 * Gives each VkResult its enumerator's name and handles VK_CHECK failures. On failure it writes
 * the failed call's text, the result's name and number, and the source file and line to standard
 * error in one line, then aborts the process.
 */
#include "render/vk_check.h"

#include <cstdio>
#include <cstdlib>

namespace kelto {

const char* vk_result_name(VkResult result) {
    switch (result) {
// The macro turns each enumerator into a case that returns its own spelling, so the table and the
// names cannot drift apart.
#define KELTO_RESULT(name) \
    case name: return #name;
        // Only the results listed here get a name; any other value, including ones from extensions
        // not listed, falls to "unknown VkResult".
        KELTO_RESULT(VK_SUCCESS)
        KELTO_RESULT(VK_NOT_READY)
        KELTO_RESULT(VK_TIMEOUT)
        KELTO_RESULT(VK_EVENT_SET)
        KELTO_RESULT(VK_EVENT_RESET)
        KELTO_RESULT(VK_INCOMPLETE)
        KELTO_RESULT(VK_ERROR_OUT_OF_HOST_MEMORY)
        KELTO_RESULT(VK_ERROR_OUT_OF_DEVICE_MEMORY)
        KELTO_RESULT(VK_ERROR_INITIALIZATION_FAILED)
        KELTO_RESULT(VK_ERROR_DEVICE_LOST)
        KELTO_RESULT(VK_ERROR_MEMORY_MAP_FAILED)
        KELTO_RESULT(VK_ERROR_LAYER_NOT_PRESENT)
        KELTO_RESULT(VK_ERROR_EXTENSION_NOT_PRESENT)
        KELTO_RESULT(VK_ERROR_FEATURE_NOT_PRESENT)
        KELTO_RESULT(VK_ERROR_INCOMPATIBLE_DRIVER)
        KELTO_RESULT(VK_ERROR_TOO_MANY_OBJECTS)
        KELTO_RESULT(VK_ERROR_FORMAT_NOT_SUPPORTED)
        KELTO_RESULT(VK_ERROR_SURFACE_LOST_KHR)
        KELTO_RESULT(VK_ERROR_NATIVE_WINDOW_IN_USE_KHR)
        KELTO_RESULT(VK_SUBOPTIMAL_KHR)
        KELTO_RESULT(VK_ERROR_OUT_OF_DATE_KHR)
#undef KELTO_RESULT
        default: return "unknown VkResult";
    }
}

void vk_fail(const char* call, VkResult result, const char* file, int line) {
    // The number is printed beside the name so an unnamed result can still be told apart, e.g.
    // "kelto: vkCreateDevice(...) failed with VK_ERROR_OUT_OF_HOST_MEMORY (-1) at file.cpp:42".
    std::fprintf(stderr, "kelto: %s failed with %s (%d) at %s:%d\n", call, vk_result_name(result),
                 static_cast<int>(result), file, line);
    // Abort does not unwind, which keeps the function's [[noreturn]] promise.
    std::abort();
}

}  // namespace kelto
