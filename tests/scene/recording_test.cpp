// Frames recorded from plans, run on the device under validation: every display mode with the
// back-face, draft and section settings records and executes without a validation message,
// debug labels balance, and the picture holds what the plan asked for.
#include "scene/recording.h"

#include "platform/recording_ui.h"
#include "render/descriptors.h"
#include "render/shader_set.h"
#include "render/vk_check.h"
#include "scene/pipeline_catalogue.h"
#include "scene/pipeline_fixture.h"
#include "scene/select_plan.h"
#include "support/headless_device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelto {
namespace {

constexpr std::uint32_t WIDTH = 64, HEIGHT = 48;
constexpr VkDeviceSize SLOT_BYTES = 64 * 1024;

using test::Buffer;
using test::Image;

// Everything a frame needs, made the way the view makes it; the frame is the view's select frame,
// whose colour image ends in TRANSFER_SRC_OPTIMAL for the read-back.
class Bench {
public:
    Bench() {
        const VkDevice device = dev.ctx.device;
        test::prepare_pipeline_sources(device, shaders, descriptors);
        frame = test::make_select_frame(dev, WIDTH, HEIGHT);
        render_pass = frame.render_pass_select;
        framebuffer = frame.select_framebuffer;

        PipelineInputs in;
        in.device = device;
        in.shaders = &shaders;
        in.pipeline_layout_stl = descriptors.pipeline_layout_stl;
        in.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
        in.render_pass = render_pass;
        in.render_pass_select = render_pass;
        in.backface_mode = BACKFACE_HIDDEN;
        prepare_pipelines(in, catalogue);

        make_font();
        prepare_uniform_buffer(dev.ctx, descriptors.uniform_data, {&image, 1});
        prepare_uniform_buffer_coordinate(dev.ctx, descriptors.uniform_data_coordinate, {&image, 1});
        prepare_descriptor_pool(device, 1, descriptors);
        prepare_descriptor_set(device, descriptors, font, font, {&image, 1});
        for (Buffer& b : slots) b = make_buffer(SLOT_BYTES, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        readback = make_buffer(WIDTH * HEIGHT * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT);

        VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        ai.commandPool = dev.ctx.command_pool;
        ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        ai.commandBufferCount = 1;
        VK_CHECK(vkAllocateCommandBuffers(device, &ai, &command_buffer));
    }

    ~Bench() {
        const VkDevice device = dev.ctx.device;
        vkDeviceWaitIdle(device);
        vkFreeCommandBuffers(device, dev.ctx.command_pool, 1, &command_buffer);
        for (Buffer& b : slots) destroy(b);
        destroy(readback);
        destroy_descriptor_pool(device, descriptors);
        destroy_uniform_buffers(device, {&image, 1});
        vkDestroySampler(device, font.sampler, nullptr);
        destroy(font_image);
        destroy_pipelines(device, catalogue);
        test::destroy_select_frame(dev, frame);
        test::destroy_pipeline_sources(device, shaders, descriptors);
    }

    RecordingHandles handles() const {
        RecordingHandles h{.pipelines = std::span<const VkPipeline, PIPELINE_COUNT>(catalogue.pipeline)};
        h.render_pass = render_pass;
        h.framebuffer = framebuffer;
        h.descriptor_set = image.descriptor_set;
        h.pipeline_layout_stl = descriptors.pipeline_layout_stl;
        h.pipeline_layout_stl_section = descriptors.pipeline_layout_stl_section;
        for (std::size_t i = 0; i < VERTEX_SLOT_COUNT; ++i) h.buffers[i] = {slots[i].buffer, 0};
        return h;
    }

    // Replaces a slot with a buffer of exactly `bytes` bytes (0: no buffer, as an empty upload).
    void resize_slot(VertexSlot slot, VkDeviceSize bytes) {
        Buffer& b = slots[static_cast<std::size_t>(slot)];
        destroy(b);
        if (bytes > 0) b = make_buffer(bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    }

    void fill(VertexSlot slot, const std::vector<float>& data) {
        void* p = nullptr;
        VK_CHECK(vkMapMemory(dev.ctx.device, slots[static_cast<std::size_t>(slot)].memory, 0, VK_WHOLE_SIZE, 0, &p));
        std::memcpy(p, data.data(), data.size() * sizeof(float));
        vkUnmapMemory(dev.ctx.device, slots[static_cast<std::size_t>(slot)].memory);
    }

    void submit() {
        VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        si.commandBufferCount = 1;
        si.pCommandBuffers = &command_buffer;
        VK_CHECK(vkQueueSubmit(dev.ctx.graphics_queue, 1, &si, VK_NULL_HANDLE));
        VK_CHECK(vkQueueWaitIdle(dev.ctx.graphics_queue));
    }

    // BGRA bytes of pixel (x, y) of the colour image, as a 0xAARRGGBB value.
    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) {
        dev.submit_and_wait([&](VkCommandBuffer cb) {
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {WIDTH, HEIGHT, 1};
            test::order_readback_after_pass(cb, frame.select_image);
            vkCmdCopyImageToBuffer(cb, frame.select_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback.buffer, 1, &region);
        });
        void* p = nullptr;
        VK_CHECK(vkMapMemory(dev.ctx.device, readback.memory, 0, VK_WHOLE_SIZE, 0, &p));
        std::uint32_t value = 0;
        std::memcpy(&value, static_cast<const char*>(p) + (y * WIDTH + x) * 4, 4);
        vkUnmapMemory(dev.ctx.device, readback.memory);
        return value;
    }

    test::HeadlessDevice dev;
    ShaderSet shaders;
    Descriptors descriptors;
    PipelineCatalogue catalogue;
    Targets frame;  // the view's passes, depth image, select image and select framebuffer
    VkRenderPass render_pass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Image font_image;
    FontTexture font;                // both fonts: a 1 x 1 texture
    SwapchainImageRecord image;      // the uniform buffers and descriptor set of the one image
    std::array<Buffer, VERTEX_SLOT_COUNT> slots;
    Buffer readback;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;

private:
    Buffer make_buffer(VkDeviceSize size, VkBufferUsageFlags usage) { return test::make_buffer(dev.ctx, size, usage); }
    Image make_image(VkFormat format, std::uint32_t w, std::uint32_t h, VkImageUsageFlags usage,
                     VkImageAspectFlags aspect) {
        return test::make_image(dev.ctx, format, w, h, usage, aspect);
    }
    void destroy(Buffer& b) { test::destroy(dev.ctx.device, b); }
    void destroy(Image& img) { test::destroy(dev.ctx.device, img); }

    // A 1 x 1 texture standing in for both fonts.
    void make_font() {
        font_image = make_image(VK_FORMAT_R8_UNORM, 1, 1, VK_IMAGE_USAGE_SAMPLED_BIT, VK_IMAGE_ASPECT_COLOR_BIT);
        dev.submit_and_wait([&](VkCommandBuffer cb) {
            VkImageMemoryBarrier b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            b.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
            b.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            b.image = font_image.image;
            b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &b);
        });
        VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        VK_CHECK(vkCreateSampler(dev.ctx.device, &sci, nullptr, &font.sampler));
        font.view = font_image.view;
    }
};

// Two facets on one triangle, one of each winding, so one survives either culling; the draft
// colour buffer paints both green.
struct Fixture {
    Fixture() : store(ui) {
        store.file_count = 1;
        store.facet_counts[0] = 2;
        store.total_facets = 2;
        store.current_file = 0;
        const float a[3] = {-0.9f, -0.9f, 0.5f}, b[3] = {0.9f, -0.9f, 0.5f}, c[3] = {0.0f, 0.9f, 0.5f};
        for (const float* v : {a, b, c, a, c, b}) {
            facets.insert(facets.end(), v, v + 3);
            facets.insert(facets.end(), {0.0f, 0.0f, -1.0f});
        }
        for (int i = 0; i < 6; ++i) green.insert(green.end(), {0.0f, 1.0f, 0.0f});
    }
    RecordingUi ui;
    ModelStore store;
    Analyses analyses;
    std::vector<float> facets, green;
};

// A device with the recording's objects and the two-facet scene; every test ends without a
// validation message.
class RecordingOnDevice : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_NO_VALIDATION_MESSAGES(bench.dev); }
    Bench bench;
    Fixture f;
};

