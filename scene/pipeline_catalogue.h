// PipelineCatalogue: the 58 baked graphics pipelines every recording draws with, each with its
// own pipeline cache, created in one sequence at start-up and destroyed by the final teardown.
//
// pipeline_table() holds one plain record per entry, in creation order (PipelineId indexes it),
// made from the rows of the pipeline list (render/pipeline_list.h): shaders, vertex input format,
// raster, cull, front face, depth, bias, blend; the layout and the pass come from the same rows.
// Viewport and scissor are dynamic everywhere, depth bias where the entry has it; nothing else
// depends on the window. Only the three size-dependent entries (text_coordinate, text_origin,
// logo) are ever rebuilt, on a window resize, after their old pipeline and cache are destroyed.
// The two entries with CullRule::backface_setting read `backface_mode` when they are created and
// keep that culling for as long as they live. Handles are null until created and after destroy.
//
// The catalogue may be made before the window exists (the start-up worker), for the colour format
// the window's surface most likely gives and the backface mode the view most likely starts with;
// update_pipelines then makes again only the entries whose inputs turned out different. Of the
// inputs only two can differ between the worker and the first paint: the main pass's colour
// format (the surface's real one) and the backface mode (the command line's); the device, shader
// modules, layouts and select pass are the same objects, handed over.
#pragma once

#include "render/pipeline_list.h"
#include "render/shader_set.h"
#include "render/trace.h"

#include <vulkan/vulkan.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelto {

// Vertex input formats (binding 0 = vertex buffer slot 0, binding 1 = slot 1).
enum class VertexFormat : std::uint8_t {
    F,   // facets: position, normal (stride 24)
    FC,  // facets plus a per-vertex colour buffer (24 + 12)
    L,   // lines: position, colour (24)
    T,   // text quads: position, uv, colour (28)
    Q,   // textured quads: position, uv (16)
    G,   // gradation bar: position, colour (20)
    P,   // positions only (12)
};

enum class Raster : std::uint8_t {
    lines,   // LINE_LIST, polygon mode LINE
    filled,  // TRIANGLE_LIST, polygon mode FILL
    edges,   // TRIANGLE_LIST, polygon mode LINE
};

enum class CullRule : std::uint8_t {
    none,
    back,
    front,
    backface_setting,  // BACK unless backface_mode is BACKFACE_HIDDEN at creation, then NONE
};

enum class Depth : std::uint8_t { off, test, test_write };

// The fixed state of one entry; its name, layout, pass and trace step are pipeline_info(id) and
// pipeline_step(id).
struct PipelineRecord {
    PipelineId id;
    ShaderModuleId vertex;
    ShaderModuleId fragment;
    VertexFormat format;
    Raster raster;
    CullRule cull;
    VkFrontFace front_face;
    Depth depth;
    bool depth_bias;  // enabled, and dynamic
    bool blend;       // src-alpha over
    bool write_colour;  // false for the depth-only passes: colour write mask 0
};

// The entries in creation order; row i has id i.
std::span<const PipelineRecord, PIPELINE_COUNT> pipeline_table();

// The entries a window resize rebuilds.
inline constexpr std::array<PipelineId, 3> SIZE_DEPENDENT_PIPELINES{
    PipelineId::text_coordinate, PipelineId::text_origin, PipelineId::logo};

struct PipelineCatalogue {
    std::array<VkPipeline, PIPELINE_COUNT> pipeline{};
    std::array<VkPipelineCache, PIPELINE_COUNT> cache{};
    // What the live entries were made with (PipelineInputs' two inputs that can change).
    VkFormat colour_format = VK_FORMAT_UNDEFINED;
    std::int32_t backface_mode = 0;

    VkPipeline operator[](PipelineId id) const { return pipeline[static_cast<std::size_t>(id)]; }
};

// What the catalogue is built from; all created before it.
struct PipelineInputs {
    VkDevice device = VK_NULL_HANDLE;
    const ShaderSet* shaders = nullptr;
    VkPipelineLayout pipeline_layout_stl = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_stl_section = VK_NULL_HANDLE;
    VkRenderPass render_pass = VK_NULL_HANDLE;
    VkRenderPass render_pass_select = VK_NULL_HANDLE;
    std::int32_t backface_mode = 0;  // BackfaceMode at the moment of creation
    VkFormat colour_format = VK_FORMAT_UNDEFINED;  // the colour format render_pass was made for
};

// The cull mode an entry gets when created with `backface_mode`.
VkCullModeFlags pipeline_cull_mode(const PipelineRecord& row, std::int32_t backface_mode);

// Creates one entry: its empty cache, then its pipeline with that cache. A live pipeline or
// cache of the entry is destroyed first.
void prepare_pipeline(const PipelineInputs& in, PipelineId id, PipelineCatalogue& catalogue);
// Creates all 58 entries in table order.
void prepare_pipelines(const PipelineInputs& in, PipelineCatalogue& catalogue);
// Creates the entries of `ids` in table order (a picture drawn once needs no others).
void prepare_pipelines(const PipelineInputs& in, const std::bitset<PIPELINE_COUNT>& ids, PipelineCatalogue& catalogue);

// The entries update_pipelines makes: those not made yet, those of the main pass when it has
// another colour format than the one they were made for, and those whose culling follows the
// backface mode when the new mode culls otherwise.
std::bitset<PIPELINE_COUNT> pipelines_to_make(const PipelineCatalogue& catalogue, const PipelineInputs& in);
// Makes those entries in table order (none when nothing changed); the catalogue then holds what
// prepare_pipelines(in) would make.
void update_pipelines(const PipelineInputs& in, PipelineCatalogue& catalogue);

// The window-resize pair: destroy the three size-dependent entries, then build them again.
void destroy_pipelines_for_window_resize(VkDevice device, PipelineCatalogue& catalogue);
void prepare_pipelines_for_window_resize(const PipelineInputs& in, PipelineCatalogue& catalogue);

void destroy_pipeline(VkDevice device, PipelineId id, PipelineCatalogue& catalogue);
// Every pipeline with its cache (final teardown).
void destroy_pipelines(VkDevice device, PipelineCatalogue& catalogue);

}  // namespace kelto
