// The 58 pipelines built on the headless device against passes compatible with the view's,
// the catalogue's rules checked against the entries' names, and the window-resize rebuild.
#include "scene/pipeline_catalogue.h"

#include "model/view_settings.h"
#include "render/descriptors.h"
#include "render/shader_set.h"
#include "scene/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace kelto {
namespace {

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Everything the catalogue is built from, on one headless device.
class PipelineCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = dev.ctx.device;
        test::prepare_pipeline_sources(device, shaders, descriptors);
        passes = test::make_render_passes(dev, VK_FORMAT_B8G8R8A8_UNORM);
        inputs = {device, &shaders, descriptors.pipeline_layout_stl, descriptors.pipeline_layout_stl_section,
                  passes.render_pass, passes.render_pass_select, BACKFACE_HIDDEN};
    }

    // Destroys what SetUp made, then the device, so that a leaked pipeline or cache is reported.
    void teardown_and_check() {
        destroy_pipelines(device, catalogue);
        destroy_render_passes(dev.ctx, passes);
        test::destroy_pipeline_sources(device, shaders, descriptors);
        test::destroy_device_now(dev);
        EXPECT_NO_VALIDATION_MESSAGES(dev);
    }

    int live_pipelines() const {
        std::set<VkPipeline> distinct;
        for (VkPipeline p : catalogue.pipeline)
            if (p != VK_NULL_HANDLE) distinct.insert(p);
        return static_cast<int>(distinct.size());
    }
    int live_caches() const {
        std::set<VkPipelineCache> distinct;
        for (VkPipelineCache c : catalogue.cache)
            if (c != VK_NULL_HANDLE) distinct.insert(c);
        return static_cast<int>(distinct.size());
    }

    test::HeadlessDevice dev;
    VkDevice device = VK_NULL_HANDLE;
    ShaderSet shaders;
    Descriptors descriptors;
    Targets passes;  // the view's main and select passes
    PipelineInputs inputs;
    PipelineCatalogue catalogue;
};

TEST_F(PipelineCatalogueTest, AllEntriesBuildWithoutValidationMessages) {
    prepare_pipelines(inputs, catalogue);
    EXPECT_EQ(live_pipelines(), static_cast<int>(PIPELINE_COUNT));
    EXPECT_EQ(live_caches(), static_cast<int>(PIPELINE_COUNT));
    teardown_and_check();
}

TEST_F(PipelineCatalogueTest, WindowResizesKeepFiftyEightPipelinesAndCaches) {
    prepare_pipelines(inputs, catalogue);
    const VkPipeline shading = catalogue[PipelineId::stl_shading__front_display];
    for (int resize = 0; resize < 5; ++resize) {
        destroy_pipelines_for_window_resize(device, catalogue);
        EXPECT_EQ(live_pipelines(), 56);
        EXPECT_EQ(live_caches(), 56);
        prepare_pipelines_for_window_resize(inputs, catalogue);
        EXPECT_EQ(live_pipelines(), static_cast<int>(PIPELINE_COUNT));
        EXPECT_EQ(live_caches(), static_cast<int>(PIPELINE_COUNT));
    }
    // A rebuild without the destroy step first still replaces, not leaks, the old handles.
    prepare_pipelines_for_window_resize(inputs, catalogue);
    EXPECT_EQ(live_pipelines(), static_cast<int>(PIPELINE_COUNT));
    EXPECT_EQ(catalogue[PipelineId::stl_shading__front_display], shading);  // never rebuilt
    teardown_and_check();  // the device reports anything left behind
}

TEST_F(PipelineCatalogueTest, DestroyNullsEveryHandleAndToleratesASecondCall) {
    prepare_pipelines(inputs, catalogue);
    destroy_pipelines(device, catalogue);
    EXPECT_EQ(live_pipelines(), 0);
    EXPECT_EQ(live_caches(), 0);
    destroy_pipelines(device, catalogue);
    teardown_and_check();
}

