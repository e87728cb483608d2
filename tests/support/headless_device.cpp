/*
 * Sets up and tears down a Vulkan instance and device with no window for tests, and runs one-shot
 * command buffers on its single queue. The constructor creates the instance with the validation
 * layer and a messenger whose callback counts and keeps warnings and errors. It then takes the
 * first physical device and the first graphics-capable queue family, and creates the device, with
 * the host-memory import extension when offered, and a resettable command pool. begin_one_time and
 * end_one_time must be paired: the second submits, waits for the queue to go idle and frees the
 * buffer the first allocated. The destructor waits for the device, then destroys objects in the
 * reverse of their creation order.
 */
#include "support/headless_device.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kelto::test {
namespace {

// Any result other than VK_SUCCESS becomes a std::runtime_error naming the step and its numeric
// code, so a failed setup call stops construction instead of leaving null handles behind.
void check(VkResult r, const char* what) {
    if (r != VK_SUCCESS) throw std::runtime_error(std::string(what) + " failed: " + std::to_string(r));
}

}  // namespace

// The user pointer is the HeadlessDevice set as pUserData. Severity bits grow with severity, so
// the >= test takes both warnings and errors. Returning VK_FALSE lets the call that raised the
// message go on.
VKAPI_ATTR VkBool32 VKAPI_CALL HeadlessDevice::on_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                          VkDebugUtilsMessageTypeFlagsEXT,
                                                          const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                          void* user) {
    auto* self = static_cast<HeadlessDevice*>(user);
    if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        ++self->messages_;
        // A missing message text is still recorded, so the list of texts stays as long as the
        // count.
        self->texts_.emplace_back(data && data->pMessage ? data->pMessage : "(no text)");
        std::fprintf(stderr, "validation: %s\n", self->texts_.back().c_str());
    }
    return VK_FALSE;
}

