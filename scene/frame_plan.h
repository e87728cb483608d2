// FramePlan: what one recorded frame draws, decided from the view settings and the store
// without touching Vulkan.
//
// plan_frame() turns ViewSettings + ModelStore + Analyses + a few view values into an ordered list of
// passes; the encoder (scene/recording.h) walks that list and only translates it into commands.
// Every choice lives here: which pipeline each pass binds, which vertex buffer at which byte
// offset, the pushed colours and section members, viewports and scissors, depth bias, and where
// a debug label surrounds the draws.
//
// Order of the groups of one frame: models, the section's cut face (not in wireframe), clip surfaces, the health
// check's problems (tinted facets, then thick lines over everything), picked facet, section outline,
// coordinate triad, origin axes, measurements (only while there are any), logo, bounding boxes, projected outline,
// gradation bar, section pick surface.
// The models' colours come from one source: the file colours, the draft colours (with a draft
// direction) or, while the thickness map is on, the thickness colours (slot stl_thickness on both
// sides, through the draft passes); the gradation bar is then the thickness scale.
//
// Invariants of a plan:
//   - a pass that starts a group binds the descriptor set and sets viewport and scissor;
//     the later passes of a group use the same pipeline layout;
//   - every per-file pass has one draw per piece of a loaded file in the facet chunk layout
//     (scene/facet_chunks.h), file 0 first: one draw per file with facets when the scene fits
//     one chunk, bound at the running sums of the facet counts (72 bytes a facet in vb_stl, 36
//     in a colour buffer); in general each draw binds the chunk that holds its piece at the
//     piece's place in it, and its first instance is the number of the piece's first facet in
//     its file (the pick renders add it to the facet number they compute);
//   - a picked-facet outline is planned only when the pick names a loaded file and one of
//     its facets;
//   - the pushed block is 16 bytes (colour) with the stl layout, 28 bytes with the section one;
//   - no draw has zero vertices, so no empty buffer is ever bound (a file without facets, a
//     logo without glyphs: the pass is planned, the draw is not).
// Limits: the view size is at least 1 x 1 (smaller sizes are planned as 1).
#pragma once

#include "model/model_store.h"
#include "scene/analyses.h"
#include "model/view_settings.h"
#include "render/pipeline_list.h"
#include "render/vertex_slot_list.h"
#include "scene/facet_chunks.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelto {

// The 28-byte push block; the stl layout pushes its first 16 bytes (the colour) only.
struct PlanPush {
    std::array<float, 4> color{};
    std::uint32_t section_type = 0;   // the section axis, 1 to 3
    float section_position = 0.0f;
    float section_inverse = 0.0f;     // +1 or -1: which half the clip keeps
    friend bool operator==(const PlanPush&, const PlanPush&) = default;
};
static_assert(sizeof(PlanPush) == 28);
static_assert(offsetof(PlanPush, section_type) == 16);
static_assert(offsetof(PlanPush, section_inverse) == 24);

struct PlanViewport {
    float x = 0, y = 0, width = 0, height = 0;  // depth range always 0 to 1
    friend bool operator==(const PlanViewport&, const PlanViewport&) = default;
};
struct PlanScissor {
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    friend bool operator==(const PlanScissor&, const PlanScissor&) = default;
};

// What a pass belongs to; the frame's groups in drawing order, then the select renders.
enum class Step : std::uint8_t {
    models,
    section_cap,
    clip_surfaces,
    health_problems,
    picked_facet,
    section_outline,
    coordinate_triad,
    origin_axes,
    measurements,
    logo,
    bounding_boxes,
    projected_outline,
    gradation_bar,
    section_pick_surface,
    select_models,
};

struct PlanDraw {
    std::optional<PlanPush> push;  // pushed right before this draw when present
    std::uint64_t offset = 0;           // byte offset of the slot-0 buffer
    std::uint64_t colour_offset = 0;    // byte offset of the slot-1 buffer, when the pass has one
    std::uint32_t first_vertex = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t chunk = 0;           // the chunk of the bound slots (0 for every slot that has one buffer)
    std::uint32_t first_instance = 0;  // a model draw: its first facet's number within its file
};

