/*
 * Brings up the Vulkan context in stages, each writing into the shared Context and returning a
 * Fatal; a non-empty Fatal ends the chain at once. With a window, vk_init2 makes the instance,
 * picks the physical device, extensions, optional messenger and queue-family list, and
 * vk_init_swapchain later adds the surface, device, queue, format and sync objects;
 * vk_init_offscreen does the windowless equivalent in one call. Failures carry a StopMessage
 * passed through stop, and hidden_by_test_seam lets tests hide layers, extensions, devices or
 * queue support to reach those paths. The destroy_* functions undo each piece and null its
 * handles, skipping ones never made, so they can follow a start-up that stopped part way.
 */
#include "render/startup.h"

#include "render/test_seam.h"
#include "render/trace.h"

#ifdef _WIN32
#define VK_USE_PLATFORM_WIN32_KHR
#include <windows.h>
#include <vulkan/vulkan_win32.h>
#else
#include <xcb/xcb.h>
#include <vulkan/vulkan_xcb.h>
#endif

#include <cstring>
#include <string_view>
#include <utility>

namespace kelto {
namespace {

#ifdef _WIN32
// The platform's window-surface extension is chosen at compile time: Win32 here, XCB otherwise.
// The matching message names the same extension.
constexpr const char* window_surface_extension = VK_KHR_WIN32_SURFACE_EXTENSION_NAME;
constexpr std::string_view window_surface_missing = "\"VK_KHR_WIN32_SURFACE_EXTENSION_NAME\" が見つかりません。";
#else
constexpr const char* window_surface_extension = VK_KHR_XCB_SURFACE_EXTENSION_NAME;
constexpr std::string_view window_surface_missing = "\"VK_KHR_XCB_SURFACE_EXTENSION_NAME\" が見つかりません。";
#endif

// The start-up stop messages, each named after what it says; each ends the program with exit
// code 1.
struct StopMessage {
    // The step that was running when start-up stopped; stop() passes it to stage_failure together
    // with the reason.
    std::string_view stage;
    std::string_view reason;
};
// Used both when no layers are reported at all and when the list lacks the validation layer.
constexpr StopMessage NO_VALIDATION_LAYER{"検証レイヤー取得中", "\"VK_LAYER_KHRONOS_validation\" が見つかりません。"};
constexpr StopMessage NO_SURFACE_EXTENSION{"インスタンス・エクステンション取得中",
                                           "\"VK_KHR_SURFACE_EXTENSION_NAME\" が見つかりません。"};
constexpr StopMessage NO_WINDOW_SURFACE_EXTENSION{"インスタンス・エクステンション取得中", window_surface_missing};
// Chosen when vkCreateInstance returns VK_ERROR_INCOMPATIBLE_DRIVER; INSTANCE_EXTENSION_MISSING
// covers VK_ERROR_EXTENSION_NOT_PRESENT.
constexpr StopMessage NO_VULKAN_DRIVER{"Vulkanインスタンス作成中", "ICD が見つかりません。"};
constexpr StopMessage INSTANCE_EXTENSION_MISSING{"Vulkanインスタンス作成", "拡張機能が見つかりません。"};
constexpr StopMessage INSTANCE_NOT_CREATED{"Vulkanインスタンス作成中", "インスタンスの作成に失敗しました。"};
constexpr StopMessage NO_PHYSICAL_DEVICE{"物理デバイス取得中", "物理デバイスの取得に失敗しました。"};
// The memory, not the device, is what is missing: the program could not get the memory the
// Vulkan implementation asked for while it started.
constexpr StopMessage INSTANCE_OUT_OF_MEMORY{"Vulkanインスタンス作成中", "メモリが不足しています。"};
// Either call to vkEnumeratePhysicalDevices can report out-of-memory; both map here.
constexpr StopMessage PHYSICAL_DEVICES_OUT_OF_MEMORY{"物理デバイス取得中", "メモリが不足しています。"};
constexpr StopMessage DEVICE_OUT_OF_MEMORY{"論理デバイス作成中", "メモリが不足しています。"};

// Host and device memory exhaustion are not told apart: both select the same out-of-memory
// message.
bool out_of_memory(VkResult result) {
    return result == VK_ERROR_OUT_OF_HOST_MEMORY || result == VK_ERROR_OUT_OF_DEVICE_MEMORY;
}
constexpr StopMessage NO_SWAPCHAIN_EXTENSION{"デバイス・エクステンション取得中",
                                             "\"VK_KHR_SWAPCHAIN_EXTENSION_NAME\" が見つかりません。"};
constexpr StopMessage NO_DEBUG_UTILS_FUNCTIONS{"デバッグ用関数のポインタ取得中",
                                               "\"VK_EXT_debug_utils\" の関数の取得に失敗しました。"};
// Only VK_ERROR_OUT_OF_HOST_MEMORY from the messenger call selects this one; any other failure
// gives MESSENGER_NOT_CREATED.
constexpr StopMessage MESSENGER_OUT_OF_MEMORY{"デバッグメッセンジャー作成中", "メモリの取得に失敗しました。"};
constexpr StopMessage MESSENGER_NOT_CREATED{"デバッグメッセンジャー作成中",
                                            "\"CreateDebugUtilsMessengerEXT\" の呼び出しでエラーが発生しました。"};
constexpr StopMessage NO_GRAPHICS_PRESENT_QUEUE{"キューの取得中", "対応しているキューが見つかりません。"};
constexpr StopMessage SURFACE_NOT_CREATED{"サーフェス作成中", "サーフェスの作成に失敗しました。"};
constexpr StopMessage DEVICE_NOT_CREATED{"論理デバイス作成中", "論理デバイスの作成に失敗しました。"};
constexpr StopMessage SYNC_OBJECTS_NOT_CREATED{"同期オブジェクト作成中", "フェンスまたはセマフォの作成に失敗しました。"};
constexpr StopMessage NO_GRAPHICS_QUEUE{"キューの取得中", "グラフィックス用のキューが見つかりません。"};
constexpr StopMessage NO_COLOUR_FORMAT{"画像形式の確認中", "描画用の画素形式が見つかりません。"};
constexpr StopMessage COMMAND_POOL_NOT_CREATED{"コマンドプール作成中", "コマンドプールの作成に失敗しました。"};

// Every start-up failure except the two entry-point look-ups goes through here.
Fatal stop(const StopMessage& message) { return stage_failure(message.stage, message.reason); }

// The two entry-point look-ups that fail stop without the final teardown, with a bare message.
Fatal entry_points_missing(const char* text) { return {text, false}; }
constexpr const char* INSTANCE_ENTRY_POINTS_MISSING = "vkGetInstanceProcAddr でエラー が発生しました。";
constexpr const char* DEVICE_ENTRY_POINTS_MISSING = "vkGetDeviceProcAddr でエラー が発生しました。";

// Validation is on when tracing is enabled or a test passes a hook. The hook only chooses the
// callback; either one turns on the layer, debug utils and messenger.
bool validation_on(const ValidationHook* hook) { return trace_enabled || hook != nullptr; }

// The validation messenger: the trace's formatter, or the test's counter.
VkDebugUtilsMessengerCreateInfoEXT messenger_create_info(const ValidationHook* hook) {
    // Shared by create_instance (chained into instance creation) and create_messenger, so both
    // report through the same callback.
    VkDebugUtilsMessengerCreateInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    info.flags = 0;
    // All four severities and all three types are requested, so any filtering is left to the
    // callback.
    info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT |
                           VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    // A hook replaces the callback and its user data together. Without one, user data is null.
    info.pfnUserCallback = hook ? hook->callback : &debug_messenger_callback;
    info.pUserData = hook ? hook->user_data : nullptr;
    return info;
}

// Standard two-call enumeration. The second call may report fewer entries than the first, hence
// the resize to the returned count.
std::vector<VkLayerProperties> instance_layers() {
    std::uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    layers.resize(count);
    // Entries the test seam hides are dropped here, so callers see a list in which that layer is
    // missing.
    std::erase_if(layers, [](const VkLayerProperties& l) { return hidden_by_test_seam(l.layerName); });
    return layers;
}

// Same two-call pattern and test-seam filtering as instance_layers, for instance extensions.
std::vector<VkExtensionProperties> instance_extensions() {
    std::uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
    extensions.resize(count);
    std::erase_if(extensions, [](const VkExtensionProperties& e) { return hidden_by_test_seam(e.extensionName); });
    return extensions;
}

// Same pattern for one physical device's extensions. Both check_device_extensions and
// choose_host_import enumerate afresh.
std::vector<VkExtensionProperties> device_extensions(VkPhysicalDevice device) {
    std::uint32_t count = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> extensions(count);
    vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
    extensions.resize(count);
    std::erase_if(extensions, [](const VkExtensionProperties& e) { return hidden_by_test_seam(e.extensionName); });
    return extensions;
}

template <class F>
bool fetch_instance(VkInstance instance, const char* name, F& out) {
    // A null result is the failure signal; the caller chains these with && so the first missing
    // name stops the rest.
    out = reinterpret_cast<F>(vkGetInstanceProcAddr(instance, name));
    return out != nullptr;
}

template <class F>
bool fetch_device(const Context& ctx, const char* name, F& out) {
    // Goes through the pointer read_queue_families_and_surface_entry_points fetched, so it can run
    // only after that step and after create_device.
    out = reinterpret_cast<F>(ctx.get_device_proc_addr(ctx.device, name));
    return out != nullptr;
}

// The validation layer, only when validation is on.
Fatal enable_validation_layer(Context& ctx) {
    // The list is built only when validation is on; vk_init2 and vk_init_offscreen call this only
    // then.
    const std::vector<VkLayerProperties> layers = instance_layers();
    if (layers.empty()) return stop(NO_VALIDATION_LAYER);
    if (!check_layers(layers)) return stop(NO_VALIDATION_LAYER);
    // create_instance reads this count and name pointer. The pointer refers to a constant string,
    // so it outlives the local list.
    ctx.enabled_layer_count = 1;
    ctx.layer_name = validation_layer_name;
    return {};
}

// The surface extensions (and debug utils when validating); nothing else.
Fatal choose_instance_extensions(Context& ctx, bool validation) {
    // The extension names pushed below are the header's string constants, not e.extensionName:
    // `extensions` is destroyed on return, while the names must live until vkCreateInstance.
    const std::vector<VkExtensionProperties> extensions = instance_extensions();
    bool surface = false;
    bool window_surface = false;
    for (const VkExtensionProperties& e : extensions) {
        const std::string_view name = e.extensionName;
        if (name == VK_KHR_SURFACE_EXTENSION_NAME) {
            ctx.instance_extension_names.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
            surface = true;
        } else if (name == window_surface_extension) {
            ctx.instance_extension_names.push_back(window_surface_extension);
            window_surface = true;
        } else if (name == VK_EXT_DEBUG_UTILS_EXTENSION_NAME && validation) {
            ctx.instance_extension_names.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
        }
    }
    // The generic surface extension is checked first. When both extensions are missing, the
    // message names VK_KHR_SURFACE_EXTENSION_NAME.
    if (extensions.empty() || !surface) return stop(NO_SURFACE_EXTENSION);
    if (!window_surface) return stop(NO_WINDOW_SURFACE_EXTENSION);
    return {};
}

// Without a window: debug utils when validating, nothing else.
void choose_offscreen_instance_extensions(Context& ctx, bool validation) {
    // Without validation the instance is created with no extensions, since nothing will be
    // presented.
    if (!validation) return;
    for (const VkExtensionProperties& e : instance_extensions())
        if (std::string_view(e.extensionName) == VK_EXT_DEBUG_UTILS_EXTENSION_NAME)
            ctx.instance_extension_names.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
}

// The Vulkan 1.1 instance with the chosen layer and extensions.
Fatal create_instance(Context& ctx, const ValidationHook* hook) {
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "Kelto";
    app.applicationVersion = 1;
    app.pEngineName = "Kelto";
    app.engineVersion = 0;
    // Vulkan 1.1 makes vkGetPhysicalDeviceExternalBufferProperties and
    // vkGetPhysicalDeviceProperties2, used by choose_host_import, core functions.
    app.apiVersion = VK_MAKE_API_VERSION(0, 1, 1, 0);

    // With validation on, the messenger also reports instance creation and destruction.
    VkDebugUtilsMessengerCreateInfoEXT messenger = messenger_create_info(hook);
    // `sync`, `features` and `messenger` are locals referenced by pointer from `info`; they stay
    // alive through vkCreateInstance.
    const VkValidationFeatureEnableEXT sync = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT;
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = &sync;
    // Synchronization validation is requested only when a test hook asks for it, by chaining the
    // feature list behind the messenger.
    if (hook && hook->synchronization_validation) messenger.pNext = &features;

    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    // The messenger is chained only when validation is on. create_messenger makes the long-lived
    // messenger separately.
    info.pNext = validation_on(hook) ? &messenger : nullptr;
    info.flags = 0;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = ctx.enabled_layer_count;
    // The layer pointer is passed only when enable_validation_layer set the count to 1.
    info.ppEnabledLayerNames = ctx.enabled_layer_count ? &ctx.layer_name : nullptr;
    info.enabledExtensionCount = static_cast<std::uint32_t>(ctx.instance_extension_names.size());
    info.ppEnabledExtensionNames = ctx.instance_extension_names.data();

    const VkResult result = vkCreateInstance(&info, nullptr, &ctx.instance);
    if (result == VK_SUCCESS) return {};
    // On any failure the handle is nulled, so destroy_instance does nothing for it.
    ctx.instance = VK_NULL_HANDLE;
    // Checked in this order. Anything that is neither driver, extension nor memory trouble falls
    // through to the generic message.
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER) return stop(NO_VULKAN_DRIVER);
    if (result == VK_ERROR_EXTENSION_NOT_PRESENT) return stop(INSTANCE_EXTENSION_MISSING);
    if (out_of_memory(result)) return stop(INSTANCE_OUT_OF_MEMORY);
    return stop(INSTANCE_NOT_CREATED);
}

// Always the first device reported.
Fatal choose_physical_device(Context& ctx) {
    std::uint32_t count = 0;
    VkResult result = vkEnumeratePhysicalDevices(ctx.instance, &count, nullptr);
    // The test seam can turn the count query into an out-of-memory result.
    if (hidden_by_test_seam("physical-devices-memory")) result = VK_ERROR_OUT_OF_HOST_MEMORY;
    if (out_of_memory(result)) return stop(PHYSICAL_DEVICES_OUT_OF_MEMORY);
    // The seam can also make the device list appear empty.
    if (hidden_by_test_seam("physical-devices")) count = 0;
    if (count == 0) return stop(NO_PHYSICAL_DEVICE);
    std::vector<VkPhysicalDevice> devices(count);
    result = vkEnumeratePhysicalDevices(ctx.instance, &count, devices.data());
    if (out_of_memory(result)) return stop(PHYSICAL_DEVICES_OUT_OF_MEMORY);
    // Rechecked because the second call can report fewer devices than the first.
    if (count == 0) return stop(NO_PHYSICAL_DEVICE);
    // No ranking by type or features: index 0 is taken. Its properties are cached in the context.
    ctx.physical_device = devices[0];
    vkGetPhysicalDeviceProperties(ctx.physical_device, &ctx.device_properties);
    return {};
}

// The swapchain extension of the device.
Fatal check_device_extensions(Context& ctx) {
    // Only the swapchain extension is looked for; the list was cleared by forget_enabled, so after
    // this loop it holds that name or nothing.
    const std::vector<VkExtensionProperties> extensions = device_extensions(ctx.physical_device);
    for (const VkExtensionProperties& e : extensions) {
        if (std::string_view(e.extensionName) == VK_KHR_SWAPCHAIN_EXTENSION_NAME)
            ctx.device_extension_names.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    }
    // The empty test relies on running before choose_host_import, which may append to the same
    // list.
    if (ctx.device_extension_names.empty()) return stop(NO_SWAPCHAIN_EXTENSION);
    return {};
}

// Host memory import, when the device offers it for vertex buffers: the extension joins the
// device's list and its alignment is noted (create_device fetches its entry point).
void choose_host_import(Context& ctx) {
    // An alignment of 0 means import is off. Every early return below leaves it so.
    ctx.host_import_alignment = 0;
    bool offered = false;
    for (const VkExtensionProperties& e : device_extensions(ctx.physical_device))
        offered = offered || std::string_view(e.extensionName) == VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME;
    if (!offered) return;
    VkPhysicalDeviceExternalBufferInfo buffer{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_BUFFER_INFO};
    // Asks whether host allocations can be imported for buffers with the renderer's vertex-buffer
    // usage specifically.
    buffer.usage = VERTEX_BUFFER_USAGE;
    buffer.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    VkExternalBufferProperties external{VK_STRUCTURE_TYPE_EXTERNAL_BUFFER_PROPERTIES};
    vkGetPhysicalDeviceExternalBufferProperties(ctx.physical_device, &buffer, &external);
    if (!(external.externalMemoryProperties.externalMemoryFeatures & VK_EXTERNAL_MEMORY_FEATURE_IMPORTABLE_BIT))
        return;
    VkPhysicalDeviceExternalMemoryHostPropertiesEXT host{
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT};
    VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    properties.pNext = &host;
    vkGetPhysicalDeviceProperties2(ctx.physical_device, &properties);
    // A zero alignment is treated as no support; the extension is then not added.
    if (host.minImportedHostPointerAlignment == 0) return;
    // Both the name and the alignment are set only after every check has passed.
    ctx.device_extension_names.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
    ctx.host_import_alignment = host.minImportedHostPointerAlignment;
}

// The debug-utils entry points and the messenger.
Fatal create_messenger(Context& ctx, const ValidationHook* hook) {
    const VkInstance in = ctx.instance;
    // All seven debug-utils entry points are required. The && chain stops at the first null,
    // leaving later ones unfetched.
    const bool all = fetch_instance(in, "vkCreateDebugUtilsMessengerEXT", ctx.create_debug_messenger) &&
                     fetch_instance(in, "vkDestroyDebugUtilsMessengerEXT", ctx.destroy_debug_messenger) &&
                     fetch_instance(in, "vkSubmitDebugUtilsMessageEXT", ctx.submit_debug_message) &&
                     fetch_instance(in, "vkCmdBeginDebugUtilsLabelEXT", ctx.cmd_begin_label) &&
                     fetch_instance(in, "vkCmdEndDebugUtilsLabelEXT", ctx.cmd_end_label) &&
                     fetch_instance(in, "vkCmdInsertDebugUtilsLabelEXT", ctx.cmd_insert_label) &&
                     fetch_instance(in, "vkSetDebugUtilsObjectNameEXT", ctx.set_object_name);
    if (!all) return stop(NO_DEBUG_UTILS_FUNCTIONS);
    const VkDebugUtilsMessengerCreateInfoEXT info = messenger_create_info(hook);
    // Called through the pointer just fetched, because debug-utils functions are not reached
    // through the loader's static exports here.
    const VkResult result = ctx.create_debug_messenger(ctx.instance, &info, nullptr, &ctx.debug_messenger);
    if (result == VK_SUCCESS) return {};
    ctx.debug_messenger = VK_NULL_HANDLE;
    if (result == VK_ERROR_OUT_OF_HOST_MEMORY) return stop(MESSENGER_OUT_OF_MEMORY);
    return stop(MESSENGER_NOT_CREATED);
}

// Queue families and the surface entry points.
Fatal read_queue_families_and_surface_entry_points(Context& ctx) {
    std::uint32_t count = 0;
    // Two-call query; the list is kept in the context for choose_queue_family and cleared by
    // destroy_device.
    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, nullptr);
    ctx.queue_family_properties.resize(count);
    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, ctx.queue_family_properties.data());

    const VkInstance in = ctx.instance;
    // This instance-level vkGetSwapchainImagesKHR pointer is replaced by the device-level one in
    // fetch_swapchain_entry_points.
    const bool all = fetch_instance(in, "vkGetPhysicalDeviceSurfaceSupportKHR", ctx.get_surface_support) &&
                     fetch_instance(in, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR", ctx.get_surface_capabilities) &&
                     fetch_instance(in, "vkGetPhysicalDeviceSurfaceFormatsKHR", ctx.get_surface_formats) &&
                     fetch_instance(in, "vkGetPhysicalDeviceSurfacePresentModesKHR", ctx.get_surface_present_modes) &&
                     fetch_instance(in, "vkGetSwapchainImagesKHR", ctx.get_swapchain_images) &&
                     fetch_instance(in, "vkGetDeviceProcAddr", ctx.get_device_proc_addr);
    // A missing pointer here stops with the bare message rather than a StopMessage.
    if (!all) return entry_points_missing(INSTANCE_ENTRY_POINTS_MISSING);
    return {};
}