TEST_F(RecordingOnDevice, EveryDisplayModeRecordsAndRunsWithoutValidationMessages) {
    bench.fill(VertexSlot::stl, f.facets);
    bench.fill(VertexSlot::stl_draft, f.green);
    bench.fill(VertexSlot::stl_draft_inv, f.green);
    f.analyses.section.total = 1;
    f.store.picked_file = 0;
    f.store.picked_facet = 1;
    FrameExtras extras{.view_width = WIDTH, .view_height = HEIGHT, .logo_glyph_count = 2, .gradationbar_glyph_count = 3};
    int frames = 0;
    for (std::int32_t display : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE})
        for (std::int32_t backface : {BACKFACE_HIDDEN, BACKFACE_RED})
            for (std::int32_t draft : {DRAFT_NONE, DRAFT_Z})
                for (std::int32_t section : {SECTION_NONE, SECTION_XY, SECTION_ZX}) {
                    ViewSettings s;
                    s.display_mode = display;
                    s.backface_mode = backface;
                    s.draft_axis = draft;
                    s.section_axis = section;
                    s.section_inverse = section == SECTION_ZX;
                    s.show_origin = true;
                    s.bounding_mode = BOUNDING_EACH;
                    // The same command buffer is recorded again each time: the pool allows it.
                    draw_build_cmd(bench.command_buffer, plan_frame(s, f.store, f.analyses, extras), bench.handles());
                    bench.submit();
                    ++frames;
                }
    EXPECT_EQ(frames, 48);
}