struct PlanPass {
    Step step = Step::models;
    PipelineId pipeline = PipelineId::coordinate;
    PushLayout layout = PushLayout::stl;
    bool begins_group = false;              // bind descriptor set 0 with `layout`
    std::optional<PlanViewport> viewport;   // set after the pipeline is bound
    std::optional<PlanScissor> scissor;
    bool depth_bias = false;                // vkCmdSetDepthBias(1, 1, 1) after binding
    bool label = false;                     // the draws sit inside an "ActualDraw" label
    VertexSlot slot = VertexSlot::stl;      // bound at binding 0 before each draw
    std::optional<VertexSlot> colour_slot;  // bound at binding 1 before each draw
    std::vector<PlanDraw> draws;
};

struct FramePlan {
    RenderTarget target = RenderTarget::main;
    std::uint32_t width = 1, height = 1;  // render area, from (0, 0)
    std::vector<PlanPass> passes;
};

// View values the frame reads besides the settings and the store.
struct FrameExtras {
    std::uint32_t view_width = 1, view_height = 1;
    std::int32_t triad_size = 30;
    std::int32_t gradationbar_width = 90, gradationbar_height = 350;
    std::int32_t logo_glyph_count = 0;
    std::int32_t gradationbar_glyph_count = 0;
    std::int32_t gradationbar_vertex_count = 96;  // 102 with the release check's line
    std::array<float, 3> axis_depth_dir{};       // x, y, z; < 0: the axis points at the viewer
    std::array<float, 3> pick_highlight_colour{};
    std::uint64_t facets_per_chunk = UNLIMITED_FACETS_PER_CHUNK;  // of the facet slots (VertexBuffers::chunk_facets)
    std::uint32_t measure_line_vertex_count = 0;   // the measure slot's vertices (0: nothing measured)
    std::uint32_t measure_label_vertex_count = 0;  // the text_measure slot's vertices
    // The projected outline's slot: its fill triangles' vertices, then its line vertices.
    std::uint32_t projected_fill_vertices = 0, projected_line_vertices = 0;
    bool thickness_colours = false;  // the stl_thickness slot holds the thickness map's colours
    // The health check's overlay buffers (scene/health_overlay.h): 0 while the check is off.
    std::uint32_t health_line_vertex_count = 0;
    std::uint32_t health_facet_vertex_count = 0;
};

// How many pixels each health-check line is widened by on every side: the lines are drawn once
// for every viewport shift of up to this many pixels across and down.
inline constexpr std::int32_t HEALTH_LINE_REACH = 1;

// The colours pushed by the model passes, for file colour `rgba` of the palette: F the file
// colour itself, W6 and W3 its RGB weighted by 0.6 and 0.3 (W3 weights alpha too), GHOST the
// file colour at alpha 0.1.
std::array<float, 4> colour_F(const ModelStore::Rgba& rgba);
std::array<float, 4> colour_W6(const ModelStore::Rgba& rgba);
std::array<float, 4> colour_W3(const ModelStore::Rgba& rgba);
std::array<float, 4> colour_GHOST(const ModelStore::Rgba& rgba);
inline constexpr std::array<float, 4> COLOUR_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr std::array<float, 4> COLOUR_RED{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr std::array<float, 3> SECTION_LINE_COLOUR{1.0f, 30.0f / 255.0f, 30.0f / 255.0f};

// True when the section outline is drawn over the model (no depth test): the cut face looks
// towards the viewer.
bool section_outline_on_top(std::int32_t section_axis, bool section_inverse,
                            const std::array<float, 3>& axis_depth_dir);

// True when the store's pick names a loaded file and one of its facets.
bool pick_in_range(const ModelStore& store);

FramePlan plan_frame(const ViewSettings& settings, const ModelStore& store, const Analyses& analyses,
                     const FrameExtras& extras);

// A set of pipelines, one bit per PipelineId.
using PipelineSet = std::bitset<PIPELINE_COUNT>;

// The pipelines `plan` binds.
PipelineSet plan_pipelines(const FramePlan& plan);

// Every pipeline plan_frame can bind with `settings`, whatever the store holds and wherever the
// camera looks (both sides of a section outline, the cut face, the ghost of the removed half, but
// no picked facet): what a view needs before it records its first frame.
PipelineSet pipelines_for_settings(const ViewSettings& settings);

}  // namespace kelto