// The lowest family with graphics that can present to the surface.
Fatal choose_queue_family(Context& ctx) {
    // Test seams that pretend no family has graphics or can present. Either one makes the loop
    // find nothing.
    const bool no_graphics = hidden_by_test_seam("graphics-queue");
    const bool no_present = hidden_by_test_seam("present-support");
    const auto count = static_cast<std::uint32_t>(ctx.queue_family_properties.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        VkBool32 supported = VK_FALSE;
        // The result of the support query is not checked; if it fails, `supported` stays VK_FALSE
        // and that family is skipped.
        ctx.get_surface_support(ctx.physical_device, i, ctx.surface, &supported);
        const bool graphics = (ctx.queue_family_properties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && !no_graphics;
        if (graphics && supported == VK_TRUE && !no_present) {
            // One family serves both roles, so graphics and present use the same queue.
            ctx.graphics_queue_family = i;
            ctx.present_queue_family = i;
            return {};
        }
    }
    return stop(NO_GRAPHICS_PRESENT_QUEUE);
}

// Without a surface: the lowest family with graphics.
Fatal choose_graphics_queue_family(Context& ctx) {
    // Like choose_queue_family but without a surface: only the graphics flag counts. The present
    // family is set to the same index.
    const bool no_graphics = hidden_by_test_seam("graphics-queue");
    const auto count = static_cast<std::uint32_t>(ctx.queue_family_properties.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if ((ctx.queue_family_properties[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && !no_graphics) {
            ctx.graphics_queue_family = i;
            ctx.present_queue_family = i;
            return {};
        }
    }
    return stop(NO_GRAPHICS_QUEUE);
}

// Without a surface: the format a window's surface would give.
Fatal choose_offscreen_format(Context& ctx) {
    // Without a surface, the format comes from the device's format properties instead of a surface
    // format list.
    const VkFormat format = likely_surface_format(ctx);
    if (format == VK_FORMAT_UNDEFINED) return stop(NO_COLOUR_FORMAT);
    ctx.surface_format = format;
    // The colour space is fixed to sRGB nonlinear, as there is no surface to ask.
    ctx.surface_color_space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    return {};
}

// The swapchain entry points of the device.
Fatal fetch_swapchain_entry_points(Context& ctx) {
    // Device-level pointers for the swapchain. Needs the device and get_device_proc_addr, so it
    // runs after create_device.
    const bool all = fetch_device(ctx, "vkCreateSwapchainKHR", ctx.create_swapchain) &&
                     fetch_device(ctx, "vkDestroySwapchainKHR", ctx.destroy_swapchain) &&
                     fetch_device(ctx, "vkGetSwapchainImagesKHR", ctx.get_swapchain_images) &&
                     fetch_device(ctx, "vkAcquireNextImageKHR", ctx.acquire_next_image) &&
                     fetch_device(ctx, "vkQueuePresentKHR", ctx.queue_present);
    if (!all) return entry_points_missing(DEVICE_ENTRY_POINTS_MISSING);
    return {};
}

// The surface format (choose_surface_format over what the surface offers).
void choose_format(Context& ctx) {
    std::uint32_t count = 0;
    // Uses the surface-formats pointer fetched in vk_init2, and ctx.surface from create_surface.
    ctx.get_surface_formats(ctx.physical_device, ctx.surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    ctx.get_surface_formats(ctx.physical_device, ctx.surface, &count, formats.data());
    formats.resize(count);
    // The chosen colour space is stored with the format, so the swapchain is made with a pair the
    // surface offered, or the default.
    const VkSurfaceFormatKHR chosen = choose_surface_format(formats);
    ctx.surface_format = chosen.format;
    ctx.surface_color_space = chosen.colorSpace;
}

// Two frames of fences and semaphores, the select fence, the memory properties.
Fatal create_sync_objects(Context& ctx) {
    VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    // Fences start signalled, so a wait on one that was never submitted returns at once, as in
    // destroy_sync_objects.
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    bool ok = true;
    for (int k = 0; k < FRAMES_IN_FLIGHT; ++k) {
        // The && chain stops creating objects after the first failure. Those already made stay in
        // the context for destroy_sync_objects to free.
        ok = ok && vkCreateFence(ctx.device, &fence, nullptr, &ctx.frame_fence[k]) == VK_SUCCESS;
        ok = ok && vkCreateSemaphore(ctx.device, &semaphore, nullptr, &ctx.image_acquired_semaphore[k]) == VK_SUCCESS;
        ok = ok && vkCreateSemaphore(ctx.device, &semaphore, nullptr, &ctx.render_complete_semaphore[k]) == VK_SUCCESS;
    }
    ok = ok && vkCreateFence(ctx.device, &fence, nullptr, &ctx.select_fence) == VK_SUCCESS;
    if (!ok) return stop(SYNC_OBJECTS_NOT_CREATED);
    // Frame counting restarts at 0 whenever the sync objects are remade.
    ctx.current_frame = 0;
    // Both start-up paths end in this function, so the memory properties are read in either case.
    vkGetPhysicalDeviceMemoryProperties(ctx.physical_device, &ctx.memory_properties);
    return {};
}

}  // namespace

// Tries B8G8R8A8 first, then R8G8B8A8. The first format whose optimal tiling supports both
// features wins.
VkFormat likely_surface_format(const Context& ctx) {
    // Colour attachment so it can be drawn into, transfer source so a capture can copy from it.
    const VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_TRANSFER_SRC_BIT;
    for (VkFormat format : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(ctx.physical_device, format, &properties);
        if ((properties.optimalTilingFeatures & needed) == needed) return format;
    }
    // UNDEFINED is the "none found" result; choose_offscreen_format turns it into
    // NO_COLOUR_FORMAT.
    return VK_FORMAT_UNDEFINED;
}

bool check_layers(const std::vector<VkLayerProperties>& layers) {
    trace_enter(TraceStep::check_layers);
    bool found = false;
    // Exact string comparison against validation_layer_name. The loop runs over the whole list
    // even after a match.
    for (const VkLayerProperties& layer : layers)
        if (std::strcmp(layer.layerName, validation_layer_name) == 0) found = true;
    trace_exit(TraceStep::check_layers);
    return found;
}

namespace {

// Start from nothing enabled, so a second start-up does not add to the first.
void forget_enabled(Context& ctx) {
    ctx.enabled_layer_count = 0;
    ctx.layer_name = nullptr;
    // The lists hold pointers to string constants, so clearing them frees nothing.
    ctx.instance_extension_names.clear();
    ctx.device_extension_names.clear();
    ctx.command_pool = VK_NULL_HANDLE;
}

}  // namespace

// Stops before any device exists. The device comes later, from create_device_before_surface or
// vk_init_swapchain. On a failure, trace_exit is not reached.
Fatal vk_init2(Context& ctx, const ValidationHook* hook) {
    trace_enter(TraceStep::vk_init2);
    forget_enabled(ctx);

    const bool validation = validation_on(hook);
    if (validation)
        if (Fatal f = enable_validation_layer(ctx)) return f;
    // Runs after the layer check; both must be done before create_instance reads them.
    if (Fatal f = choose_instance_extensions(ctx, validation)) return f;
    if (Fatal f = create_instance(ctx, hook)) return f;
    if (Fatal f = choose_physical_device(ctx)) return f;
    if (Fatal f = check_device_extensions(ctx)) return f;
    // Never fails: when import is not offered, the alignment simply stays 0.
    choose_host_import(ctx);
    // The messenger needs the instance and the debug-utils extension, so it comes after
    // create_instance.
    if (validation)
        if (Fatal f = create_messenger(ctx, hook)) return f;
    if (Fatal f = read_queue_families_and_surface_entry_points(ctx)) return f;
    trace_exit(TraceStep::vk_init2);
    return {};
}

// The windowless path asks for no surface or swapchain extension, so device_extension_names holds
// at most the host-import name.
Fatal vk_init_offscreen(Context& ctx, const ValidationHook* hook) {
    forget_enabled(ctx);

    const bool validation = validation_on(hook);
    if (validation)
        if (Fatal f = enable_validation_layer(ctx)) return f;
    choose_offscreen_instance_extensions(ctx, validation);
    if (Fatal f = create_instance(ctx, hook)) return f;
    if (Fatal f = choose_physical_device(ctx)) return f;
    choose_host_import(ctx);
    if (validation)
        if (Fatal f = create_messenger(ctx, hook)) return f;
    // Same two-call query as read_queue_families_and_surface_entry_points, without fetching
    // surface entry points.
    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, nullptr);
    ctx.queue_family_properties.resize(count);
    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, ctx.queue_family_properties.data());
    if (Fatal f = choose_graphics_queue_family(ctx)) return f;
    // Runs before create_device, but needs only the physical device.
    if (Fatal f = choose_offscreen_format(ctx)) return f;
    if (Fatal f = create_device(ctx)) return f;
    vkGetDeviceQueue(ctx.device, ctx.graphics_queue_family, 0, &ctx.graphics_queue);
    // No presenting happens here, yet present_queue is filled so code that reads it finds a valid
    // queue.
    ctx.present_queue = ctx.graphics_queue;
    return create_sync_objects(ctx);
}

// On Win32 the NativeWindow's connection is taken as the HINSTANCE and its window as the HWND.
// Otherwise they are the XCB connection and window id.
Fatal create_surface(Context& ctx, const NativeWindow& window) {
    trace_enter(TraceStep::create_surface);
#ifdef _WIN32
    VkWin32SurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR};
    info.hinstance = static_cast<HINSTANCE>(window.connection);
    info.hwnd = reinterpret_cast<HWND>(window.window);
    const VkResult result = vkCreateWin32SurfaceKHR(ctx.instance, &info, nullptr, &ctx.surface);
#else
    VkXcbSurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR};
    info.flags = 0;
    info.connection = static_cast<xcb_connection_t*>(window.connection);
    info.window = static_cast<xcb_window_t>(window.window);
    const VkResult result = vkCreateXcbSurfaceKHR(ctx.instance, &info, nullptr, &ctx.surface);