TEST_F(RecordingOnDevice, EmptyFilesAndEmptyBuffersAreNeverBound) {
    // vb_stl holds exactly the two facets of file 0; file 1 has none, so its offset would be
    // the end of the buffer. The logo and section buffers are empty uploads (no buffer).
    f.store.file_count = 2;
    f.store.facet_counts[1] = 0;
    f.store.current_file = 1;
    bench.resize_slot(VertexSlot::stl, f.facets.size() * sizeof(float));
    bench.fill(VertexSlot::stl, f.facets);
    bench.resize_slot(VertexSlot::logo, 0);
    bench.resize_slot(VertexSlot::section, 0);
    for (std::int32_t display : {DISPLAY_HLR, DISPLAY_SHADING_WIRE}) {
        ViewSettings s;
        s.display_mode = display;
        s.backface_mode = BACKFACE_MODEL;
        s.section_axis = SECTION_YZ;  // the plane misses: section_total stays 0
        s.bounding_mode = BOUNDING_EACH;
        draw_build_cmd(bench.command_buffer, plan_frame(s, f.store, f.analyses, {.view_width = WIDTH, .view_height = HEIGHT}),
                       bench.handles());
        bench.submit();
    }
}

// Label calls seen by the recording, forwarded to the layer after being noted.
struct LabelLog {
    PFN_vkCmdBeginDebugUtilsLabelEXT begin = nullptr;
    PFN_vkCmdEndDebugUtilsLabelEXT end = nullptr;
    std::vector<std::string> opened;
    int depth = 0, lowest = 0;
};
LabelLog label_log;

VKAPI_ATTR void VKAPI_CALL log_begin(VkCommandBuffer cb, const VkDebugUtilsLabelEXT* label) {
    label_log.opened.emplace_back(label->pLabelName);
    ++label_log.depth;
    label_log.begin(cb, label);
}
VKAPI_ATTR void VKAPI_CALL log_end(VkCommandBuffer cb) {
    label_log.lowest = std::min(label_log.lowest, --label_log.depth);
    label_log.end(cb);
}

