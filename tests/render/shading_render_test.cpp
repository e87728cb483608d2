// The lit and section shaders on the device, pixel by pixel against the C++ reference.
//
// One triangle larger than the 8 x 8 target covers every pixel; mvp is the identity, so model
// x, y are normalised device coordinates and each pixel centre is a known mix of the three
// vertices. mv turns and moves the model so the normal transform and the eye vector matter;
// the four lights sit at different eye-space points. The target is RGBA32F so the colours,
// which exceed 1 in places, come back unclamped.
//
//   v1 (-1, 3)
//    +
//    |   .
//    +-------+ .          the target is the square -1..1 x -1..1 with row 0 at y = -1;
//    |       |    .       v0 = (-1, -1) is its top-left corner, v2 = (3, -1) lies far right
//    +-------+-------+ v2
//   v0
#include "model/view_settings.h"
#include "render/descriptors.h"
#include "render/fonts_vk.h"
#include "render/shader_set.h"
#include "render/vk_check.h"
#include "scene/pipeline_catalogue.h"
#include "scene/pipeline_fixture.h"
#include "support/lighting_oracle.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace kelto {
namespace {

constexpr std::uint32_t SIZE = 8;
constexpr VkFormat COLOUR_FORMAT = VK_FORMAT_R32G32B32A32_SFLOAT;
const glm::vec4 CLEAR(1.0f, 1.0f, 1.0f, 1.0f);

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

class ShadingRender : public ::testing::Test {
protected:
    void SetUp() override {
        VkFormatProperties props{};
        vkGetPhysicalDeviceFormatProperties(dev.ctx.physical_device, COLOUR_FORMAT, &props);
        if (!(props.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT))
            GTEST_SKIP() << "no RGBA32F colour attachment on this device";
        device = dev.ctx.device;
        test::prepare_pipeline_sources(device, shaders, descriptors);
        passes = test::make_render_passes(dev, COLOUR_FORMAT);
        pass = passes.render_pass_select;  // its colour ends ready for the read-back
        inputs = {device, &shaders, descriptors.pipeline_layout_stl, descriptors.pipeline_layout_stl_section, pass,
                  pass, 0};

        make_image(colour, COLOUR_FORMAT, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT,
                   VK_IMAGE_ASPECT_COLOR_BIT);
        make_image(depth, VK_FORMAT_D16_UNORM, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT, VK_IMAGE_ASPECT_DEPTH_BIT);
        const VkImageView views[] = {colour.view, depth.view};
        VkFramebufferCreateInfo fci{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
        fci.renderPass = pass;
        fci.attachmentCount = 2;
        fci.pAttachments = views;
        fci.width = SIZE;
        fci.height = SIZE;
        fci.layers = 1;
        VK_CHECK(vkCreateFramebuffer(device, &fci, nullptr, &framebuffer));

        make_buffer(vertices, 3 * sizeof(Vertex), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        make_buffer(colours, 3 * sizeof(glm::vec3), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        make_buffer(readback, SIZE * SIZE * sizeof(glm::vec4), VK_BUFFER_USAGE_TRANSFER_DST_BIT);

        // A turned and moved model, lights around it.
        UniformData& u = descriptors.uniform_data;
        u.mvp = glm::mat4(1.0f);
        u.mv = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, -0.25f, -10.0f)) *
               glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        u.light0_position = {10.0f, 20.0f, 30.0f, 1.0f};
        u.light1_position = {-20.0f, 5.0f, 10.0f, 1.0f};
        u.light2_position = {0.0f, -30.0f, 5.0f, 1.0f};
        u.light3_position = {5.0f, 5.0f, 50.0f, 1.0f};
        make_font_textures(dev.ctx, fonts);
        prepare_uniform_buffer(dev.ctx, u, images);
        prepare_uniform_buffer_coordinate(dev.ctx, descriptors.uniform_data_coordinate, images);
        prepare_descriptor_pool(device, 1, descriptors);
        prepare_descriptor_set(device, descriptors, fonts.texture_a, fonts.texture_b, images);
    }

    void TearDown() override {
        if (device == VK_NULL_HANDLE) return;
        destroy_pipelines(device, catalogue);
        destroy_descriptor_pool(device, descriptors);
        destroy_uniform_buffers(device, images);
        destroy_fonts(device, fonts);
        for (Buffer* b : {&vertices, &colours, &readback}) test::destroy(device, *b);
        vkDestroyFramebuffer(device, framebuffer, nullptr);
        for (Image* i : {&colour, &depth}) test::destroy(device, *i);
        destroy_render_passes(dev.ctx, passes);
        test::destroy_pipeline_sources(device, shaders, descriptors);
        test::destroy_device_now(dev);
        EXPECT_NO_VALIDATION_MESSAGES(dev);
    }

    // Draws the three vertices with one catalogue entry and `push` (16 or 28 bytes); returns
    // the pixels, row 0 at the top (normalised y = -1).
    std::vector<glm::vec4> render(PipelineId id, const std::array<Vertex, 3>& triangle, const void* push,
                                  std::uint32_t push_size, glm::vec3 vertex_colour = glm::vec3(0.0f)) {
        write(vertices, triangle.data(), sizeof triangle);
        const glm::vec3 per_vertex[3] = {vertex_colour, vertex_colour, vertex_colour};
        write(colours, per_vertex, sizeof per_vertex);
        prepare_pipeline(inputs, id, catalogue);
        const PipelineRecord& row = pipeline_table()[static_cast<std::size_t>(id)];
        const VkPipelineLayout layout = pipeline_push_layout(row.id) == PushLayout::stl_section ? descriptors.pipeline_layout_stl_section
                                                                          : descriptors.pipeline_layout_stl;
        dev.submit_and_wait([&](VkCommandBuffer cb) {
            VkClearValue clears[2]{};
            std::memcpy(clears[0].color.float32, &CLEAR, sizeof CLEAR);
            clears[1].depthStencil = {1.0f, 0};
            VkRenderPassBeginInfo rp{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
            rp.renderPass = pass;
            rp.framebuffer = framebuffer;
            rp.renderArea = {{0, 0}, {SIZE, SIZE}};
            rp.clearValueCount = 2;
            rp.pClearValues = clears;
            vkCmdBeginRenderPass(cb, &rp, VK_SUBPASS_CONTENTS_INLINE);
            const VkViewport viewport{0.0f, 0.0f, float(SIZE), float(SIZE), 0.0f, 1.0f};
            const VkRect2D scissor{{0, 0}, {SIZE, SIZE}};
            vkCmdSetViewport(cb, 0, 1, &viewport);
            vkCmdSetScissor(cb, 0, 1, &scissor);
            if (row.depth_bias) vkCmdSetDepthBias(cb, 0.0f, 0.0f, 0.0f);
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, catalogue[id]);
            vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &images[0].descriptor_set, 0,
                                    nullptr);
            vkCmdPushConstants(cb, layout, VK_SHADER_STAGE_VERTEX_BIT, 0, push_size, push);
            const VkBuffer slots[2] = {vertices.buffer, colours.buffer};
            const VkDeviceSize offsets[2] = {0, 0};
            vkCmdBindVertexBuffers(cb, 0, row.format == VertexFormat::FC ? 2 : 1, slots, offsets);
            vkCmdDraw(cb, 3, 1, 0, 0);
            vkCmdEndRenderPass(cb);

            test::order_readback_after_pass(cb, colour.image);
            VkBufferImageCopy copy{};
            copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            copy.imageExtent = {SIZE, SIZE, 1};
            vkCmdCopyImageToBuffer(cb, colour.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &copy);
            VkBufferMemoryBarrier to_host{VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER};
            to_host.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
            to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
            to_host.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            to_host.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            to_host.buffer = readback.buffer;
            to_host.size = VK_WHOLE_SIZE;
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr, 1,
                                 &to_host, 0, nullptr);
        });
        std::vector<glm::vec4> pixels(SIZE * SIZE);
        void* mapped = nullptr;
        VK_CHECK(vkMapMemory(device, readback.memory, 0, VK_WHOLE_SIZE, 0, &mapped));
        std::memcpy(pixels.data(), mapped, pixels.size() * sizeof(glm::vec4));
        vkUnmapMemory(device, readback.memory);
        return pixels;
    }

