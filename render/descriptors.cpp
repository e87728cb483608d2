#include "render/descriptors.h"

#include "render/vk_check.h"

#include <array>
#include <cassert>
#include <cstring>
#include <vector>

namespace kelto {
namespace {

// The lowest memory type allowed by `type_bits` that has every flag of `required`.
std::uint32_t host_memory_type(const VkPhysicalDeviceMemoryProperties& memory, std::uint32_t type_bits,
                               VkMemoryPropertyFlags required) {
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((type_bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & required) == required) return i;
    return 0;
}

void prepare_pipeline_layout(VkDevice device, VkDescriptorSetLayout set_layout, std::uint32_t push_size,
                             VkPipelineLayout& layout) {
    VkPushConstantRange range{};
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

}  // namespace

void prepare_descriptor_layout(VkDevice device, Descriptors& d) {
    const std::array<VkDescriptorSetLayoutBinding, 4> bindings{{
        {BINDING_UNIFORM, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr},
        {BINDING_UNIFORM_COORDINATE, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr},
        {BINDING_FONT_A, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {BINDING_FONT_B, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    }};
    VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    info.flags = 0;
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VK_CHECK(vkCreateDescriptorSetLayout(device, &info, nullptr, &d.descriptor_set_layout));
}

void prepare_pipeline_layout_stl(VkDevice device, Descriptors& d) {
    prepare_pipeline_layout(device, d.descriptor_set_layout, PUSH_CONSTANTS_SIZE, d.pipeline_layout_stl);
}

void prepare_pipeline_layout_stl_section(VkDevice device, Descriptors& d) {
    prepare_pipeline_layout(device, d.descriptor_set_layout, PUSH_CONSTANTS_SECTION_SIZE,
                            d.pipeline_layout_stl_section);
}

UniformBuffer prepare_host_uniform_buffer(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                                          const void* data, VkDeviceSize size) {
    UniformBuffer ub;
    VkBufferCreateInfo buffer_info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    buffer_info.flags = 0;
    buffer_info.size = size;
    buffer_info.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    buffer_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VK_CHECK(vkCreateBuffer(device, &buffer_info, nullptr, &ub.buffer));

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(device, ub.buffer, &requirements);
    VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    alloc.allocationSize = requirements.size;
    alloc.memoryTypeIndex =
        host_memory_type(memory, requirements.memoryTypeBits,
                         VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VK_CHECK(vkAllocateMemory(device, &alloc, nullptr, &ub.memory));

    write_uniform_buffer(device, ub, data, size);
    VK_CHECK(vkBindBufferMemory(device, ub.buffer, ub.memory, 0));
    return ub;
}

void write_uniform_buffer(VkDevice device, const UniformBuffer& buffer, const void* data, VkDeviceSize size) {
    void* mapped = nullptr;
    VK_CHECK(vkMapMemory(device, buffer.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
    std::memcpy(mapped, data, static_cast<std::size_t>(size));
    vkUnmapMemory(device, buffer.memory);
}

void prepare_uniform_buffer(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                            const UniformData& uniform_data, std::span<UniformBuffer> per_image) {
    for (UniformBuffer& ub : per_image)
        ub = prepare_host_uniform_buffer(device, memory, &uniform_data, UNIFORM_DATA_SIZE);
}

void prepare_uniform_buffer_coordinate(VkDevice device, const VkPhysicalDeviceMemoryProperties& memory,
                                       const UniformDataCoordinate& uniform_data_coordinate,
                                       std::span<UniformBuffer> per_image) {
    for (UniformBuffer& ub : per_image)
        ub = prepare_host_uniform_buffer(device, memory, &uniform_data_coordinate, UNIFORM_DATA_COORDINATE_SIZE);
}

void prepare_descriptor_pool(VkDevice device, std::uint32_t image_count, Descriptors& d) {
    const std::array<VkDescriptorPoolSize, 4> sizes{{
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, image_count},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, image_count},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, image_count},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, image_count},
    }};
    VkDescriptorPoolCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    info.flags = 0;
    info.maxSets = image_count;
    info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    VK_CHECK(vkCreateDescriptorPool(device, &info, nullptr, &d.descriptor_pool));
}

void prepare_descriptor_set(VkDevice device, const Descriptors& d, std::span<const UniformBuffer> uniform,
                            std::span<const UniformBuffer> uniform_coordinate, FontBinding font_a,
                            FontBinding font_b, std::span<VkDescriptorSet> per_image_sets) {
    assert(uniform.size() == per_image_sets.size() && uniform_coordinate.size() == per_image_sets.size());
    for (std::size_t i = 0; i < per_image_sets.size(); ++i) {
        VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        alloc.descriptorPool = d.descriptor_pool;
        alloc.descriptorSetCount = 1;
        alloc.pSetLayouts = &d.descriptor_set_layout;
        VK_CHECK(vkAllocateDescriptorSets(device, &alloc, &per_image_sets[i]));

        const VkDescriptorBufferInfo scene{uniform[i].buffer, 0, UNIFORM_DATA_SIZE};
        const VkDescriptorBufferInfo triad{uniform_coordinate[i].buffer, 0, UNIFORM_DATA_COORDINATE_SIZE};
        const VkDescriptorImageInfo font_a_info{font_a.sampler, font_a.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        const VkDescriptorImageInfo font_b_info{font_b.sampler, font_b.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};

        std::array<VkWriteDescriptorSet, 4> writes{};
        for (std::uint32_t b = 0; b < writes.size(); ++b) {
            writes[b].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[b].dstSet = per_image_sets[i];
            writes[b].dstBinding = b;
            writes[b].dstArrayElement = 0;
            writes[b].descriptorCount = 1;
        }
        writes[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[0].pBufferInfo = &scene;
        writes[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[1].pBufferInfo = &triad;
        writes[2].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[2].pImageInfo = &font_a_info;
        writes[3].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[3].pImageInfo = &font_b_info;
        vkUpdateDescriptorSets(device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    }
}

void destroy_uniform_buffers(VkDevice device, std::span<UniformBuffer> per_image) {
    for (UniformBuffer& ub : per_image) {
        if (ub.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, ub.buffer, nullptr);
        if (ub.memory != VK_NULL_HANDLE) vkFreeMemory(device, ub.memory, nullptr);
        ub = UniformBuffer{};
    }
}

void destroy_descriptor_pool(VkDevice device, Descriptors& d) {
    if (d.descriptor_pool == VK_NULL_HANDLE) return;
    vkDestroyDescriptorPool(device, d.descriptor_pool, nullptr);
    d.descriptor_pool = VK_NULL_HANDLE;
}

void destroy_descriptor_layouts(VkDevice device, Descriptors& d) {
    if (d.pipeline_layout_stl != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, d.pipeline_layout_stl, nullptr);
    if (d.pipeline_layout_stl_section != VK_NULL_HANDLE)
        vkDestroyPipelineLayout(device, d.pipeline_layout_stl_section, nullptr);
    if (d.descriptor_set_layout != VK_NULL_HANDLE)
        vkDestroyDescriptorSetLayout(device, d.descriptor_set_layout, nullptr);
    d.pipeline_layout_stl = VK_NULL_HANDLE;
    d.pipeline_layout_stl_section = VK_NULL_HANDLE;
    d.descriptor_set_layout = VK_NULL_HANDLE;
}

}  // namespace kelto