#endif
    // The handle is nulled on failure, so destroy_surface skips it.
    if (result != VK_SUCCESS) {
        ctx.surface = VK_NULL_HANDLE;
        return stop(SURFACE_NOT_CREATED);
    }
    trace_exit(TraceStep::create_surface);
    return {};
}

Fatal create_device(Context& ctx) {
    trace_enter(TraceStep::create_device);
    // One queue from the graphics family. With no other queue, its priority value has nothing to
    // be ranked against.
    const float priority = 0.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.flags = 0;
    queue.queueFamilyIndex = ctx.graphics_queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;

    // LINE polygon mode for the edge pipelines, the depth-bias clamp, the section clip distances.
    VkPhysicalDeviceFeatures features{};
    // Requested without first checking the device's supported features; vkCreateDevice fails if
    // one is missing, giving DEVICE_NOT_CREATED.
    features.fillModeNonSolid = VK_TRUE;
    features.depthBiasClamp = VK_TRUE;
    features.shaderClipDistance = VK_TRUE;

    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.flags = 0;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = static_cast<std::uint32_t>(ctx.device_extension_names.size());
    info.ppEnabledExtensionNames = ctx.device_extension_names.data();
    info.pEnabledFeatures = &features;
    // The handle is nulled on failure. create_device_before_surface and vk_init_swapchain both
    // rely on a null device meaning "not made".
    if (const VkResult result = vkCreateDevice(ctx.physical_device, &info, nullptr, &ctx.device); result != VK_SUCCESS) {
        ctx.device = VK_NULL_HANDLE;
        return stop(out_of_memory(result) ? DEVICE_OUT_OF_MEMORY : DEVICE_NOT_CREATED);
    }
    // Reset first, so a device made earlier cannot leave a stale pointer behind.
    ctx.get_memory_host_pointer_properties = nullptr;
    // A nonzero alignment means choose_host_import added the extension, so only then is the
    // function looked up.
    if (ctx.host_import_alignment)
        ctx.get_memory_host_pointer_properties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
            vkGetDeviceProcAddr(ctx.device, "vkGetMemoryHostPointerPropertiesEXT"));
    // After this line a zero alignment and a null pointer always go together.
    if (!ctx.get_memory_host_pointer_properties) ctx.host_import_alignment = 0;
    trace_exit(TraceStep::create_device);
    return {};
}

