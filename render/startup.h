// Vulkan start-up of the view: instance (with optional validation), first physical device,
// window surface, the one graphics+present queue, device, entry points, synchronisation
// objects and command pool, all written into a Context. And the context's teardown pieces.
//
// Every step returns a Fatal: empty on success, otherwise the message the view shows before it
// stops the program. Steps never leave a null handle that later code uses. Validation (layer,
// VK_EXT_debug_utils, messenger) is on in trace builds, or when a test passes a ValidationHook.
// The steps that need no window (vk_init2, create_device_before_surface, likely_surface_format)
// run on the start-up worker's thread from launch, while the GUI starts (scene/startup_worker.h);
// every other function here runs on the UI thread.
#pragma once

#include "render/context.h"
#include "render/fatal.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kelto {

// The view's native window: an xcb connection and window id (Win32: instance and window).
struct NativeWindow {
    void* connection = nullptr;
    std::uintptr_t window = 0;
};

// Tests only: turn validation on with this messenger callback in place of the trace's.
struct ValidationHook {
    PFN_vkDebugUtilsMessengerCallbackEXT callback = nullptr;
    void* user_data = nullptr;
    bool synchronization_validation = false;
};

inline constexpr const char* validation_layer_name = "VK_LAYER_KHRONOS_validation";

// vk_init2 (the trace's name for it): the instance half of start-up, before any window exists.
// Layers, instance extensions, instance, physical device, device-extension check, messenger,
// queue family properties, surface entry points.
[[nodiscard]] Fatal vk_init2(Context& ctx, const ValidationHook* hook);

// Whether the validation layer is among `layers`.
bool check_layers(const std::vector<VkLayerProperties>& layers);

// The device before any surface exists, on the lowest queue family with graphics: the family
// vk_init_swapchain chooses whenever it can present. Makes nothing when no family has graphics
// or the device cannot be made; vk_init_swapchain then makes it, or stops, as without this step.
void create_device_before_surface(Context& ctx);

// The colour format a window's surface most likely gives, before any surface exists:
// choose_surface_format's first two preferences, B8G8R8A8_UNORM, else R8G8B8A8_UNORM, the first
// the device can draw into and copy from; VK_FORMAT_UNDEFINED when it can do neither. Every X11
// surface of the drivers this program meets offers B8G8R8A8_UNORM.
VkFormat likely_surface_format(const Context& ctx);

// Surface, queue family (the device made before the surface is kept when its family can
// present, and made again on the chosen family otherwise; `before_device_replaced` runs first,
// to destroy what was made on the device it replaces), device, swapchain entry points, queues,
// surface format, synchronisation objects, memory properties.
[[nodiscard]] Fatal vk_init_swapchain(Context& ctx, const NativeWindow& window,
                                      const std::function<void()>& before_device_replaced = {});
[[nodiscard]] Fatal create_surface(Context& ctx, const NativeWindow& window);
[[nodiscard]] Fatal create_device(Context& ctx);

// Start-up without a window (pictures with no display): the instance with no surface
// extension (debug utils only when validating), the first physical device, the lowest family
// with graphics, the device without the swapchain extension, its queue, synchronisation objects,
// memory properties, and in `surface_format` the colour format the view's windows are given
// (B8G8R8A8_UNORM, else R8G8B8A8_UNORM), so an offscreen frame has the windowed frame's pixels.
// Surface and swapchain entry points stay null.
[[nodiscard]] Fatal vk_init_offscreen(Context& ctx, const ValidationHook* hook);

// The long-lived pool; its buffers can be reset one by one (re-recording in place).
[[nodiscard]] Fatal create_command_pool(Context& ctx);

// Surface format: B8G8R8A8_UNORM when offered, else another 8-bit UNORM BGRA/RGBA format, else
// the first entry; a single VK_FORMAT_UNDEFINED entry means "any" and gives B8G8R8A8_UNORM.
// Colours are written into the image as display values, so a UNORM format is preferred to sRGB.
VkSurfaceFormatKHR choose_surface_format(const std::vector<VkSurfaceFormatKHR>& formats);

// Teardown pieces, in the order the final teardown calls them. Each skips null handles and
// nulls what it destroyed.
void destroy_sync_objects(Context& ctx);  // waits for every fence first
void destroy_command_pool(Context& ctx);
void destroy_device(Context& ctx);        // also forgets the queue family properties
void destroy_debug_messenger(Context& ctx);
void destroy_surface(Context& ctx);
void destroy_instance(Context& ctx);

}  // namespace kelto
