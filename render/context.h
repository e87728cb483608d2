// Context: the Vulkan instance, device, queue, synchronisation objects and command pool of
// the view, created once on the first paint and destroyed by the final teardown.
//
// Plain members, null until created; a destroyed handle is set back to null and null handles
// are skipped by every teardown. One queue serves graphics and present. Two frames in flight.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace kelto {

inline constexpr int FRAMES_IN_FLIGHT = 2;

// Every vertex buffer's usage: bound as a vertex buffer, filled by copies, and copied out by
// checks and read-backs.
inline constexpr VkBufferUsageFlags VERTEX_BUFFER_USAGE =
    VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;

struct Context {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical_device = VK_NULL_HANDLE;   // always the first one enumerated
    VkSurfaceKHR surface = VK_NULL_HANDLE;               // the view window's surface
    VkDevice device = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT debug_messenger = VK_NULL_HANDLE;  // trace builds only

    std::uint32_t enabled_layer_count = 0;
    const char* layer_name = nullptr;                    // "VK_LAYER_KHRONOS_validation" or null
    std::vector<const char*> instance_extension_names;
    std::vector<const char*> device_extension_names;
    std::vector<VkQueueFamilyProperties> queue_family_properties;

    std::uint32_t graphics_queue_family = 0;
    std::uint32_t present_queue_family = 0;              // always equal to the graphics family
    VkQueue graphics_queue = VK_NULL_HANDLE;
    VkQueue present_queue = VK_NULL_HANDLE;              // the same queue
    VkPhysicalDeviceMemoryProperties memory_properties{};
    VkPhysicalDeviceProperties device_properties{};

    VkFormat surface_format = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR surface_color_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    VkPresentModeKHR present_mode = VK_PRESENT_MODE_MAILBOX_KHR;
    VkFormat depth_format = VK_FORMAT_D16_UNORM;

    // Host memory imported as buffer memory (VK_EXT_external_memory_host, enabled when the
    // device can import it for vertex buffers): the alignment of an imported pointer and size,
    // 0 when the device cannot import, and the entry point that tells which memory types can.
    VkDeviceSize host_import_alignment = 0;
    PFN_vkGetMemoryHostPointerPropertiesEXT get_memory_host_pointer_properties = nullptr;

    VkCommandPool command_pool = VK_NULL_HANDLE;
    VkFence frame_fence[FRAMES_IN_FLIGHT] = {};
    VkSemaphore image_acquired_semaphore[FRAMES_IN_FLIGHT] = {};
    VkSemaphore render_complete_semaphore[FRAMES_IN_FLIGHT] = {};
    std::int32_t current_frame = 0;
    VkFence select_fence = VK_NULL_HANDLE;

    // Surface entry points, fetched through vkGetInstanceProcAddr at start-up.
    PFN_vkGetPhysicalDeviceSurfaceSupportKHR get_surface_support = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceCapabilitiesKHR get_surface_capabilities = nullptr;
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR get_surface_formats = nullptr;
    PFN_vkGetPhysicalDeviceSurfacePresentModesKHR get_surface_present_modes = nullptr;

    // Swapchain entry points, fetched through vkGetDeviceProcAddr once the device exists.
    // vkGetDeviceProcAddr itself is looked up per instance (tests run several in one process).
    PFN_vkGetDeviceProcAddr get_device_proc_addr = nullptr;
    PFN_vkCreateSwapchainKHR create_swapchain = nullptr;
    PFN_vkDestroySwapchainKHR destroy_swapchain = nullptr;
    PFN_vkGetSwapchainImagesKHR get_swapchain_images = nullptr;
    PFN_vkAcquireNextImageKHR acquire_next_image = nullptr;
    PFN_vkQueuePresentKHR queue_present = nullptr;

    // Debug-utils entry points, fetched only when validation is on (null otherwise).
    PFN_vkCreateDebugUtilsMessengerEXT create_debug_messenger = nullptr;
    PFN_vkDestroyDebugUtilsMessengerEXT destroy_debug_messenger = nullptr;
    PFN_vkSubmitDebugUtilsMessageEXT submit_debug_message = nullptr;
    PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;
    PFN_vkCmdBeginDebugUtilsLabelEXT cmd_begin_label = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT cmd_end_label = nullptr;
    PFN_vkCmdInsertDebugUtilsLabelEXT cmd_insert_label = nullptr;
};

// The memory-type rule: the lowest index allowed by type_bits whose property flags contain
// every flag of `required`; 0 when none qualifies.
std::uint32_t memory_type_index(const VkPhysicalDeviceMemoryProperties& properties,
                                std::uint32_t type_bits, VkMemoryPropertyFlags required);

}  // namespace kelto
