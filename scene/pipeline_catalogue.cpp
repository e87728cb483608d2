/*
 * Builds and keeps one Vulkan graphics pipeline for each entry of the pipeline list. RECORDS
 * expands the list into rows of shaders, vertex format, raster, cull, depth, bias, blend and
 * colour, and prepare_pipeline turns one row into a pipeline with its own cache, replacing what
 * the catalogue held for that id. The catalogue remembers the colour format and backface mode it
 * was last built for; pipelines_to_make compares them with new inputs so that update_pipelines
 * rebuilds only the rows a change affects. A window resize destroys and rebuilds only
 * SIZE_DEPENDENT_PIPELINES.
 */
#include "scene/pipeline_catalogue.h"

#include "model/view_settings.h"
#include "render/trace.h"
#include "render/vk_check.h"

#include <array>

namespace kelto {
namespace {

using M = ShaderModuleId;
using VF = VertexFormat;
using R = Raster;
using C = CullRule;
using D = Depth;
constexpr VkFrontFace CCW = VK_FRONT_FACE_COUNTER_CLOCKWISE;
constexpr VkFrontFace CW = VK_FRONT_FACE_CLOCKWISE;
constexpr bool BIAS = true, NO_BIAS = false;
constexpr bool BLEND = true, NO_BLEND = false;
constexpr bool COLOUR = true, NO_COLOUR = false;

// Rows are read as RECORDS[id], so the list must name the pipelines in PipelineId order; push,
// target, section, tag and text are not kept in a row.
constexpr PipelineRecord RECORDS[] = {
#define KELTO_PIPELINE_RECORD(id, push, target, section, vs, fs, input, raster, cull, front, depth, bias, blend, \
                              colour, tag, text)                                                               \
    {PipelineId::id, M::vs, M::fs, VF::input, R::raster, C::cull, front, D::depth, bias, blend, colour},
    KELTO_PIPELINES(KELTO_PIPELINE_RECORD)
#undef KELTO_PIPELINE_RECORD
};
// Exactly one row for every pipeline.
static_assert(std::size(RECORDS) == PIPELINE_COUNT);

// The vertex input of one format: bindings in order, then attributes by location.
struct VertexInput {
    // Binding numbers and attribute locations follow the order of the calls in vertex_input; the
    // largest format uses two bindings and three attributes.
    std::array<VkVertexInputBindingDescription, 2> bindings{};
    std::uint32_t binding_count = 0;
    std::array<VkVertexInputAttributeDescription, 3> attributes{};
    std::uint32_t attribute_count = 0;
};

constexpr VkFormat XY = VK_FORMAT_R32G32_SFLOAT;
constexpr VkFormat XYZ = VK_FORMAT_R32G32B32_SFLOAT;

VertexInput vertex_input(VertexFormat format) {
    VertexInput in;
    auto binding = [&](std::uint32_t stride) {
        // Per-vertex stride in bytes; the binding number is the count so far.
        in.bindings[in.binding_count] = {in.binding_count, stride, VK_VERTEX_INPUT_RATE_VERTEX};
        ++in.binding_count;
    };
    auto attribute = [&](std::uint32_t b, VkFormat f, std::uint32_t offset) {
        in.attributes[in.attribute_count] = {in.attribute_count, b, f, offset};
        ++in.attribute_count;
    };
    switch (format) {
    // Strides and offsets in bytes: F and L read two float triples from a 24-byte vertex, the
    // LINE_FLOATS_PER_VERTEX layout; FC adds a second 12-byte stream read at location 2.
    case VF::F: binding(24); attribute(0, XYZ, 0); attribute(0, XYZ, 12); break;
    case VF::FC: binding(24); binding(12); attribute(0, XYZ, 0); attribute(0, XYZ, 12); attribute(1, XYZ, 0); break;
    case VF::L: binding(24); attribute(0, XYZ, 0); attribute(0, XYZ, 12); break;
    // T is 28 bytes, the LABEL_FLOATS_PER_VERTEX layout x, y, u, v, r, g, b; Q is 16 bytes, x, y,
    // u, v; G is two floats then three; P is one float triple.
    case VF::T: binding(28); attribute(0, XY, 0); attribute(0, XY, 8); attribute(0, XYZ, 16); break;
    case VF::Q: binding(16); attribute(0, XY, 0); attribute(0, XY, 8); break;
    case VF::G: binding(20); attribute(0, XY, 0); attribute(0, XYZ, 8); break;
    case VF::P: binding(12); attribute(0, XYZ, 0); break;
    }
    return in;
}

void destroy_entry(VkDevice device, std::size_t i, PipelineCatalogue& catalogue) {
    // Both handles are reset to null, so a later destroy or prepare of the same entry finds
    // nothing to free.
    if (catalogue.pipeline[i] != VK_NULL_HANDLE) vkDestroyPipeline(device, catalogue.pipeline[i], nullptr);
    if (catalogue.cache[i] != VK_NULL_HANDLE) vkDestroyPipelineCache(device, catalogue.cache[i], nullptr);
    catalogue.pipeline[i] = VK_NULL_HANDLE;
    catalogue.cache[i] = VK_NULL_HANDLE;
}

}  // namespace

