// ShaderSet: the renderer's 37 shader modules (26 vertex, 11 fragment), created once at start-up
// from SPIR-V compiled into the program, destroyed by the final teardown.
//
// One table (shader_module_table) lists the modules in creation order with their creating step
// (whose trace record names the function and tag) and stage; ShaderModuleId indexes it. Several
// modules share one SPIR-V program and are still separate VkShaderModule objects. Handles are null until created and after destroy.
#pragma once

#include "render/trace.h"

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelto {

enum class ShaderModuleId : std::uint8_t {
    vs_coordinate,
    vs_origin,
    vs_text,
    vs_logo,
    vs_stl__shading,
    vs_stl__shading__normal_inverse,
    vs_stl__no_shading,
    vs_stl__depth_only,
    vs_stl__draft,
    vs_draft_gradationbar,
    vs_draft_gradationbar_text,
    vs_stl__facet_info_A,
    vs_stl__facet_info_B_front,
    vs_stl__facet_info_B_back,
    vs_section,
    vs_stl__shading__section,
    vs_stl__shading__normal_inverse__section,
    vs_stl__shading__section__clip_surface,
    vs_stl__shading__normal_inverse__section__clip_surface,
    vs_stl__depth_only__section,
    vs_stl__no_shading__section,
    vs_stl__draft__section,
    vs_stl__facet_info_A__section,
    vs_stl__facet_info_B_front__section,
    vs_stl__facet_info_B_back__section,
    vs_section__picsurface,
    fs_coordinate,
    fs_origin,
    fs_text,
    fs_logo,
    fs_in3pos_in4col_out4col,
    fs_stl__depth_only,
    fs_draft_gradationbar,
    fs_draft_gradationbar_text,
    fs_section,
    fs_stl__depth_only__section,
    fs_stl__shading,
    COUNT
};

inline constexpr std::size_t SHADER_MODULE_COUNT = static_cast<std::size_t>(ShaderModuleId::COUNT);
static_assert(SHADER_MODULE_COUNT == 37);

struct ShaderModuleRecord {
    ShaderModuleId id;
    const char* name;        // the view member, e.g. "vs_stl__shading"
    TraceStep trace;         // the creating step: its function name and tag
    VkShaderStageFlagBits stage;
    const std::uint32_t* code;  // SPIR-V 1.0, entry point "main"
    std::size_t code_size;      // bytes
};

// The modules in creation order; row i has id i.
std::span<const ShaderModuleRecord, SHADER_MODULE_COUNT> shader_module_table();

struct ShaderSet {
    std::array<VkShaderModule, SHADER_MODULE_COUNT> modules{};  // null until created

    VkShaderModule operator[](ShaderModuleId id) const { return modules[static_cast<std::size_t>(id)]; }
};

// One module from SPIR-V code of `code_size` bytes (flags 0).
VkShaderModule prepare_shader_module(VkDevice device, const std::uint32_t* code, std::size_t code_size);

// Creates every module of the table, in its order.
void prepare_shader_modules(VkDevice device, ShaderSet& set);

// Destroys every live module and nulls its handle; null handles are skipped.
void destroy_shader_modules(VkDevice device, ShaderSet& set);

}  // namespace kelto
