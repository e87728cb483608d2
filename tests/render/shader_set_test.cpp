// The 37 shader modules: created under validation with no message, each its own object, from
// SPIR-V 1.0 compiled into the program.
#include "render/shader_set.h"

#include "scene/pipeline_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace kelto {
namespace {

TEST(ShaderSet, EveryModuleIsCreatedAsItsOwnObjectWithoutValidationMessages) {
    test::HeadlessDevice dev;
    ShaderSet set;
    prepare_shader_modules(dev.ctx.device, set);
    std::set<VkShaderModule> distinct(set.modules.begin(), set.modules.end());
    distinct.erase(VK_NULL_HANDLE);
    EXPECT_EQ(distinct.size(), SHADER_MODULE_COUNT);
    destroy_shader_modules(dev.ctx.device, set);
    for (VkShaderModule m : set.modules) EXPECT_EQ(m, VK_NULL_HANDLE);
    destroy_shader_modules(dev.ctx.device, set);  // a second teardown skips the null handles
    test::destroy_device_now(dev);                // reports any module left alive
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}

TEST(ShaderSet, TableRowsAreSpirvOneZeroOfTheStageTheirNameSays) {
    std::set<const std::uint32_t*> programs;
    for (const ShaderModuleRecord& row : shader_module_table()) {
        const std::string_view name = row.name;
        SCOPED_TRACE(row.name);
        ASSERT_GE(row.code_size, 20u);
        EXPECT_EQ(row.code_size % 4, 0u);
        EXPECT_EQ(row.code[0], 0x07230203u);  // SPIR-V magic
        EXPECT_EQ(row.code[1], 0x00010000u);  // version 1.0
        EXPECT_EQ(row.stage, name.starts_with("vs_") ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT);
        programs.insert(row.code);
    }
    // Six modules reuse another module's program.
    EXPECT_EQ(programs.size(), 31u);
    const auto code_of = [](ShaderModuleId id) { return shader_module_table()[static_cast<std::size_t>(id)].code; };
    EXPECT_EQ(code_of(ShaderModuleId::vs_stl__depth_only), code_of(ShaderModuleId::vs_stl__no_shading));
    EXPECT_EQ(code_of(ShaderModuleId::vs_draft_gradationbar_text), code_of(ShaderModuleId::vs_logo));
    EXPECT_EQ(code_of(ShaderModuleId::vs_stl__no_shading__section),
              code_of(ShaderModuleId::vs_stl__depth_only__section));
    EXPECT_EQ(code_of(ShaderModuleId::fs_origin), code_of(ShaderModuleId::fs_coordinate));
    EXPECT_EQ(code_of(ShaderModuleId::fs_section), code_of(ShaderModuleId::fs_coordinate));
    EXPECT_EQ(code_of(ShaderModuleId::fs_stl__depth_only__section), code_of(ShaderModuleId::fs_stl__depth_only));
}

TEST(ShaderSet, ModulesAreCreatedInTheOrderAndUnderTheTagsOfTheTrace) {
    std::set<TraceStep> steps;
    for (std::size_t i = 0; i < SHADER_MODULE_COUNT; ++i) {
        const ShaderModuleRecord& row = shader_module_table()[i];
        const TraceRecord& trace = trace_record(row.trace);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<std::size_t>(row.id), i);
        EXPECT_TRUE(steps.insert(row.trace).second);  // each module has a step of its own
        // Vertex modules are traced under [34-1-...], fragment modules under [34-2-...].
        const std::string_view tag = trace.tag;
        EXPECT_TRUE(tag.starts_with(row.stage == VK_SHADER_STAGE_VERTEX_BIT ? "[34-1-" : "[34-2-")) << tag;
        // Each module is made by the step named after it, except the flat-colour pair and the
        // gradation-bar label pair, whose steps carry other names.
        const std::string_view function = trace.function;
        const std::string own = std::string("prepare_") + row.name;
        if (function != own) {
            EXPECT_TRUE(function == "prepare_vs_stl__shader_module__no_shading" ||
                        function == "prepare_vs_stl__shader_module__no_shading__section" ||
                        function == "prepare_vs_draft_gradationbar" || function == "prepare_fs_draft_gradationbar")
                << function;
        }
    }
}

}  // namespace
}  // namespace kelto