// Which entries a catalogue made for one pass format and backface mode makes again for another:
// only those whose pass or culling changed, and every entry not made yet.
TEST(PipelineTable, UpdateMakesAgainOnlyTheEntriesWhosePassOrCullingChanged) {
    PipelineCatalogue made;
    made.pipeline.fill(reinterpret_cast<VkPipeline>(std::uintptr_t{1}));
    made.colour_format = VK_FORMAT_B8G8R8A8_UNORM;
    made.backface_mode = BACKFACE_HIDDEN;
    std::set<std::string_view> main_pass, backface;
    for (const PipelineRecord& row : pipeline_table()) {
        if (pipeline_info(row.id).target == RenderTarget::main) main_pass.insert(pipeline_name(row.id));
        if (row.cull == CullRule::backface_setting) backface.insert(pipeline_name(row.id));
    }
    std::set<std::string_view> all;
    for (const PipelineRecord& row : pipeline_table()) all.insert(pipeline_name(row.id));
    struct Case {
        const char* name;
        bool empty_catalogue;
        VkFormat format;
        std::int32_t backface_mode;
        const std::set<std::string_view>& expected;
    };
    const std::set<std::string_view> none;
    const Case cases[] = {
        {"nothing made yet", true, VK_FORMAT_B8G8R8A8_UNORM, BACKFACE_HIDDEN, all},
        {"same inputs", false, VK_FORMAT_B8G8R8A8_UNORM, BACKFACE_HIDDEN, none},
        {"back faces shown", false, VK_FORMAT_B8G8R8A8_UNORM, BACKFACE_MODEL, backface},
        {"another colour format", false, VK_FORMAT_R8G8B8A8_UNORM, BACKFACE_HIDDEN, main_pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PipelineCatalogue catalogue = c.empty_catalogue ? PipelineCatalogue{} : made;
        PipelineInputs in;
        in.colour_format = c.format;
        in.backface_mode = c.backface_mode;
        const auto make = pipelines_to_make(catalogue, in);
        std::set<std::string_view> names;
        for (const PipelineRecord& row : pipeline_table())
            if (make[static_cast<std::size_t>(row.id)]) names.insert(pipeline_name(row.id));
        EXPECT_EQ(names, c.expected);
    }
    // Red and model-coloured back faces cull alike: nothing to make again.
    made.backface_mode = BACKFACE_MODEL;
    PipelineInputs red;
    red.colour_format = VK_FORMAT_B8G8R8A8_UNORM;
    red.backface_mode = BACKFACE_RED;
    EXPECT_TRUE(pipelines_to_make(made, red).none());
    EXPECT_EQ(backface.size(), 2u);
    EXPECT_EQ(main_pass.size(), 47u);
}

// The rules the names carry, checked row by row.
TEST(PipelineTable, NamesAgreeWithLayoutPassCullAndShaders) {
    for (const PipelineRecord& row : pipeline_table()) {
        const std::string_view name = pipeline_name(row.id);
        SCOPED_TRACE(name);
        EXPECT_EQ(trace_record(pipeline_step(row.id)).function, "prepare_pipeline_" + std::string(name));
        const bool section_layout = pipeline_push_layout(row.id) == PushLayout::stl_section;
        // The section block reaches every clipped entry, the pick surface and the section lines.
        const bool section = ends_with(name, "__section") || ends_with(name, "__section__clip_surface") ||
                             name.starts_with("section__");
        EXPECT_EQ(section_layout, section);
        EXPECT_EQ(pipeline_info(row.id).target == RenderTarget::select, name.starts_with("pick_"));
        // Vertex modules that clip at the section plane go only with the section layout.
        const std::string_view vs = shader_module_table()[static_cast<std::size_t>(row.vertex)].name;
        if (vs.find("__section") != std::string_view::npos) {
            EXPECT_TRUE(section_layout);
        }
        EXPECT_EQ(shader_module_table()[static_cast<std::size_t>(row.vertex)].stage, VK_SHADER_STAGE_VERTEX_BIT);
        EXPECT_EQ(shader_module_table()[static_cast<std::size_t>(row.fragment)].stage,
                  VK_SHADER_STAGE_FRAGMENT_BIT);
        // Back entries cull front faces; clockwise front faces only on the label quads.
        if (name.find("__back") != std::string_view::npos) {
            EXPECT_EQ(row.cull, CullRule::front);
        }
        EXPECT_EQ(row.front_face == VK_FRONT_FACE_CLOCKWISE,
                  name.starts_with("text_") || name == "logo" || name == "draft_gradationbar_text");
        // Depth-biased fills are exactly the offset-solid entries.
        EXPECT_EQ(row.depth_bias, name.find("offsetsolid") != std::string_view::npos);
        // Only the depth-only passes write no colour.
        EXPECT_EQ(row.write_colour, name.find("depth_only") == std::string_view::npos);
    }
    const auto table = pipeline_table();
    EXPECT_STREQ(trace_record(pipeline_step(table.front().id)).tag, "[4-7-A]");
    EXPECT_STREQ(trace_record(pipeline_step(table.back().id)).tag, "[4-7-J-6]");
}

TEST(PipelineTable, BackfaceSettingCullsOnlyWhenBackFacesAreShownAtCreation) {
    int entries = 0;
    for (const PipelineRecord& row : pipeline_table()) {
        if (row.cull != CullRule::backface_setting) continue;
        ++entries;
        EXPECT_EQ(pipeline_cull_mode(row, BACKFACE_HIDDEN), VkCullModeFlags(VK_CULL_MODE_NONE)) << pipeline_name(row.id);
        EXPECT_EQ(pipeline_cull_mode(row, BACKFACE_MODEL), VkCullModeFlags(VK_CULL_MODE_BACK_BIT)) << pipeline_name(row.id);
        EXPECT_EQ(pipeline_cull_mode(row, BACKFACE_RED), VkCullModeFlags(VK_CULL_MODE_BACK_BIT)) << pipeline_name(row.id);
    }
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(pipeline_table()[static_cast<std::size_t>(PipelineId::stl_shading__front_display__section)].cull,
              CullRule::backface_setting);
    EXPECT_EQ(
        pipeline_table()[static_cast<std::size_t>(PipelineId::stl_shadingwire__front_offsetsolid__section)].cull,
        CullRule::backface_setting);
}

}  // namespace
}  // namespace kelto
