/*
 * Builds and tears down the descriptor side of the renderer: one set layout with four bindings,
 * two pipeline layouts that share it and differ only in push-constant size, host-visible uniform
 * buffers per swapchain image, a pool sized by image count, and one descriptor set per image.
 * Order matters: the set layout must exist before either pipeline layout and before sets are
 * allocated, and the uniform buffers, the pool and both font textures must exist before
 * prepare_descriptor_set writes the sets. Teardown nulls each handle, so a destroy run twice, or
 * on a partial build, skips what is already gone.
 */
#include "render/descriptors.h"

#include "render/trace.h"
#include "render/vk_check.h"

#include <array>
#include <cstring>

namespace kelto {
namespace {

// Both pipeline layouts come from here, with set 0 as their only set and one push-constant range
// starting at offset 0; push_size is the whole range, so the shaders' push block must fit in it.
void prepare_pipeline_layout(VkDevice device, VkDescriptorSetLayout set_layout, std::uint32_t push_size,
                             VkPipelineLayout& layout) {
    VkPushConstantRange range{};
    // Only the vertex stage may read the push constants under this range.
    range.stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    range.offset = 0;
    range.size = push_size;
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.flags = 0;
    info.setLayoutCount = 1;
    info.pSetLayouts = &set_layout;
    info.pushConstantRangeCount = 1;
    info.pPushConstantRanges = &range;
    VK_CHECK(vkCreatePipelineLayout(device, &info, nullptr, &layout));
}

// Destroys a handle only if it is set and nulls it afterwards, which lets each teardown run on
// partly built or already torn-down state.
template <class Handle, class Destroy>
void destroy_handle(VkDevice device, Handle& handle, Destroy destroy) {
    if (handle == VK_NULL_HANDLE) return;
    destroy(device, handle, nullptr);
    handle = VK_NULL_HANDLE;
}

}  // namespace

void prepare_descriptor_layout(VkDevice device, Descriptors& d) {
    trace_enter(TraceStep::prepare_descriptor_layout);
    // Binding numbers come from the BINDING_ constants; the scene block is seen by both stages,
    // the triad block only by the vertex stage, and both fonts only by the fragment stage.
    const std::array<VkDescriptorSetLayoutBinding, 4> bindings{{
        {BINDING_UNIFORM, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {BINDING_UNIFORM_COORDINATE, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr},
        {BINDING_FONT_A, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {BINDING_FONT_B, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    }};
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.flags = 0;
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VK_CHECK(vkCreateDescriptorSetLayout(device, &info, nullptr, &d.descriptor_set_layout));
    trace_exit(TraceStep::prepare_descriptor_layout);
}

void prepare_pipeline_layout_stl(VkDevice device, Descriptors& d) {
    trace_enter(TraceStep::prepare_pipeline_layout_stl);
    prepare_pipeline_layout(device, d.descriptor_set_layout, PUSH_CONSTANTS_SIZE, d.pipeline_layout_stl);
    trace_exit(TraceStep::prepare_pipeline_layout_stl);
}

void prepare_pipeline_layout_stl_section(VkDevice device, Descriptors& d) {
    trace_enter(TraceStep::prepare_pipeline_layout_stl_section);
    prepare_pipeline_layout(device, d.descriptor_set_layout, PUSH_CONSTANTS_SECTION_SIZE,
                            d.pipeline_layout_stl_section);
    trace_exit(TraceStep::prepare_pipeline_layout_stl_section);
}

GpuError prepare_host_uniform_buffer(const Context& ctx, const void* data, VkDeviceSize size, VkBuffer& buffer,
                                     VkDeviceMemory& memory) {
    const MemoryRequest host{.properties = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                             .seam_limit = "uniform"};
    GpuBuffer made;
    // On failure both out-handles are nulled so the caller's teardown skips them, and no memory is
    // written.
    if (GpuError e = create_buffer(ctx, size, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, host, made)) {
        buffer = VK_NULL_HANDLE;
        memory = VK_NULL_HANDLE;
        return e;
    }
    buffer = made.buffer;
    memory = made.memory;
    // The memory is host-coherent, so the copy is seen by the device without a flush.
    write_uniform_buffer(ctx.device, memory, data, size);
    return {};
}

void write_uniform_buffer(VkDevice device, VkDeviceMemory memory, const void* data, VkDeviceSize size) {
    void* mapped = nullptr;
    // The whole allocation is mapped but only size bytes are copied from offset 0, so size must
    // not exceed the buffer the memory backs.
    VK_CHECK(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::memcpy(mapped, data, static_cast<std::size_t>(size));
    vkUnmapMemory(device, memory);
}

GpuError prepare_uniform_buffer(const Context& ctx, const UniformData& uniform_data,
                                std::span<SwapchainImageRecord> images) {
    const TraceScope trace(TraceStep::prepare_uniform_buffer);
    // Stops at the first image that fails; earlier images keep their buffers for
    // destroy_uniform_buffers to release, and later images are left untouched.
    for (SwapchainImageRecord& image : images)
        if (GpuError e = prepare_host_uniform_buffer(ctx, &uniform_data, UNIFORM_DATA_SIZE, image.uniform_buffer,
                                                     image.uniform_memory))
            return e;
    return {};
}

GpuError prepare_uniform_buffer_coordinate(const Context& ctx, const UniformDataCoordinate& uniform_data_coordinate,
                                           std::span<SwapchainImageRecord> images) {
    const TraceScope trace(TraceStep::prepare_uniform_buffer_coordinate);
    for (SwapchainImageRecord& image : images)
        if (GpuError e = prepare_host_uniform_buffer(ctx, &uniform_data_coordinate, UNIFORM_DATA_COORDINATE_SIZE,
                                                     image.uniform_buffer_coordinate, image.uniform_memory_coordinate))
            return e;
    return {};
}

void prepare_descriptor_pool(VkDevice device, std::uint32_t image_count, Descriptors& d) {
    trace_enter(TraceStep::prepare_descriptor_pool);
    // The two uniform-buffer entries and the two sampler entries add up per type: with 3 images
    // the pool holds 6 uniform-buffer descriptors, 6 combined image samplers and 3 sets.
    const std::array<VkDescriptorPoolSize, 4> sizes{{
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, image_count},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, image_count},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, image_count},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, image_count},
    }};
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    info.flags = 0;
    // One set per image, so prepare_descriptor_set must be given at most image_count images before
    // the pool is destroyed and rebuilt.
    info.maxSets = image_count;
    info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    VK_CHECK(vkCreateDescriptorPool(device, &info, nullptr, &d.descriptor_pool));
    trace_exit(TraceStep::prepare_descriptor_pool);
}

void prepare_descriptor_set(VkDevice device, const Descriptors& d, const FontTexture& font_a,
                            const FontTexture& font_b, std::span<SwapchainImageRecord> images) {
    trace_enter(TraceStep::prepare_descriptor_set);
    for (SwapchainImageRecord& image : images) {
        VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        alloc.descriptorPool = d.descriptor_pool;
        alloc.descriptorSetCount = 1;
        alloc.pSetLayouts = &d.descriptor_set_layout;
        VK_CHECK(vkAllocateDescriptorSets(device, &alloc, &image.descriptor_set));

        // Each buffer is bound from offset 0 over exactly its block's size.
        const VkDescriptorBufferInfo scene{image.uniform_buffer, 0, UNIFORM_DATA_SIZE};
        const VkDescriptorBufferInfo triad{image.uniform_buffer_coordinate, 0, UNIFORM_DATA_COORDINATE_SIZE};
        // The font images must already be in shader-read-only layout whenever a draw samples them.
        const VkDescriptorImageInfo font_a_info{font_a.sampler, font_a.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        const VkDescriptorImageInfo font_b_info{font_b.sampler, font_b.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};

        std::array<VkWriteDescriptorSet, 4> writes{};
        for (std::uint32_t b = 0; b < writes.size(); ++b) {
            writes[b].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[b].dstSet = image.descriptor_set;
            // dstBinding is the array index, and the writes below are indexed by the BINDING_
            // constants, so those constants must stay 0 to 3 in this order.
            writes[b].dstBinding = b;
            writes[b].dstArrayElement = 0;
            writes[b].descriptorCount = 1;
        }
        writes[BINDING_UNIFORM].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[BINDING_UNIFORM].pBufferInfo = &scene;
        writes[BINDING_UNIFORM_COORDINATE].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[BINDING_UNIFORM_COORDINATE].pBufferInfo = &triad;
        writes[BINDING_FONT_A].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[BINDING_FONT_A].pImageInfo = &font_a_info;
        writes[BINDING_FONT_B].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[BINDING_FONT_B].pImageInfo = &font_b_info;
        vkUpdateDescriptorSets(device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    }
    trace_exit(TraceStep::prepare_descriptor_set);
}

void destroy_uniform_buffers(VkDevice device, std::span<SwapchainImageRecord> images) {
    for (SwapchainImageRecord& image : images) {
        // Each buffer is destroyed before its memory is freed.
        destroy_handle(device, image.uniform_buffer, vkDestroyBuffer);
        destroy_handle(device, image.uniform_memory, vkFreeMemory);
        destroy_handle(device, image.uniform_buffer_coordinate, vkDestroyBuffer);
        destroy_handle(device, image.uniform_memory_coordinate, vkFreeMemory);
    }
}

void destroy_descriptor_pool(VkDevice device, Descriptors& d) {
    destroy_handle(device, d.descriptor_pool, vkDestroyDescriptorPool);
}

void destroy_descriptor_layouts(VkDevice device, Descriptors& d) {
    // The pipeline layouts go before the set layout they were made from, the reverse of creation.
    destroy_handle(device, d.pipeline_layout_stl, vkDestroyPipelineLayout);
    destroy_handle(device, d.pipeline_layout_stl_section, vkDestroyPipelineLayout);
    destroy_handle(device, d.descriptor_set_layout, vkDestroyDescriptorSetLayout);
}

}  // namespace kelto