void create_device_before_surface(Context& ctx) {
    // Without a graphics family, or when the device fails, nothing is made here:
    // vk_init_swapchain stops with its message at its own step.
    if (choose_graphics_queue_family(ctx)) return;
    // On failure create_device leaves ctx.device null, so the `!ctx.device` test in
    // vk_init_swapchain makes a second attempt.
    static_cast<void>(create_device(ctx));
}

Fatal vk_init_swapchain(Context& ctx, const NativeWindow& window, const std::function<void()>& before_device_replaced) {
    trace_enter(TraceStep::vk_init_swapchain);
    if (Fatal f = create_surface(ctx, window)) return f;
    // Saved before choose_queue_family overwrites graphics_queue_family.
    const std::uint32_t device_family = ctx.graphics_queue_family;
    if (Fatal f = choose_queue_family(ctx)) return f;
    // Example: before the surface existed, the device was made on family 0, the lowest with
    // graphics. If only family 2 can present, choose_queue_family picks 2; 0 ≠ 2, so the device is
    // destroyed and remade on 2.
    if (ctx.device && ctx.graphics_queue_family != device_family) {
        // Made before the surface on a family that cannot present to it.
        if (before_device_replaced) before_device_replaced();
        vkDestroyDevice(ctx.device, nullptr);
        ctx.device = VK_NULL_HANDLE;
    }
    // A device from create_device_before_surface on the right family is reused as it is.
    if (!ctx.device)
        if (Fatal f = create_device(ctx)) return f;
    if (Fatal f = fetch_swapchain_entry_points(ctx)) return f;
    vkGetDeviceQueue(ctx.device, ctx.graphics_queue_family, 0, &ctx.graphics_queue);
    ctx.present_queue = ctx.graphics_queue;
    // Needs the surface, so it comes after create_surface. It cannot fail: choose_surface_format
    // always returns something.
    choose_format(ctx);
    if (Fatal f = create_sync_objects(ctx)) return f;
    trace_exit(TraceStep::vk_init_swapchain);
    return {};
}