HeadlessDevice::HeadlessDevice(HeadlessDeviceOptions options) {
    const char* layer = "VK_LAYER_KHRONOS_validation";
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};

    VkDebugUtilsMessengerCreateInfoEXT messenger_info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger_info.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                     VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger_info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger_info.pfnUserCallback = &HeadlessDevice::on_message;
    messenger_info.pUserData = this;

    VkValidationFeatureEnableEXT sync = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT;
    VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = &sync;
    // The features struct is chained only when asked for. It rides on the messenger info into
    // instance creation, so it acts during vkCreateInstance.
    if (options.synchronization_validation) messenger_info.pNext = &features;

    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.pApplicationName = "kelto-test";
    app.apiVersion = VK_MAKE_API_VERSION(0, 1, 1, 0);
    VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    // Chaining the messenger info here also reports messages raised while the instance itself is
    // created or destroyed.
    ici.pNext = &messenger_info;
    ici.pApplicationInfo = &app;
    ici.enabledLayerCount = 1;
    ici.ppEnabledLayerNames = &layer;
    ici.enabledExtensionCount = 1;
    ici.ppEnabledExtensionNames = extensions;
    check(vkCreateInstance(&ici, nullptr, &ctx.instance), "vkCreateInstance");

    auto create_messenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(ctx.instance, "vkCreateDebugUtilsMessengerEXT"));
    // The messenger's own create info takes no chain, so the validation-features struct used for
    // the instance is unhooked before the messenger is made.
    messenger_info.pNext = nullptr;
    check(create_messenger(ctx.instance, &messenger_info, nullptr, &messenger_), "messenger");

    // count is reused by each two-call enumeration below: the first call gets the number, the
    // second fills the sized vector.
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(ctx.instance, &count, nullptr);
    if (count == 0) throw std::runtime_error("no Vulkan device");
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(ctx.instance, &count, devices.data());
    ctx.physical_device = devices[0];
    vkGetPhysicalDeviceMemoryProperties(ctx.physical_device, &ctx.memory_properties);
    vkGetPhysicalDeviceProperties(ctx.physical_device, &ctx.device_properties);

    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, nullptr);
    ctx.queue_family_properties.resize(count);
    vkGetPhysicalDeviceQueueFamilyProperties(ctx.physical_device, &count, ctx.queue_family_properties.data());
    std::uint32_t family = 0;
    while (family < count && !(ctx.queue_family_properties[family].queueFlags & VK_QUEUE_GRAPHICS_BIT)) ++family;
    if (family == count) throw std::runtime_error("no graphics queue");
    // With no surface there is nothing to present to, so the present family and queue are the
    // graphics ones.
    ctx.graphics_queue_family = ctx.present_queue_family = family;

    // With a single queue the priority has nothing to rank against.
    const float priority = 0.0f;
    VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    qci.queueFamilyIndex = family;
    qci.queueCount = 1;
    qci.pQueuePriorities = &priority;
    VkPhysicalDeviceFeatures enabled{};
    enabled.fillModeNonSolid = VK_TRUE;
    enabled.depthBiasClamp = VK_TRUE;
    enabled.shaderClipDistance = VK_TRUE;
    // Host memory import as the view's start-up enables it, where the device offers it.
    std::vector<const char*> device_extensions;
    vkEnumerateDeviceExtensionProperties(ctx.physical_device, nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> offered(count);
    vkEnumerateDeviceExtensionProperties(ctx.physical_device, nullptr, &count, offered.data());
    for (const VkExtensionProperties& e : offered)
        if (std::strcmp(e.extensionName, VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME) == 0)
            device_extensions.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
    VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    dci.enabledExtensionCount = static_cast<std::uint32_t>(device_extensions.size());
    dci.ppEnabledExtensionNames = device_extensions.data();
    dci.queueCreateInfoCount = 1;
    dci.pQueueCreateInfos = &qci;
    dci.pEnabledFeatures = &enabled;
    check(vkCreateDevice(ctx.physical_device, &dci, nullptr, &ctx.device), "vkCreateDevice");
    vkGetDeviceQueue(ctx.device, family, 0, &ctx.graphics_queue);
    ctx.present_queue = ctx.graphics_queue;
    // device_extensions is non-empty only when the host-import extension was found. Only then are
    // the import alignment and vkGetMemoryHostPointerPropertiesEXT fetched, and the import test
    // skips on a zero alignment.
    if (!device_extensions.empty()) {
        VkPhysicalDeviceExternalMemoryHostPropertiesEXT host{
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT};
        VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
        properties.pNext = &host;
        vkGetPhysicalDeviceProperties2(ctx.physical_device, &properties);
        ctx.host_import_alignment = host.minImportedHostPointerAlignment;
        ctx.get_memory_host_pointer_properties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
            vkGetDeviceProcAddr(ctx.device, "vkGetMemoryHostPointerPropertiesEXT"));
    }

    VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pci.queueFamilyIndex = family;
    check(vkCreateCommandPool(ctx.device, &pci, nullptr, &ctx.command_pool), "vkCreateCommandPool");
    // No surface exists to query, so the format is fixed.
    ctx.surface_format = VK_FORMAT_B8G8R8A8_UNORM;
}

HeadlessDevice::~HeadlessDevice() {
    if (ctx.device) {
        // Waiting for idle first means no submitted work still uses the pool or device when they
        // are destroyed.
        vkDeviceWaitIdle(ctx.device);
        vkDestroyCommandPool(ctx.device, ctx.command_pool, nullptr);
        vkDestroyDevice(ctx.device, nullptr);
    }
    if (messenger_) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(ctx.instance, "vkDestroyDebugUtilsMessengerEXT"));
        destroy(ctx.instance, messenger_, nullptr);
    }
    if (ctx.instance) vkDestroyInstance(ctx.instance, nullptr);
}

// The buffer returned is begun and must go to end_one_time, which frees it; each call allocates a
// new one from the shared pool.
VkCommandBuffer HeadlessDevice::begin_one_time() {
    VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    ai.commandPool = ctx.command_pool;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    VkCommandBuffer cb = VK_NULL_HANDLE;
    check(vkAllocateCommandBuffers(ctx.device, &ai, &cb), "vkAllocateCommandBuffers");
    VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &bi);
    return cb;
}

void HeadlessDevice::end_one_time(VkCommandBuffer cb) {
    vkEndCommandBuffer(cb);
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.commandBufferCount = 1;
    si.pCommandBuffers = &cb;
    check(vkQueueSubmit(ctx.graphics_queue, 1, &si, VK_NULL_HANDLE), "vkQueueSubmit");
    // No fence is used: waiting for the whole queue to go idle makes the work finish before the
    // buffer is freed. It also finishes before callers such as read_back map and read the
    // destination memory.
    vkQueueWaitIdle(ctx.graphics_queue);
    vkFreeCommandBuffers(ctx.device, ctx.command_pool, 1, &cb);
}

}  // namespace kelto::test
