// Descriptors: the descriptor set layout (four bindings), the two pipeline layouts, the host
// copies of the two uniform blocks, the per-image uniform buffers, the pool and the sets.
//
// Layouts are made once on the first paint and live until the final teardown. Uniform buffers,
// the pool and the sets are rebuilt with the swapchain: the per-image functions work over plain
// spans (one element per swapchain image) so the caller keeps them in its image records. New
// buffers always start from the current host copies, so a rebuild keeps the camera. Sets are
// never freed one by one; destroying the pool frees them. Handles are null until created and
// after destroy; null handles are skipped.
#pragma once

#include "render/uniforms.h"

#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelto {

// Set 0: 0 scene block (vertex), 1 triad block (vertex), 2 font A, 3 font B (fragment).
inline constexpr std::uint32_t BINDING_UNIFORM = 0;
inline constexpr std::uint32_t BINDING_UNIFORM_COORDINATE = 1;
inline constexpr std::uint32_t BINDING_FONT_A = 2;
inline constexpr std::uint32_t BINDING_FONT_B = 3;

struct Descriptors {
    VkDescriptorSetLayout descriptor_set_layout = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_stl = VK_NULL_HANDLE;          // 16-byte push constants
    VkPipelineLayout pipeline_layout_stl_section = VK_NULL_HANDLE;  // 28-byte push constants
    VkDescriptorPool descriptor_pool = VK_NULL_HANDLE;              // one set per swapchain image
    UniformData uniform_data;                                       // host copy of binding 0
    UniformDataCoordinate uniform_data_coordinate;                  // host copy of binding 1
};

// A host-visible, host-coherent uniform buffer and its memory.
struct UniformBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// A font texture as a descriptor sees it (image in SHADER_READ_ONLY_OPTIMAL).
struct FontBinding {
    VkSampler sampler = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

void prepare_descriptor_layout(VkDevice device, Descriptors& d);
void prepare_pipeline_layout_stl(VkDevice device, Descriptors& d);
void prepare_pipeline_layout_stl_section(VkDevice device, Descriptors& d);

// One uniform buffer of `size` bytes in the lowest HOST_VISIBLE | HOST_COHERENT memory type,
// filled with `data`.
UniformBuffer prepare_host_uniform_buffer(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                                          const void* data, VkDeviceSize size);
// Overwrites the whole buffer with `size` bytes of `data` (coherent memory: no flush).
void write_uniform_buffer(VkDevice device, const UniformBuffer& buffer, const void* data, VkDeviceSize size);

// One binding-0 buffer per image, each filled with `uniform_data`.
void prepare_uniform_buffer(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                            const UniformData& uniform_data, std::span<UniformBuffer> per_image);
// One binding-1 buffer per image, each filled with `uniform_data_coordinate`.
void prepare_uniform_buffer_coordinate(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                                       const UniformDataCoordinate& uniform_data_coordinate,
                                       std::span<UniformBuffer> per_image);

// The pool for `image_count` sets: 2 uniform buffers and 2 combined image samplers per set.
void prepare_descriptor_pool(VkDevice device, std::uint32_t image_count, Descriptors& d);

// Allocates one set per image from the pool and writes its four bindings.
void prepare_descriptor_set(VkDevice device, const Descriptors& d, std::span<const UniformBuffer> uniform,
                            std::span<const UniformBuffer> uniform_coordinate, FontBinding font_a,
                            FontBinding font_b, std::span<VkDescriptorSet> per_image_sets);

void destroy_uniform_buffers(VkDevice device, std::span<UniformBuffer> per_image);
void destroy_descriptor_pool(VkDevice device, Descriptors& d);  // frees the sets with it
// The set layout and both pipeline layouts (final teardown).
void destroy_descriptor_layouts(VkDevice device, Descriptors& d);

}  // namespace kelto
