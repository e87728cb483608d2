// Descriptors: the descriptor set layout (four bindings), the two pipeline layouts, the host
// copies of the two uniform blocks, the per-image uniform buffers, the pool and the sets.
//
// Layouts are made once at start-up and live until the final teardown. Uniform buffers,
// the pool and the sets are rebuilt with the swapchain into the swapchain image records. New
// buffers always start from the current host copies, so a rebuild keeps the camera. Sets are
// never freed one by one; destroying the pool frees them. Handles are null until created and
// after destroy; null handles are skipped.
#pragma once

#include "render/context.h"
#include "render/fonts_vk.h"
#include "render/targets.h"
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

void prepare_descriptor_layout(VkDevice device, Descriptors& d);
void prepare_pipeline_layout_stl(VkDevice device, Descriptors& d);
void prepare_pipeline_layout_stl_section(VkDevice device, Descriptors& d);

// One uniform buffer of `size` bytes in the lowest HOST_VISIBLE | HOST_COHERENT memory type,
// filled with `data`; a buffer the device has no memory for comes back as the error (both
// handles null).
GpuError prepare_host_uniform_buffer(const Context& ctx, const void* data, VkDeviceSize size, VkBuffer& buffer,
                                     VkDeviceMemory& memory);
// Overwrites the start of a host-coherent buffer's memory with `size` bytes of `data` (no flush).
void write_uniform_buffer(VkDevice device, VkDeviceMemory memory, const void* data, VkDeviceSize size);

// Every image's binding-0 buffer (`uniform_buffer`, `uniform_memory`), filled from `uniform_data`.
// The first that cannot be had stops them with its error (those made stay for the teardown).
GpuError prepare_uniform_buffer(const Context& ctx, const UniformData& uniform_data,
                            std::span<SwapchainImageRecord> images);
// Every image's binding-1 buffer (`uniform_buffer_coordinate`, `uniform_memory_coordinate`),
// filled from `uniform_data_coordinate`; failures as prepare_uniform_buffer.
GpuError prepare_uniform_buffer_coordinate(const Context& ctx, const UniformDataCoordinate& uniform_data_coordinate,
                                           std::span<SwapchainImageRecord> images);

// The pool for `image_count` sets: two uniform buffers and two combined image samplers each.
void prepare_descriptor_pool(VkDevice device, std::uint32_t image_count, Descriptors& d);

// Allocates each image's `descriptor_set` from the pool and writes its four bindings: the
// image's two uniform buffers, font A and font B.
void prepare_descriptor_set(VkDevice device, const Descriptors& d, const FontTexture& font_a,
                            const FontTexture& font_b, std::span<SwapchainImageRecord> images);

// Every image's two uniform buffers and their memory; the handles are nulled.
void destroy_uniform_buffers(VkDevice device, std::span<SwapchainImageRecord> images);
void destroy_descriptor_pool(VkDevice device, Descriptors& d);  // frees the sets with it
// The set layout and both pipeline layouts (final teardown).
void destroy_descriptor_layouts(VkDevice device, Descriptors& d);

}  // namespace kelto
