#include "render/shader_set.h"

#include "render/vk_check.h"

namespace kelto {
namespace spirv {
#include "spirv/fs_coordinate.h"
#include "spirv/fs_draft_gradationbar.h"
#include "spirv/fs_draft_gradationbar_text.h"
#include "spirv/fs_in3pos_in4col_out4col.h"
#include "spirv/fs_logo.h"
#include "spirv/fs_stl__depth_only.h"
#include "spirv/fs_text.h"
#include "spirv/vs_coordinate.h"
#include "spirv/vs_draft_gradationbar.h"
#include "spirv/vs_logo.h"
#include "spirv/vs_origin.h"
#include "spirv/vs_section.h"
#include "spirv/vs_section__picsurface.h"
#include "spirv/vs_stl__depth_only__section.h"
#include "spirv/vs_stl__draft.h"
#include "spirv/vs_stl__draft__section.h"
#include "spirv/vs_stl__facet_info_B_back.h"
#include "spirv/vs_stl__facet_info_B_back__section.h"
#include "spirv/vs_stl__facet_info_B_front.h"
#include "spirv/vs_stl__facet_info_B_front__section.h"
#include "spirv/vs_stl__no_shading.h"
#include "spirv/vs_stl__shading.h"
#include "spirv/vs_stl__shading__normal_inverse.h"
#include "spirv/vs_stl__shading__normal_inverse__section.h"
#include "spirv/vs_stl__shading__normal_inverse__section__clip_surface.h"
#include "spirv/vs_stl__shading__section.h"
#include "spirv/vs_stl__shading__section__clip_surface.h"
#include "spirv/vs_text.h"
}  // namespace spirv

namespace {

using M = ShaderModuleId;
constexpr VkShaderStageFlagBits VS = VK_SHADER_STAGE_VERTEX_BIT;
constexpr VkShaderStageFlagBits FS = VK_SHADER_STAGE_FRAGMENT_BIT;
#define KELTO_SPIRV(program) spirv::program, sizeof(spirv::program)

constexpr ShaderModuleRecord MODULES[] = {
    {M::vs_coordinate, "vs_coordinate", "prepare_vs_coordinate", "[34-1-A]", VS, KELTO_SPIRV(vs_coordinate)},
    {M::vs_origin, "vs_origin", "prepare_vs_origin", "[34-1-B]", VS, KELTO_SPIRV(vs_origin)},
    {M::vs_text, "vs_text", "prepare_vs_text", "[34-1-C]", VS, KELTO_SPIRV(vs_text)},
    {M::vs_logo, "vs_logo", "prepare_vs_logo", "[34-1-D]", VS, KELTO_SPIRV(vs_logo)},
    {M::vs_stl__shading, "vs_stl__shading", "prepare_vs_stl__shading", "[34-1-stl-A]", VS,
     KELTO_SPIRV(vs_stl__shading)},
    {M::vs_stl__shading__normal_inverse, "vs_stl__shading__normal_inverse",
     "prepare_vs_stl__shading__normal_inverse", "[34-1-stl-B]", VS, KELTO_SPIRV(vs_stl__shading__normal_inverse)},
    {M::vs_stl__no_shading, "vs_stl__no_shading", "prepare_vs_stl__shader_module__no_shading", "[34-1-stl-C]", VS,
     KELTO_SPIRV(vs_stl__no_shading)},
    {M::vs_stl__depth_only, "vs_stl__depth_only", "prepare_vs_stl__depth_only", "[34-1-stl-D]", VS,
     KELTO_SPIRV(vs_stl__no_shading)},
    {M::vs_stl__draft, "vs_stl__draft", "prepare_vs_stl__draft", "[34-1-stl-E]", VS, KELTO_SPIRV(vs_stl__draft)},
    {M::vs_draft_gradationbar, "vs_draft_gradationbar", "prepare_vs_draft_gradationbar", "[34-1-G]", VS,
     KELTO_SPIRV(vs_draft_gradationbar)},
    {M::vs_draft_gradationbar_text, "vs_draft_gradationbar_text", "prepare_vs_draft_gradationbar", "[34-1-E]", VS,
     KELTO_SPIRV(vs_logo)},
    {M::vs_stl__facet_info_B_front, "vs_stl__facet_info_B_front", "prepare_vs_stl__facet_info_B_front",
     "[34-1-F1]", VS, KELTO_SPIRV(vs_stl__facet_info_B_front)},
    {M::vs_stl__facet_info_B_back, "vs_stl__facet_info_B_back", "prepare_vs_stl__facet_info_B_back", "[34-1-F2]",
     VS, KELTO_SPIRV(vs_stl__facet_info_B_back)},
    {M::vs_section, "vs_section", "prepare_vs_section", "[34-1-G]", VS, KELTO_SPIRV(vs_section)},
    {M::vs_stl__shading__section, "vs_stl__shading__section", "prepare_vs_stl__shading__section",
     "[34-1-G-stl-A]", VS, KELTO_SPIRV(vs_stl__shading__section)},
    {M::vs_stl__shading__normal_inverse__section, "vs_stl__shading__normal_inverse__section",
     "prepare_vs_stl__shading__normal_inverse__section", "[34-1-G-stl-B]", VS,
     KELTO_SPIRV(vs_stl__shading__normal_inverse__section)},
    {M::vs_stl__shading__section__clip_surface, "vs_stl__shading__section__clip_surface",
     "prepare_vs_stl__shading__section__clip_surface", "[34-1-G-stl-C]", VS,
     KELTO_SPIRV(vs_stl__shading__section__clip_surface)},
    {M::vs_stl__shading__normal_inverse__section__clip_surface,
     "vs_stl__shading__normal_inverse__section__clip_surface",
     "prepare_vs_stl__shading__normal_inverse__section__clip_surface", "[34-1-G-stl-D]", VS,
     KELTO_SPIRV(vs_stl__shading__normal_inverse__section__clip_surface)},
    {M::vs_stl__depth_only__section, "vs_stl__depth_only__section", "prepare_vs_stl__depth_only__section",
     "[34-1-G-stl-E]", VS, KELTO_SPIRV(vs_stl__depth_only__section)},
    {M::vs_stl__no_shading__section, "vs_stl__no_shading__section",
     "prepare_vs_stl__shader_module__no_shading__section", "[34-1-G-stl-F]", VS,
     KELTO_SPIRV(vs_stl__depth_only__section)},
    {M::vs_stl__draft__section, "vs_stl__draft__section", "prepare_vs_stl__draft__section", "[34-1-G-stl-E2]", VS,
     KELTO_SPIRV(vs_stl__draft__section)},
    {M::vs_stl__facet_info_B_front__section, "vs_stl__facet_info_B_front__section",
     "prepare_vs_stl__facet_info_B_front__section", "[34-1-H1]", VS,
     KELTO_SPIRV(vs_stl__facet_info_B_front__section)},
    {M::vs_stl__facet_info_B_back__section, "vs_stl__facet_info_B_back__section",
     "prepare_vs_stl__facet_info_B_back__section", "[34-1-H2]", VS,
     KELTO_SPIRV(vs_stl__facet_info_B_back__section)},
    {M::vs_section__picsurface, "vs_section__picsurface", "prepare_vs_section__picsurface", "[34-1-H]", VS,
     KELTO_SPIRV(vs_section__picsurface)},
    {M::fs_coordinate, "fs_coordinate", "prepare_fs_coordinate", "[34-2-A]", FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_origin, "fs_origin", "prepare_fs_origin", "[34-2-B]", FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_text, "fs_text", "prepare_fs_text", "[34-2-C]", FS, KELTO_SPIRV(fs_text)},
    {M::fs_logo, "fs_logo", "prepare_fs_logo", "[34-2-D]", FS, KELTO_SPIRV(fs_logo)},
    {M::fs_in3pos_in4col_out4col, "fs_in3pos_in4col_out4col", "prepare_fs_in3pos_in4col_out4col", "[34-2-]", FS,
     KELTO_SPIRV(fs_in3pos_in4col_out4col)},
    {M::fs_stl__depth_only, "fs_stl__depth_only", "prepare_fs_stl__depth_only", "[34-2-stl-D]", FS,
     KELTO_SPIRV(fs_stl__depth_only)},
    {M::fs_draft_gradationbar, "fs_draft_gradationbar", "prepare_fs_draft_gradationbar", "[34-2-stl-G]", FS,
     KELTO_SPIRV(fs_draft_gradationbar)},
    {M::fs_draft_gradationbar_text, "fs_draft_gradationbar_text", "prepare_fs_draft_gradationbar", "[34-2-E]", FS,
     KELTO_SPIRV(fs_draft_gradationbar_text)},
    {M::fs_section, "fs_section", "prepare_fs_section", "[34-2-G]", FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_stl__depth_only__section, "fs_stl__depth_only__section", "prepare_fs_stl__depth_only__section",
     "[34-2-G-stl-E]", FS, KELTO_SPIRV(fs_stl__depth_only)},
};
#undef KELTO_SPIRV

static_assert(std::size(MODULES) == SHADER_MODULE_COUNT);

constexpr bool rows_in_id_order() {
    for (std::size_t i = 0; i < std::size(MODULES); ++i)
        if (static_cast<std::size_t>(MODULES[i].id) != i) return false;
    return true;
}
static_assert(rows_in_id_order());

}  // namespace

std::span<const ShaderModuleRecord, SHADER_MODULE_COUNT> shader_module_table() {
    return std::span<const ShaderModuleRecord, SHADER_MODULE_COUNT>(MODULES);
}

VkShaderModule prepare_shader_module(VkDevice device, const std::uint32_t* code, std::size_t code_size) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.flags = 0;
    info.codeSize = code_size;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    VK_CHECK(vkCreateShaderModule(device, &info, nullptr, &module));
    return module;
}

void prepare_shader_modules(VkDevice device, ShaderSet& set) {
    for (const ShaderModuleRecord& row : MODULES)
        set.modules[static_cast<std::size_t>(row.id)] = prepare_shader_module(device, row.code, row.code_size);
}

void destroy_shader_modules(VkDevice device, ShaderSet& set) {
    for (VkShaderModule& module : set.modules) {
        if (module == VK_NULL_HANDLE) continue;
        vkDestroyShaderModule(device, module, nullptr);
        module = VK_NULL_HANDLE;
    }
}

}  // namespace kelto