std::span<const PipelineRecord, PIPELINE_COUNT> pipeline_table() {
    return std::span<const PipelineRecord, PIPELINE_COUNT>(RECORDS);
}

VkCullModeFlags pipeline_cull_mode(const PipelineRecord& row, std::int32_t backface_mode) {
    switch (row.cull) {
    case C::none: return VK_CULL_MODE_NONE;
    case C::back: return VK_CULL_MODE_BACK_BIT;
    case C::front: return VK_CULL_MODE_FRONT_BIT;
    // BACKFACE_HIDDEN maps to no culling, any other value to back-face culling.
    case C::backface_setting: return backface_mode == BACKFACE_HIDDEN ? VK_CULL_MODE_NONE : VK_CULL_MODE_BACK_BIT;
    }
    // Reached only for a value outside the listed cases.
    return VK_CULL_MODE_NONE;
}

void prepare_pipeline(const PipelineInputs& in, PipelineId id, PipelineCatalogue& catalogue) {
    const std::size_t i = static_cast<std::size_t>(id);
    const PipelineRecord& row = RECORDS[i];
    const PipelineInfo& info_row = pipeline_info(id);
    trace_enter(pipeline_step(id));
    // The old pipeline and cache of this id go first, so preparing again replaces them.
    destroy_entry(in.device, i, catalogue);

    const VkPipelineShaderStageCreateInfo stages[2] = {
        {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_VERTEX_BIT,
         (*in.shaders)[row.vertex], "main", nullptr},
        {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO, nullptr, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
         (*in.shaders)[row.fragment], "main", nullptr},
    };

    const VertexInput input = vertex_input(row.format);
    VkPipelineVertexInputStateCreateInfo vertex_input_state{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertex_input_state.vertexBindingDescriptionCount = input.binding_count;
    vertex_input_state.pVertexBindingDescriptions = input.bindings.data();
    vertex_input_state.vertexAttributeDescriptionCount = input.attribute_count;
    vertex_input_state.pVertexAttributeDescriptions = input.attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    // Lines rows are drawn as line lists, all others as triangle lists.
    assembly.topology =
        row.raster == R::lines ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    assembly.primitiveRestartEnable = VK_FALSE;

    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Viewport and scissor are dynamic states, so only their counts are given here.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.depthClampEnable = VK_FALSE;
    raster.rasterizerDiscardEnable = VK_FALSE;
    // Only filled rows fill polygons; any other raster draws polygon outlines.
    raster.polygonMode = row.raster == R::filled ? VK_POLYGON_MODE_FILL : VK_POLYGON_MODE_LINE;
    raster.cullMode = pipeline_cull_mode(row, in.backface_mode);
    raster.frontFace = row.front_face;
    raster.depthBiasEnable = row.depth_bias ? VK_TRUE : VK_FALSE;
    // Left at zero: for rows with bias, depth bias is a dynamic state set at draw time.
    raster.depthBiasConstantFactor = 0.0f;
    raster.depthBiasClamp = 0.0f;
    raster.depthBiasSlopeFactor = 0.0f;
    raster.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.sampleShadingEnable = VK_FALSE;
    multisample.minSampleShading = 0.0f;

    VkStencilOpState keep{};
    keep.failOp = VK_STENCIL_OP_KEEP;
    keep.passOp = VK_STENCIL_OP_KEEP;
    keep.depthFailOp = VK_STENCIL_OP_KEEP;
    keep.compareOp = VK_COMPARE_OP_ALWAYS;
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depth.depthTestEnable = row.depth != D::off ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = row.depth == D::test_write ? VK_TRUE : VK_FALSE;
    // LESS_OR_EQUAL lets a fragment at exactly the stored depth pass, so geometry drawn again at
    // the same depth still shows.
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    depth.depthBoundsTestEnable = VK_FALSE;
    depth.stencilTestEnable = VK_FALSE;
    depth.front = keep;
    depth.back = keep;

    VkPipelineColorBlendAttachmentState attachment{};
    // A row without colour writes no colour channel and can change only depth.
    attachment.colorWriteMask = row.write_colour ? (VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                                                    VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT)
                                                 : 0;
    if (row.blend) {
        // Colour blends as src * alpha + dst * (1 - alpha).
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.logicOpEnable = VK_FALSE;
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;

    const VkDynamicState dynamic_states[3] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                              VK_DYNAMIC_STATE_DEPTH_BIAS};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    // DEPTH_BIAS is last in the list, so a count of 2 leaves it out for rows without bias.
    dynamic.dynamicStateCount = row.depth_bias ? 3 : 2;
    dynamic.pDynamicStates = dynamic_states;

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.flags = 0;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertex_input_state;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    // Push layout and render pass come from pipeline_info, not from the record.
    info.layout = info_row.push == PushLayout::stl_section ? in.pipeline_layout_stl_section : in.pipeline_layout_stl;
    info.renderPass = info_row.target == RenderTarget::select ? in.render_pass_select : in.render_pass;
    info.subpass = 0;
    info.basePipelineHandle = VK_NULL_HANDLE;
    info.basePipelineIndex = 0;

    VkPipelineCacheCreateInfo cache_info{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
    // Each pipeline gets a fresh cache of its own; both creations go through VK_CHECK.
    VK_CHECK(vkCreatePipelineCache(in.device, &cache_info, nullptr, &catalogue.cache[i]));
    VK_CHECK(vkCreateGraphicsPipelines(in.device, catalogue.cache[i], 1, &info, nullptr, &catalogue.pipeline[i]));
    trace_exit(pipeline_step(id));
}

void prepare_pipelines(const PipelineInputs& in, PipelineCatalogue& catalogue) {
    for (const PipelineRecord& row : RECORDS) prepare_pipeline(in, row.id, catalogue);
    // The inputs are recorded after building, so pipelines_to_make compares later inputs with what
    // these pipelines were made from.
    catalogue.colour_format = in.colour_format;
    catalogue.backface_mode = in.backface_mode;
}

void prepare_pipelines(const PipelineInputs& in, const std::bitset<PIPELINE_COUNT>& ids, PipelineCatalogue& catalogue) {
    for (const PipelineRecord& row : RECORDS)
        if (ids[static_cast<std::size_t>(row.id)]) prepare_pipeline(in, row.id, catalogue);
    catalogue.colour_format = in.colour_format;
    catalogue.backface_mode = in.backface_mode;
}

std::bitset<PIPELINE_COUNT> pipelines_to_make(const PipelineCatalogue& catalogue, const PipelineInputs& in) {
    std::bitset<PIPELINE_COUNT> make;
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i) {
        const PipelineRecord& row = RECORDS[i];
        const bool main_pass = pipeline_info(row.id).target == RenderTarget::main;
        // Rebuilt when missing, when the colour format changed and the pipeline draws to the main
        // pass, or when its cull mode differs under the old and new backface modes, which can
        // happen only for backface_setting rows.
        make[i] = catalogue.pipeline[i] == VK_NULL_HANDLE ||
                  (main_pass && catalogue.colour_format != in.colour_format) ||
                  pipeline_cull_mode(row, catalogue.backface_mode) != pipeline_cull_mode(row, in.backface_mode);
    }
    return make;
}

void update_pipelines(const PipelineInputs& in, PipelineCatalogue& catalogue) {
    const std::bitset<PIPELINE_COUNT> make = pipelines_to_make(catalogue, in);
    for (const PipelineRecord& row : RECORDS)
        if (make[static_cast<std::size_t>(row.id)]) prepare_pipeline(in, row.id, catalogue);
    catalogue.colour_format = in.colour_format;
    catalogue.backface_mode = in.backface_mode;
}

void destroy_pipelines_for_window_resize(VkDevice device, PipelineCatalogue& catalogue) {
    // Only SIZE_DEPENDENT_PIPELINES are destroyed; the rest are kept.
    for (PipelineId id : SIZE_DEPENDENT_PIPELINES) destroy_pipeline(device, id, catalogue);
}

void prepare_pipelines_for_window_resize(const PipelineInputs& in, PipelineCatalogue& catalogue) {
    for (PipelineId id : SIZE_DEPENDENT_PIPELINES) prepare_pipeline(in, id, catalogue);
}

void destroy_pipeline(VkDevice device, PipelineId id, PipelineCatalogue& catalogue) {
    destroy_entry(device, static_cast<std::size_t>(id), catalogue);
}

void destroy_pipelines(VkDevice device, PipelineCatalogue& catalogue) {
    // Clears every entry, including ones that are already null.
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i) destroy_entry(device, i, catalogue);
}

}  // namespace kelto