// The pool serves the graphics family, where all command buffers are submitted.
Fatal create_command_pool(Context& ctx) {
    VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // Lets each command buffer from the pool be reset on its own, not only by resetting the whole
    // pool.
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = ctx.graphics_queue_family;
    if (vkCreateCommandPool(ctx.device, &info, nullptr, &ctx.command_pool) != VK_SUCCESS) {
        ctx.command_pool = VK_NULL_HANDLE;
        return stop(COMMAND_POOL_NOT_CREATED);
    }
    return {};
}

VkSurfaceFormatKHR choose_surface_format(const std::vector<VkSurfaceFormatKHR>& formats) {
    // An empty list yields B8G8R8A8_UNORM with sRGB nonlinear.
    if (formats.empty()) return {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
    // A single UNDEFINED entry means the surface states no preference: B8G8R8A8_UNORM is used with
    // the colour space it gave.
    if (formats.size() == 1 && formats[0].format == VK_FORMAT_UNDEFINED)
        return {VK_FORMAT_B8G8R8A8_UNORM, formats[0].colorSpace};
    // Preferences form the outer loop, so rank decides, not list position. Example: given
    // {R8G8B8A8_UNORM, B8G8R8A8_UNORM}, B8G8R8A8_UNORM is returned.
    for (VkFormat preferred : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_A8B8G8R8_UNORM_PACK32})
        for (const VkSurfaceFormatKHR& f : formats)
            if (f.format == preferred) return f;
    // When no preferred format is offered, the first one the surface listed is used.
    return formats[0];
}