    // The normalised coordinates of pixel (column, row)'s centre.
    static glm::dvec2 centre(std::uint32_t column, std::uint32_t row) {
        return {-1.0 + (2.0 * column + 1.0) / SIZE, -1.0 + (2.0 * row + 1.0) / SIZE};
    }

    // The model point at a pixel's centre: the three corners mixed by the pixel's weights in the
    // triangle (v0, v1, v2) = ((-1, -1), (-1, 3), (3, -1)); with mvp the identity no perspective
    // bends the mix.
    static glm::dvec3 point_at(std::uint32_t column, std::uint32_t row, const glm::vec3 corner[3]) {
        const glm::dvec2 p = centre(column, row);
        const double w1 = (p.y + 1.0) / 4.0, w2 = (p.x + 1.0) / 4.0, w0 = 1.0 - w1 - w2;
        return w0 * glm::dvec3(corner[0]) + w1 * glm::dvec3(corner[1]) + w2 * glm::dvec3(corner[2]);
    }

    using Buffer = test::Buffer;
    using Image = test::Image;

    void make_buffer(Buffer& b, VkDeviceSize size, VkBufferUsageFlags usage) { b = test::make_buffer(dev.ctx, size, usage); }
    void write(const Buffer& b, const void* data, std::size_t size) { test::write(dev.ctx, b, data, size); }
    void make_image(Image& i, VkFormat format, VkImageUsageFlags usage, VkImageAspectFlags aspect) {
        i = test::make_image(dev.ctx, format, SIZE, SIZE, usage, aspect);
    }

