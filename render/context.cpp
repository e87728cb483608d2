/*
 * Picks a memory type for an allocation from the device's memory properties.
 */
#include "render/context.h"

namespace kelto {

std::uint32_t memory_type_index(const VkPhysicalDeviceMemoryProperties& properties,
                                std::uint32_t type_bits, VkMemoryPropertyFlags required) {
    // The 32 cap keeps the shift on the 32-bit type_bits within range.
    for (std::uint32_t i = 0; i < 32 && i < properties.memoryTypeCount; ++i) {
        const bool allowed = (type_bits >> i) & 1u;
        if (allowed && (properties.memoryTypes[i].propertyFlags & required) == required) return i;
    }
    return 0;
}

}  // namespace kelto
