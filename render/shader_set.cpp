/*
 * Creates and destroys the renderer's Vulkan shader modules from one constant table. The table
 * pairs each ShaderModuleId with its name, trace step, stage and the SPIR-V embedded by the
 * generated headers; those headers are included inside namespace spirv, so each program's array is
 * reached as spirv::<program>. Two compile-time checks tie the table to the enum: the row count,
 * and row i carrying id i. prepare_shader_modules walks the table and stores each new handle at
 * its id's slot in a ShaderSet. destroy_shader_modules walks the set rather than the table and
 * releases whatever is non-null, so it also works on a set that was only partly filled.
 */
#include "render/shader_set.h"

#include "render/trace.h"
#include "render/vk_check.h"

namespace kelto {
namespace spirv {
#include "spirv/fs_coordinate.h"
#include "spirv/fs_draft_gradationbar.h"
#include "spirv/fs_draft_gradationbar_text.h"
#include "spirv/fs_in3pos_in4col_out4col.h"
#include "spirv/fs_logo.h"
#include "spirv/fs_stl__depth_only.h"
#include "spirv/fs_stl__shading.h"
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
#include "spirv/vs_stl__facet_info_A.h"
#include "spirv/vs_stl__facet_info_A__section.h"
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
// Short aliases that keep each table row on as few lines as possible; they are used only inside
// MODULES.
constexpr VkShaderStageFlagBits VS = VK_SHADER_STAGE_VERTEX_BIT;
constexpr VkShaderStageFlagBits FS = VK_SHADER_STAGE_FRAGMENT_BIT;
// Expands to the array and its sizeof, which is a byte count, as
// VkShaderModuleCreateInfo::codeSize requires. For example, a program of 300 32-bit words gives
// 1200 bytes, not 300. The macro is undefined right after the table.
#define KELTO_SPIRV(program) spirv::program, sizeof(spirv::program)

// constexpr, so the static_asserts below can inspect it. Rows must stay in enum order. The code
// pointer comes from the KELTO_SPIRV argument, not from the id, and several rows name another
// row's program (fs_origin and fs_section both use fs_coordinate's array). Each such row still
// becomes its own VkShaderModule, and editing one program array changes every row that names it.
constexpr ShaderModuleRecord MODULES[] = {
    {M::vs_coordinate, "vs_coordinate", TraceStep::prepare_vs_coordinate, VS, KELTO_SPIRV(vs_coordinate)},
    {M::vs_origin, "vs_origin", TraceStep::prepare_vs_origin, VS, KELTO_SPIRV(vs_origin)},
    {M::vs_text, "vs_text", TraceStep::prepare_vs_text, VS, KELTO_SPIRV(vs_text)},
    {M::vs_logo, "vs_logo", TraceStep::prepare_vs_logo, VS, KELTO_SPIRV(vs_logo)},
    {M::vs_stl__shading, "vs_stl__shading", TraceStep::prepare_vs_stl__shading, VS,
     KELTO_SPIRV(vs_stl__shading)},
    {M::vs_stl__shading__normal_inverse, "vs_stl__shading__normal_inverse",
     TraceStep::prepare_vs_stl__shading__normal_inverse, VS, KELTO_SPIRV(vs_stl__shading__normal_inverse)},
    {M::vs_stl__no_shading, "vs_stl__no_shading", TraceStep::prepare_vs_stl__shader_module__no_shading, VS,
     KELTO_SPIRV(vs_stl__no_shading)},
    {M::vs_stl__depth_only, "vs_stl__depth_only", TraceStep::prepare_vs_stl__depth_only, VS,
     KELTO_SPIRV(vs_stl__no_shading)},
    {M::vs_stl__draft, "vs_stl__draft", TraceStep::prepare_vs_stl__draft, VS, KELTO_SPIRV(vs_stl__draft)},
    {M::vs_draft_gradationbar, "vs_draft_gradationbar", TraceStep::prepare_vs_draft_gradationbar, VS,
     KELTO_SPIRV(vs_draft_gradationbar)},
    {M::vs_draft_gradationbar_text, "vs_draft_gradationbar_text", TraceStep::prepare_vs_draft_gradationbar_E, VS,
     KELTO_SPIRV(vs_logo)},
    {M::vs_stl__facet_info_A, "vs_stl__facet_info_A", TraceStep::prepare_vs_stl__facet_info_A, VS, KELTO_SPIRV(vs_stl__facet_info_A)},
    {M::vs_stl__facet_info_B_front, "vs_stl__facet_info_B_front", TraceStep::prepare_vs_stl__facet_info_B_front, VS, KELTO_SPIRV(vs_stl__facet_info_B_front)},
    {M::vs_stl__facet_info_B_back, "vs_stl__facet_info_B_back", TraceStep::prepare_vs_stl__facet_info_B_back,
     VS, KELTO_SPIRV(vs_stl__facet_info_B_back)},
    {M::vs_section, "vs_section", TraceStep::prepare_vs_section, VS, KELTO_SPIRV(vs_section)},
    {M::vs_stl__shading__section, "vs_stl__shading__section", TraceStep::prepare_vs_stl__shading__section, VS, KELTO_SPIRV(vs_stl__shading__section)},
    {M::vs_stl__shading__normal_inverse__section, "vs_stl__shading__normal_inverse__section",
     TraceStep::prepare_vs_stl__shading__normal_inverse__section, VS,
     KELTO_SPIRV(vs_stl__shading__normal_inverse__section)},
    {M::vs_stl__shading__section__clip_surface, "vs_stl__shading__section__clip_surface",
     TraceStep::prepare_vs_stl__shading__section__clip_surface, VS,
     KELTO_SPIRV(vs_stl__shading__section__clip_surface)},
    {M::vs_stl__shading__normal_inverse__section__clip_surface,
     "vs_stl__shading__normal_inverse__section__clip_surface",
     TraceStep::prepare_vs_stl__shading__normal_inverse__section__clip_surface, VS,
     KELTO_SPIRV(vs_stl__shading__normal_inverse__section__clip_surface)},
    {M::vs_stl__depth_only__section, "vs_stl__depth_only__section", TraceStep::prepare_vs_stl__depth_only__section, VS, KELTO_SPIRV(vs_stl__depth_only__section)},
    {M::vs_stl__no_shading__section, "vs_stl__no_shading__section",
     TraceStep::prepare_vs_stl__shader_module__no_shading__section, VS,
     KELTO_SPIRV(vs_stl__depth_only__section)},
    {M::vs_stl__draft__section, "vs_stl__draft__section", TraceStep::prepare_vs_stl__draft__section, VS,
     KELTO_SPIRV(vs_stl__draft__section)},
    {M::vs_stl__facet_info_A__section, "vs_stl__facet_info_A__section", TraceStep::prepare_vs_stl__facet_info_A__section, VS,
     KELTO_SPIRV(vs_stl__facet_info_A__section)},
    {M::vs_stl__facet_info_B_front__section, "vs_stl__facet_info_B_front__section",
     TraceStep::prepare_vs_stl__facet_info_B_front__section, VS,
     KELTO_SPIRV(vs_stl__facet_info_B_front__section)},
    {M::vs_stl__facet_info_B_back__section, "vs_stl__facet_info_B_back__section",
     TraceStep::prepare_vs_stl__facet_info_B_back__section, VS,
     KELTO_SPIRV(vs_stl__facet_info_B_back__section)},
    {M::vs_section__picsurface, "vs_section__picsurface", TraceStep::prepare_vs_section__picsurface, VS,
     KELTO_SPIRV(vs_section__picsurface)},
    {M::fs_coordinate, "fs_coordinate", TraceStep::prepare_fs_coordinate, FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_origin, "fs_origin", TraceStep::prepare_fs_origin, FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_text, "fs_text", TraceStep::prepare_fs_text, FS, KELTO_SPIRV(fs_text)},
    {M::fs_logo, "fs_logo", TraceStep::prepare_fs_logo, FS, KELTO_SPIRV(fs_logo)},
    {M::fs_in3pos_in4col_out4col, "fs_in3pos_in4col_out4col", TraceStep::prepare_fs_in3pos_in4col_out4col, FS,
     KELTO_SPIRV(fs_in3pos_in4col_out4col)},
    {M::fs_stl__depth_only, "fs_stl__depth_only", TraceStep::prepare_fs_stl__depth_only, FS,
     KELTO_SPIRV(fs_stl__depth_only)},
    {M::fs_draft_gradationbar, "fs_draft_gradationbar", TraceStep::prepare_fs_draft_gradationbar, FS,
     KELTO_SPIRV(fs_draft_gradationbar)},
    {M::fs_draft_gradationbar_text, "fs_draft_gradationbar_text", TraceStep::prepare_fs_draft_gradationbar_E, FS,
     KELTO_SPIRV(fs_draft_gradationbar_text)},
    {M::fs_section, "fs_section", TraceStep::prepare_fs_section, FS, KELTO_SPIRV(fs_coordinate)},
    {M::fs_stl__depth_only__section, "fs_stl__depth_only__section", TraceStep::prepare_fs_stl__depth_only__section, FS, KELTO_SPIRV(fs_stl__depth_only)},
    {M::fs_stl__shading, "fs_stl__shading", TraceStep::prepare_fs_stl__shading, FS, KELTO_SPIRV(fs_stl__shading)},
};
#undef KELTO_SPIRV

// Adding an enum value without a row, or a row without an enum value, stops compilation here.
static_assert(std::size(MODULES) == SHADER_MODULE_COUNT);

// Compile-time only. Because of this check, row i always holds id i, the promise made by
// shader_module_table's span.
constexpr bool rows_in_id_order() {
    for (std::size_t i = 0; i < std::size(MODULES); ++i)
        if (static_cast<std::size_t>(MODULES[i].id) != i) return false;
    return true;
}
// A row moved out of order fails here, even though prepare_shader_modules indexes by row.id and
// would still fill the right slots.
static_assert(rows_in_id_order());

}  // namespace

// A fixed-extent view over the static array. It copies nothing and stays valid for the whole run
// of the program.
std::span<const ShaderModuleRecord, SHADER_MODULE_COUNT> shader_module_table() {
    return std::span<const ShaderModuleRecord, SHADER_MODULE_COUNT>(MODULES);
}

// Returns whatever handle vkCreateShaderModule leaves in `module`; it starts as VK_NULL_HANDLE.
// codeSize is in bytes and pCode must point at 32-bit-aligned words, which the uint32_t arrays
// provide.
VkShaderModule prepare_shader_module(VkDevice device, const std::uint32_t* code, std::size_t code_size) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.flags = 0;
    info.codeSize = code_size;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    // Called from prepare_shader_modules, this nests inside the row's own trace step. Each module
    // therefore yields an outer enter/exit pair for its row and an inner pair for
    // prepare_shader_module.
    trace_enter(TraceStep::prepare_shader_module);
    VK_CHECK(vkCreateShaderModule(device, &info, nullptr, &module));
    trace_exit(TraceStep::prepare_shader_module);
    return module;
}

void prepare_shader_modules(VkDevice device, ShaderSet& set) {
    for (const ShaderModuleRecord& row : MODULES) {
        trace_enter(row.trace);
        // Stored by id rather than by loop position. With rows in id order the two are the same.
        set.modules[static_cast<std::size_t>(row.id)] = prepare_shader_module(device, row.code, row.code_size);
        trace_exit(row.trace);
    }
}

// Setting each destroyed handle to null makes a second call a no-op. Slots that were never created
// are skipped.
void destroy_shader_modules(VkDevice device, ShaderSet& set) {
    for (VkShaderModule& module : set.modules) {
        if (module == VK_NULL_HANDLE) continue;
        vkDestroyShaderModule(device, module, nullptr);
        module = VK_NULL_HANDLE;
    }
}

}  // namespace kelto