void destroy_sync_objects(Context& ctx) {
    // Without a device nothing can be destroyed; the handles are left as they are.
    if (!ctx.device) return;
    for (int k = 0; k < FRAMES_IN_FLIGHT; ++k) {
        if (ctx.frame_fence[k]) {
            // Waits until the fence is signalled before destroying it. Fences start signalled, so
            // unused ones do not block.
            vkWaitForFences(ctx.device, 1, &ctx.frame_fence[k], VK_TRUE, UINT64_MAX);
            vkDestroyFence(ctx.device, ctx.frame_fence[k], nullptr);
            ctx.frame_fence[k] = VK_NULL_HANDLE;
        }
        if (ctx.image_acquired_semaphore[k]) {
            vkDestroySemaphore(ctx.device, ctx.image_acquired_semaphore[k], nullptr);
            ctx.image_acquired_semaphore[k] = VK_NULL_HANDLE;
        }
        if (ctx.render_complete_semaphore[k]) {
            vkDestroySemaphore(ctx.device, ctx.render_complete_semaphore[k], nullptr);
            ctx.render_complete_semaphore[k] = VK_NULL_HANDLE;
        }
    }
    if (ctx.select_fence) {
        vkWaitForFences(ctx.device, 1, &ctx.select_fence, VK_TRUE, UINT64_MAX);
        vkDestroyFence(ctx.device, ctx.select_fence, nullptr);
        ctx.select_fence = VK_NULL_HANDLE;
    }
}

