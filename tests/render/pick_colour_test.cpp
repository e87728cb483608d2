// The pick renders' colours, computed on the device from the facet number, against the encoding
// the facet colour arrays used to hold: for facet number k, pick A = the bytes 3, 2, 1 of k and
// pick B = byte 0, each as float(byte) / 255, stored in an 8-bit channel. Over a million
// consecutive numbers from 0, the million below 2^32 and a million spread over the whole range.
#include "render/vk_check.h"
#include "support/headless_device.h"

#include "spirv_test/pick_colour_test_comp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelto {
namespace {

// 2^20 = 1,048,576 facets per run, one 32-bit word each; being a multiple of 64 it splits into
// whole groups in run().
constexpr std::uint32_t COUNT = 1u << 20;

// The 8-bit channel a float colour component is stored as (round to nearest).
std::uint32_t channel(float f) {
    // Rounding rather than truncating matters: 200.0f / 255 times 255 may land a hair below 200,
    // which truncation would turn into 199 while lround gives 200.
    return static_cast<std::uint32_t>(std::lround(static_cast<double>(f) * 255.0));
}

// The colours as the store's arrays held them for facet k, packed red first.
std::uint32_t array_encoding(std::uint32_t k) {
    // Worked example: k = 0x12345678 gives a0 = 0x12, a1 = 0x34, a2 = 0x56 and b0 = 0x78 (each
    // over 255), so the packed word below is 0x78563412, the bytes of k reversed.
    const float a0 = static_cast<float>((k >> 24) & 255u) / 255.0f;
    const float a1 = static_cast<float>((k >> 16) & 255u) / 255.0f;
    const float a2 = static_cast<float>((k >> 8) & 255u) / 255.0f;
    const float b0 = static_cast<float>(k & 255u) / 255.0f;
    return channel(a0) | channel(a1) << 8 | channel(a2) << 16 | channel(b0) << 24;
}

// Fixture that runs the compute shader over COUNT facet numbers: SetUp builds one host-visible
// storage buffer of COUNT words, a descriptor set binding it at binding 0, a layout with an 8-byte
// compute push-constant range and the pipeline; run() dispatches and copies the words back;
// TearDown destroys everything and then checks that the whole life produced no validation message.
class PickColour : public ::testing::Test {
protected:
    void SetUp() override {
        device = dev.ctx.device;
        VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        info.size = COUNT * sizeof(std::uint32_t);
        info.usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
        VK_CHECK(vkCreateBuffer(device, &info, nullptr, &buffer));
        VkMemoryRequirements req{};
        vkGetBufferMemoryRequirements(device, buffer, &req);
        VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        alloc.allocationSize = req.size;
        // Host-visible and coherent, so run() can map the buffer and memcpy the results with no
        // explicit flush or invalidate.
        alloc.memoryTypeIndex = memory_type_index(dev.ctx.memory_properties, req.memoryTypeBits,
                                                  VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        VK_CHECK(vkAllocateMemory(device, &alloc, nullptr, &memory));
        VK_CHECK(vkBindBufferMemory(device, buffer, memory, 0));

        VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
        VkDescriptorSetLayoutCreateInfo set_info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        set_info.bindingCount = 1;
        set_info.pBindings = &binding;
        VK_CHECK(vkCreateDescriptorSetLayout(device, &set_info, nullptr, &set_layout));
        // Two words, first then step, in the order run() pushes them as range[2].
        const VkPushConstantRange push{VK_SHADER_STAGE_COMPUTE_BIT, 0, 2 * sizeof(std::uint32_t)};
        VkPipelineLayoutCreateInfo layout_info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        layout_info.setLayoutCount = 1;
        layout_info.pSetLayouts = &set_layout;
        layout_info.pushConstantRangeCount = 1;
        layout_info.pPushConstantRanges = &push;
        VK_CHECK(vkCreatePipelineLayout(device, &layout_info, nullptr, &layout));

        VkShaderModuleCreateInfo module_info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
        module_info.codeSize = sizeof pick_colour_test_comp;
        module_info.pCode = pick_colour_test_comp;
        VK_CHECK(vkCreateShaderModule(device, &module_info, nullptr, &module));
        VkComputePipelineCreateInfo pipeline_info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
        pipeline_info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
        pipeline_info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
        pipeline_info.stage.module = module;
        pipeline_info.stage.pName = "main";
        pipeline_info.layout = layout;
        VK_CHECK(vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &pipeline_info, nullptr, &pipeline));

        // Sized for exactly one set holding one storage-buffer descriptor, which is all SetUp
        // allocates.
        const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1};
        VkDescriptorPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        pool_info.maxSets = 1;
        pool_info.poolSizeCount = 1;
        pool_info.pPoolSizes = &size;
        VK_CHECK(vkCreateDescriptorPool(device, &pool_info, nullptr, &pool));
        VkDescriptorSetAllocateInfo set_alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
        set_alloc.descriptorPool = pool;
        set_alloc.descriptorSetCount = 1;
        set_alloc.pSetLayouts = &set_layout;
        VK_CHECK(vkAllocateDescriptorSets(device, &set_alloc, &set));
        // VK_WHOLE_SIZE exposes all COUNT words to the shader.
        const VkDescriptorBufferInfo buffer_info{buffer, 0, VK_WHOLE_SIZE};
        VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        write.dstSet = set;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        write.pBufferInfo = &buffer_info;
        vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);
    }

    // Destroying the pool also frees the set allocated from it; the buffer is destroyed before the
    // memory bound to it is freed.
    void TearDown() override {
        vkDestroyDescriptorPool(device, pool, nullptr);
        vkDestroyPipeline(device, pipeline, nullptr);
        vkDestroyShaderModule(device, module, nullptr);
        vkDestroyPipelineLayout(device, layout, nullptr);
        vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
        vkDestroyBuffer(device, buffer, nullptr);
        vkFreeMemory(device, memory, nullptr);
        EXPECT_NO_VALIDATION_MESSAGES(dev);
    }

    // The device's colours for facets first + i * step, i < COUNT.
    std::vector<std::uint32_t> run(std::uint32_t first, std::uint32_t step) {
        // Order must match the push-constant range: word 0 is the first facet number, word 1 the
        // step.
        const std::uint32_t range[2] = {first, step};
        dev.submit_and_wait([&](VkCommandBuffer cb) {
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
            vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_COMPUTE, layout, 0, 1, &set, 0, nullptr);
            vkCmdPushConstants(cb, layout, VK_SHADER_STAGE_COMPUTE_BIT, 0, sizeof range, range);
            // 2^20 / 64 = 16,384 groups along x.
            vkCmdDispatch(cb, COUNT / 64, 1, 1);
            // Makes the compute writes visible to host reads, so the mapped memory read after
            // submit_and_wait holds this run's results.
            VkMemoryBarrier to_host{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
            to_host.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
            to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &to_host,
                                 0, nullptr, 0, nullptr);
        });
        std::vector<std::uint32_t> colours(COUNT);
        void* mapped = nullptr;
        // The mapping is opened and closed on each run, so the memory is never left mapped between
        // runs or at TearDown.
        VK_CHECK(vkMapMemory(device, memory, 0, VK_WHOLE_SIZE, 0, &mapped));
        std::memcpy(colours.data(), mapped, colours.size() * sizeof(std::uint32_t));
        vkUnmapMemory(device, memory);
        return colours;
    }

    test::HeadlessDevice dev;
    VkDevice device = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkShaderModule module = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
};

TEST_F(PickColour, TheDeviceWritesTheBytesTheColourArraysHeld) {
    struct Range {
        std::uint32_t first, step;
    } ranges[] = {
        {0u, 1u},              // every number below 2^20
        {0u - COUNT, 1u},      // the last million, up to 2^32 - 1
        {12345u, 4099u},       // spread over every byte value of every position
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "first " << r.first << " step " << r.step);
        const std::vector<std::uint32_t> colours = run(r.first, r.step);
        // Reporting stops after ten mismatches per range, so a wrong encoding does not print a
        // million failures.
        int wrong = 0;
        for (std::uint32_t i = 0; i < COUNT && wrong < 10; ++i) {
            // Unsigned multiplication and addition wrap modulo 2^32, so k follows the same
            // sequence of facet numbers as the wrapped ranges above.
            const std::uint32_t k = r.first + i * r.step;
            if (colours[i] != array_encoding(k)) {
                ++wrong;
                // Hex shows both packed words byte by byte, so the channel that differs is easy to
                // read off.
                ADD_FAILURE() << "facet " << k << ": device " << std::hex << colours[i] << ", arrays "
                              << array_encoding(k);
            }
        }
    }
}

}  // namespace
}  // namespace kelto