TEST_F(RecordingOnDevice, EveryDebugLabelIsClosedBeforeTheBufferEnds) {
    bench.fill(VertexSlot::stl, f.facets);
    RecordingHandles h = bench.handles();
    const VkInstance instance = bench.dev.ctx.instance;
    label_log = {};
    label_log.begin = reinterpret_cast<PFN_vkCmdBeginDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(instance, "vkCmdBeginDebugUtilsLabelEXT"));
    label_log.end = reinterpret_cast<PFN_vkCmdEndDebugUtilsLabelEXT>(
        vkGetInstanceProcAddr(instance, "vkCmdEndDebugUtilsLabelEXT"));
    h.labels.device = bench.dev.ctx.device;
    h.labels.set_object_name = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(instance, "vkSetDebugUtilsObjectNameEXT"));
    h.labels.begin_label = &log_begin;
    h.labels.end_label = &log_end;
    ASSERT_TRUE(label_log.begin && label_log.end && h.labels.on());
    ViewSettings s;
    s.show_origin = true;
    s.draft_axis = DRAFT_X;
    s.bounding_mode = BOUNDING_ALL;
    const FramePlan plan = plan_frame(s, f.store, f.analyses, {.view_width = WIDTH, .view_height = HEIGHT});
    draw_build_cmd(bench.command_buffer, plan, h);
    bench.submit();
    // Triad and its labels, origin axes and theirs, logo, bounding box, bar and its labels.
    const std::vector<std::string> expected = {"DrawBegin",  "InsideRenderPass", "ActualDraw", "ActualDraw",
                                               "ActualDraw", "ActualDraw",       "ActualDraw", "ActualDraw",
                                               "ActualDraw", "ActualDraw"};
    EXPECT_EQ(label_log.opened, expected);
    EXPECT_EQ(label_log.depth, 0);
    EXPECT_EQ(label_log.lowest, 0);
}

TEST_F(RecordingOnDevice, WhiteBackgroundAndTheDraftColourOfTheFacet) {
    // 64 x 48 view, the triangle covers the middle:
    //   +----------------+
    //   |      /\        |   corner (2, 46): cleared white
    //   |     /  \       |   centre (32, 24): draft colour green
    //   |    /____\      |
    //   +----------------+
    bench.fill(VertexSlot::stl, f.facets);
    bench.fill(VertexSlot::stl_draft, f.green);
    ViewSettings s;
    s.display_mode = DISPLAY_SHADING;
    s.draft_axis = DRAFT_Z;
    s.show_coordinate = false;
    draw_build_cmd(bench.command_buffer, plan_frame(s, f.store, f.analyses, {.view_width = WIDTH, .view_height = HEIGHT}),
                   bench.handles());
    bench.submit();
    EXPECT_EQ(bench.pixel(2, HEIGHT - 2), 0xFFFFFFFFu);
    EXPECT_EQ(bench.pixel(WIDTH / 2, HEIGHT / 2), 0xFF00FF00u);
}

TEST_F(RecordingOnDevice, SectionOutlineInItsOwnColourOverTheCut) {
    // The plane z = 0 cuts the whole triangle (z = 0.5) away; what remains at the centre row
    // is the outline, drawn across the view without depth test in (255, 30, 30).
    bench.fill(VertexSlot::stl, f.facets);
    const float y = (24.5f / HEIGHT) * 2.0f - 1.0f;  // through the centres of pixel row 24
    bench.fill(VertexSlot::section, {-1.0f, y, 0.5f, 1.0f, y, 0.5f});
    f.analyses.section.total = 1;
    ViewSettings s;
    s.display_mode = DISPLAY_HLR;
    s.section_axis = SECTION_XY;
    s.show_coordinate = false;
    FrameExtras extras{.view_width = WIDTH, .view_height = HEIGHT};
    extras.axis_depth_dir = {0.0f, 0.0f, -1.0f};  // z points at the viewer: the cut face is seen
    const FramePlan plan = plan_frame(s, f.store, f.analyses, extras);
    draw_build_cmd(bench.command_buffer, plan, bench.handles());
    bench.submit();
    EXPECT_EQ(bench.pixel(WIDTH / 2, 24), 0xFFFF1E1Eu);
    // Below it the removed half shows as a ghost blended over white: alpha 0.1 x (1 - 0.1) of
    // the blend's alpha factors gives 0.09 (byte 23), the colour stays light.
    const std::uint32_t ghost = bench.pixel(WIDTH / 2, 30);
    EXPECT_EQ(ghost >> 24, 23u);
    EXPECT_NE(ghost & 0xFFFFFFu, 0xFFFFFFu);
    for (int shift : {0, 8, 16}) EXPECT_GE((ghost >> shift) & 0xFFu, 0xC0u);
}