void destroy_command_pool(Context& ctx) {
    // Also nulls the handle when there was no device to destroy it with.
    if (ctx.device && ctx.command_pool) vkDestroyCommandPool(ctx.device, ctx.command_pool, nullptr);
    ctx.command_pool = VK_NULL_HANDLE;
}

void destroy_device(Context& ctx) {
    // The family list is per physical device, so it is dropped with the device.
    ctx.queue_family_properties.clear();
    if (ctx.device) {
        // Waits for all queue work to finish before the device goes away. The queue handles belong
        // to the device and are nulled with it.
        vkDeviceWaitIdle(ctx.device);
        vkDestroyDevice(ctx.device, nullptr);
    }
    ctx.device = VK_NULL_HANDLE;
    ctx.graphics_queue = VK_NULL_HANDLE;
    ctx.present_queue = VK_NULL_HANDLE;
}

void destroy_debug_messenger(Context& ctx) {
    // Needs the instance and the fetched destroy function. If either is missing, the handle is
    // only forgotten.
    if (ctx.instance && ctx.debug_messenger && ctx.destroy_debug_messenger)
        ctx.destroy_debug_messenger(ctx.instance, ctx.debug_messenger, nullptr);
    ctx.debug_messenger = VK_NULL_HANDLE;
}

void destroy_surface(Context& ctx) {
    // Like destroy_debug_messenger, this must run before destroy_instance: once the instance is
    // null, the surface is only forgotten.
    if (ctx.instance && ctx.surface) vkDestroySurfaceKHR(ctx.instance, ctx.surface, nullptr);
    ctx.surface = VK_NULL_HANDLE;
}

void destroy_instance(Context& ctx) {
    if (ctx.instance) vkDestroyInstance(ctx.instance, nullptr);
    ctx.instance = VK_NULL_HANDLE;
    // The physical device belongs to the instance, so its handle is cleared with it.
    ctx.physical_device = VK_NULL_HANDLE;
}

}  // namespace kelto