    test::HeadlessDevice dev;
    VkDevice device = VK_NULL_HANDLE;
    ShaderSet shaders;
    Descriptors descriptors;
    Fonts fonts;
    std::vector<SwapchainImageRecord> images = std::vector<SwapchainImageRecord>(1);
    Targets passes;
    VkRenderPass pass = VK_NULL_HANDLE;
    PipelineInputs inputs;
    PipelineCatalogue catalogue;
    Image colour, depth;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Buffer vertices, colours, readback;
};

// Counter-clockwise on screen (a front face) and the same triangle wound the other way.
const glm::vec3 V0(-1.0f, -1.0f, 0.5f), V1(-1.0f, 3.0f, 0.5f), V2(3.0f, -1.0f, 0.5f);
const glm::vec3 FACET_NORMAL = glm::normalize(glm::vec3(0.3f, -0.2f, 1.0f));
const glm::vec4 MODEL_COLOUR(88.0f / 255.0f, 144.0f / 255.0f, 216.0f / 255.0f, 1.0f);

// Lit per pixel at the pixel's own point of the facet; the ghost of the removed half is that
// colour at alpha 0.1, blended over the white target.
TEST_F(ShadingRender, LitFrontAndBackFacesMatchTheReference) {
    struct Case {
        PipelineId pipeline;
        bool back;   // wound clockwise and lit with the reversed normal
        bool ghost;  // a clip-surface entry: the section block, alpha 0.1 blended over CLEAR
    } cases[] = {
        {PipelineId::stl_shading__front_display, false, false},
        {PipelineId::stl_shading__back_display, true, false},
        {PipelineId::stl_shading__front_display__section__clip_surface, false, true},
        {PipelineId::stl_shading__back_display__section__clip_surface, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pipeline_name(c.pipeline));
        const std::array<Vertex, 3> triangle =
            c.back ? std::array<Vertex, 3>{{{V0, FACET_NORMAL}, {V2, FACET_NORMAL}, {V1, FACET_NORMAL}}}
                   : std::array<Vertex, 3>{{{V0, FACET_NORMAL}, {V1, FACET_NORMAL}, {V2, FACET_NORMAL}}};
        const PushConstants push{MODEL_COLOUR};
        const PushConstantsSection keep_all{MODEL_COLOUR, SECTION_XY, 1.0f, 1.0f};
        const std::vector<glm::vec4> pixels = c.ghost ? render(c.pipeline, triangle, &keep_all, sizeof keep_all)
                                                      : render(c.pipeline, triangle, &push, sizeof push);

        const glm::vec3 corners[3] = {V0, V1, V2};
        for (std::uint32_t row = 0; row < SIZE; row += 3) {
            for (std::uint32_t column = 0; column < SIZE; column += 3) {
                // Lit at the pixel's own point, not mixed from the corners' colours.
                glm::dvec4 want = oracle::lit_colour(descriptors.uniform_data, glm::dvec4(MODEL_COLOUR),
                                                     point_at(column, row, corners), FACET_NORMAL, c.back);
                if (c.ghost) want = glm::dvec4(0.1 * glm::dvec3(want) + 0.9 * glm::dvec3(CLEAR), 0.1 * 0.9);
                const glm::vec4 got = pixels[row * SIZE + column];
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(got[k], want[k], 1e-3) << "pixel " << column << "," << row << " channel " << k;
            }
        }
    }
}