TEST_F(RecordingOnDevice, SelectRendersIdentifyFileFacetAndSide) {
    // File 0 has one facet, file 1 ends with the triangle in the middle, back and front, as its
    // facets 0x010203 and 0x010204 (the facets before them have no area): its facet numbers
    // count from its own first facet, bytes 2, 1 in the A render and byte 0 in the B render.
    // The corner stays the cleared white.
    constexpr std::int32_t FRONT = 0x010203;
    f.store.file_count = 2;
    f.store.facet_counts = {};
    f.store.facet_counts[0] = 1;
    f.store.facet_counts[1] = FRONT + 2;
    std::vector<float> facets(static_cast<std::size_t>(1 + FRONT) * 18, 0.0f);
    facets.insert(facets.end(), f.facets.begin(), f.facets.end());
    bench.resize_slot(VertexSlot::stl, facets.size() * sizeof(float));
    bench.fill(VertexSlot::stl, facets);
    struct Case {
        SelectRender render;
        std::int32_t backface;
        std::uint32_t centre;  // 0xAARRGGBB
    };
    const Case cases[] = {
        {SelectRender::file, BACKFACE_HIDDEN, 0x00000100u},     // red 0, green 1: file 1; alpha 0
        {SelectRender::facet_A, BACKFACE_HIDDEN, 0xFF000102u},
        {SelectRender::facet_B, BACKFACE_HIDDEN, 0xFF040000u},  // front (0x010204): green 0
        {SelectRender::facet_A, BACKFACE_MODEL, 0xFF000102u},   // the back facet (0x010203), drawn by
        {SelectRender::facet_B, BACKFACE_MODEL, 0xFF03FF00u},   // the back pass, wins at equal depth
    };
    for (const Case& c : cases) {
        ViewSettings s;
        s.backface_mode = c.backface;
        const FramePlan plan = plan_select(c.render, s, f.store, WIDTH, HEIGHT);
        switch (c.render) {
            case SelectRender::file: draw_build_cmd_select_file(bench.command_buffer, plan, bench.handles()); break;
            case SelectRender::facet_A: draw_build_cmd_select_facet_A(bench.command_buffer, plan, bench.handles()); break;
            case SelectRender::facet_B: draw_build_cmd_select_facet_B(bench.command_buffer, plan, bench.handles()); break;
        }
        bench.submit();
        EXPECT_EQ(bench.pixel(WIDTH / 2, HEIGHT / 2), c.centre) << static_cast<int>(c.render);
        EXPECT_EQ(bench.pixel(1, 1), 0xFFFFFFFFu);
    }
}

TEST(Recording, CatalogueRowsAreInPipelineOrder) {
    const auto table = pipeline_table();
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i)
        EXPECT_EQ(static_cast<std::size_t>(table[i].id), i) << pipeline_name(static_cast<PipelineId>(i));
}

TEST(Recording, PlanSlotsBindTheViewsVertexBuffers) {
    VertexBuffers buffers;
    for (std::size_t i = 0; i < VERTEX_SLOT_COUNT; ++i)
        buffers.slots[i].buffer = reinterpret_cast<VkBuffer>(static_cast<std::uintptr_t>(0x100 + i));
    const auto bound = recording_buffers(buffers);
    for (const VertexSlotInfo& info : VERTEX_SLOTS) EXPECT_EQ(bound[static_cast<std::size_t>(info.slot)].buffer, buffers[info.slot].buffer) << info.name;
}

}  // namespace
}  // namespace kelto