TEST_F(ShadingRender, SectionKeepsTheSideTheReferenceKeeps) {
    const std::array<Vertex, 3> triangle{{{V0, FACET_NORMAL}, {V1, FACET_NORMAL}, {V2, FACET_NORMAL}}};
    struct Case {
        std::uint32_t type;
        float position;
        float inverse;
    } cases[] = {
        {SECTION_YZ, 0.25f, 1.0f}, {SECTION_YZ, 0.25f, -1.0f}, {SECTION_ZX, -0.25f, 1.0f},
        {SECTION_ZX, -0.25f, -1.0f}, {SECTION_XY, 0.75f, 1.0f}, {SECTION_XY, 0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " inverse " << c.inverse);
        const PushConstantsSection push{MODEL_COLOUR, c.type, c.position, c.inverse};
        const std::vector<glm::vec4> pixels =
            render(PipelineId::stl_shading__front_display__section, triangle, &push, sizeof push);
        for (std::uint32_t row = 0; row < SIZE; ++row) {
            for (std::uint32_t column = 0; column < SIZE; ++column) {
                const glm::dvec2 p = centre(column, row);
                // The clip distance is linear in the position: its value at the pixel centre.
                const bool kept = oracle::section_clip_distance(c.type, c.position, c.inverse, {p.x, p.y, 0.5}) >= 0.0;
                const bool cleared = pixels[row * SIZE + column] == CLEAR;
                EXPECT_EQ(cleared, !kept) << "pixel " << column << "," << row;
            }
        }
    }
}

TEST_F(ShadingRender, PickAndDraftEntriesWriteTheirColours) {
    const std::array<Vertex, 3> front{{{V0, FACET_NORMAL}, {V1, FACET_NORMAL}, {V2, FACET_NORMAL}}};
    const std::array<Vertex, 3> back{{{V0, FACET_NORMAL}, {V2, FACET_NORMAL}, {V1, FACET_NORMAL}}};
    const glm::vec3 c(0.25f, 0.5f, 0.75f);  // the draft entry's per-vertex colour
    // The pick entries write facet number 0's colours (A: bytes 3, 2, 1; B: byte 0 and the side).
    struct Case {
        PipelineId pipeline;
        const std::array<Vertex, 3>* triangle;
        glm::vec4 want;
    } cases[] = {
        {PipelineId::stl_draft_shadingwire__front_offsetsolid, &front, {c, 1.0f}},
        {PipelineId::pick_facet_A__back_display, &back, {0.0f, 0.0f, 0.0f, 1.0f}},
        {PipelineId::pick_facet_B__front_display, &front, {0.0f, 0.0f, 0.0f, 1.0f}},  // green 0: front
        {PipelineId::pick_facet_B__back_display, &back, {0.0f, 1.0f, 0.0f, 1.0f}},    // green 1: back
        {PipelineId::pick_facet_B__front_display__section, &front, {0.0f, 0.0f, 0.0f, 1.0f}},
        {PipelineId::pick_facet_B__back_display__section, &back, {0.0f, 1.0f, 0.0f, 1.0f}},
        {PipelineId::pick_facet_A__front_display__section, &front, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& k : cases) {
        const PipelineRecord& row = pipeline_table()[static_cast<std::size_t>(k.pipeline)];
        SCOPED_TRACE(pipeline_name(row.id));
        // Section entries get a plane that keeps the whole target.
        const PushConstantsSection push{MODEL_COLOUR, SECTION_XY, 1.0f, 1.0f};
        const std::uint32_t push_size = pipeline_push_layout(row.id) == PushLayout::stl_section ? sizeof push : PUSH_CONSTANTS_SIZE;
        const std::vector<glm::vec4> pixels = render(k.pipeline, *k.triangle, &push, push_size, c);
        for (const glm::vec4& pixel : pixels) EXPECT_EQ(pixel, k.want);
    }
}

}  // namespace
}  // namespace kelto
