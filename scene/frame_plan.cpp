/*
 * Turns the view settings, the model store, the analyses and the per-frame extras into a
 * FramePlan: an ordered list of passes, each naming a pipeline, a vertex or colour slot, a
 * viewport and scissor, and its draws with their push constants. plan_frame makes one Planner; its
 * constructor plans the facet chunk layout from the file facet counts, and run() then appends
 * passes step by step, so the order of the calls there is the draw order. Model passes come from
 * model_passes_plain or model_passes_draft and become their section variants when a section is on.
 * Each of them becomes one draw per facet piece. plan_pipelines and pipelines_for_settings say
 * which pipelines a plan or a set of settings needs.
 */
#include "scene/frame_plan.h"

#include "scene/section_cap.h"

#include <algorithm>
#include <span>
#include <string>

namespace kelto {
namespace {

constexpr std::uint64_t FACET_BYTES = FACET_BUFFER_BYTES_PER_FACET;
// 3 vertices × 3 floats × 4 bytes: half the facet buffer's 72 bytes, so the colour offsets below
// are half the facet offsets.
constexpr std::uint64_t COLOUR_FACET_BYTES = 36;  // three vertices of RGB

// The colours a model pass pushes, before the file colour is known: the four file-colour tones
// of colour_F, colour_W6 (0.6 of the file colour), colour_W3 (0.3) and colour_GHOST, and two
// fixed colours.
enum class Tone : std::uint8_t { F, W6, W3, WHITE, RED, GHOST };

std::array<float, 4> tone_colour(Tone tone, const ModelStore::Rgba& rgba) {
    switch (tone) {
        case Tone::F: return colour_F(rgba);
        case Tone::W6: return colour_W6(rgba);
        case Tone::W3: return colour_W3(rgba);
        case Tone::WHITE: return COLOUR_WHITE;
        case Tone::RED: return COLOUR_RED;
        case Tone::GHOST: return colour_GHOST(rgba);
    }
    // Reached only for a value outside the enum.
    return COLOUR_WHITE;
}

// One model pass before the section variant is chosen.
struct ModelPass {
    PipelineId pipeline;
    Tone tone;
    // Set for the filled (offset solid) passes, so that the wire passes drawn with them are not
    // hidden by the fill.
    bool depth_bias = false;
    // Only the draft passes set it; it names the per-facet colour buffer the pass reads.
    std::optional<VertexSlot> colour_slot = std::nullopt;
};

using P = PipelineId;

std::vector<ModelPass> model_passes_plain(const ViewSettings& s, bool section) {
    const bool shown = s.backface_mode != BACKFACE_HIDDEN;
    // Back faces are drawn in red only in BACKFACE_RED mode, otherwise in the plain file colour.
    const Tone bf = s.backface_mode == BACKFACE_RED ? Tone::RED : Tone::F;
    switch (s.display_mode) {
        case DISPLAY_WIREFRAME:
            // Hidden back faces drop the back wire pass. The depth-only pass comes last in both
            // lists.
            if (!shown)
                return {{P::stl_wireframe__front_display__setting_backface_hidden, Tone::W6},
                        {P::stl_wireframe__depth_only, Tone::F}};
            return {{P::stl_wireframe__front_display__setting_backface_model_or_red, Tone::W6},
                    {P::stl_wireframe__back_display, bf},
                    {P::stl_wireframe__depth_only, Tone::F}};
        case DISPLAY_HLR:
            // Inside a section the back edges are always drawn and the fill culls nothing, so
            // the inside of the cut is covered whatever the back-face setting.
            if (section)
                return {{P::stl_HLR__front_wire_display, Tone::W6},
                        {P::stl_HLR__back_wire_display, s.backface_mode == BACKFACE_RED ? Tone::RED : Tone::W6},
                        {P::stl_HLR__offsetsolid_display__setting_backface_model_or_red, Tone::WHITE, true}};
            if (!shown)
                return {{P::stl_HLR__front_wire_display, Tone::W6},
                        {P::stl_HLR__offsetsolid_display__setting_backface_hidden, Tone::WHITE, true}};
            return {{P::stl_HLR__front_wire_display, Tone::W6},
                    {P::stl_HLR__back_wire_display, bf},
                    {P::stl_HLR__offsetsolid_display__setting_backface_model_or_red, Tone::WHITE, true}};
        case DISPLAY_SHADING_WIRE:
            // Without back faces the back wire and back fill passes are left out.
            if (!shown)
                return {{P::stl_shadingwire__front_wire_display, Tone::W3},
                        {P::stl_shadingwire__front_offsetsolid, Tone::F, true}};
            return {{P::stl_shadingwire__front_wire_display, Tone::W3},
                    {P::stl_shadingwire__back_wire_display, Tone::W3},
                    {P::stl_shadingwire__front_offsetsolid, Tone::F, true},
                    {P::stl_shadingwire__back_offsetsolid, bf, true}};
        case DISPLAY_SHADING:
        // Any display mode not named above is drawn as plain shading.
        default:
            if (!shown) return {{P::stl_shading__front_display, Tone::F}};
            return {{P::stl_shading__front_display, Tone::F}, {P::stl_shading__back_display, bf}};
    }
}

std::vector<ModelPass> model_passes_draft(const ViewSettings& s, bool section, bool thickness) {
    const bool shown = s.backface_mode != BACKFACE_HIDDEN;
    // A facet's thickness is the same seen from either side.
    const VertexSlot front = thickness ? VertexSlot::stl_thickness
                             : s.draft_inverse ? VertexSlot::stl_draft_inv
                                               : VertexSlot::stl_draft;
    // With draft_inverse the two colour buffers swap sides, so the front shows the reversed
    // direction's colours.
    const VertexSlot back = thickness ? VertexSlot::stl_thickness
                            : s.draft_inverse ? VertexSlot::stl_draft
                                              : VertexSlot::stl_draft_inv;
    std::vector<ModelPass> passes;
    // Shading alone has no wire passes; every other display mode keeps the front wire, and the
    // back wire when back faces are shown.
    if (s.display_mode != DISPLAY_SHADING) {
        passes.push_back({P::stl_shadingwire__front_wire_display, Tone::W3});
        if (shown) passes.push_back({P::stl_shadingwire__back_wire_display, Tone::W3});
    }
    passes.push_back({P::stl_draft_shadingwire__front_offsetsolid, Tone::F, true, front});
    if (shown)
        passes.push_back({P::stl_draft_shadingwire__back_offsetsolid, Tone::F, true, back});
    else if (section)
        // Lights the inside of the cut in the file colour; its vertex stage ignores binding 1.
        passes.push_back({P::stl_draft_shadingwire__back2_offsetsolid__section, Tone::F, true, back});
    return passes;
}

// Used for one frame only: it holds references to its inputs and hands its plan over from run().
class Planner {
public:
    Planner(const ViewSettings& s, const ModelStore& store, const Analyses& analyses, const FrameExtras& x)
        : s_(s), store_(store), analyses_(analyses), x_(x) {
        // A zero-sized view is taken as 1 pixel, so the full viewport and scissor are never empty.
        plan_.width = std::max<std::uint32_t>(x.view_width, 1);
        plan_.height = std::max<std::uint32_t>(x.view_height, 1);
        full_viewport_ = {0.0f, 0.0f, static_cast<float>(plan_.width), static_cast<float>(plan_.height)};
        full_scissor_ = {0, 0, plan_.width, plan_.height};
        section_ = s.section_axis != SECTION_NONE;
        // The sign given to the section push constants. It flips which half of the model the clip
        // keeps.
        normal_sign_ = s.section_inverse ? -1.0f : 1.0f;
        // The thickness map is drawn only when the setting is on and the extras bring thickness
        // colours.
        thickness_ = s.thickness_map && x.thickness_colours;
        // The count is clamped to [0, MAX_FILES] so the span never reaches past the facet_counts
        // array.
        const auto files = static_cast<std::size_t>(std::clamp(store.file_count, 0, MAX_FILES));
        layout_ = plan_facet_chunks(std::span<const std::int32_t>(store.facet_counts.data(), files), x.facets_per_chunk);
    }

    FramePlan run() {
        const bool files = store_.file_count > 0;
        if (files) models();
        // The cap is drawn only when the section has lines, the mode fills facets and the cap has
        // vertices.
        if (files && section_ && analyses_.section.total > 0 && s_.display_mode != DISPLAY_WIREFRAME &&
            !analyses_.section.cap.empty())
            section_cap();
        if (files && section_) clip_surfaces();
        if (files && (x_.health_line_vertex_count > 0 || x_.health_facet_vertex_count > 0)) health_problems();
        // pick_in_range is false for an empty store, so this needs no `files` test.
        if (pick_in_range(store_)) picked_facet();
        if (files && section_ && analyses_.section.total > 0) section_outline();
        if (s_.show_coordinate) coordinate_triad();
        if (s_.show_origin) origin_axes();
        if (x_.measure_line_vertex_count > 0 || x_.measure_label_vertex_count > 0) measurements();
        // The logo is always planned; with no glyphs its pass has no draw.
        logo();
        if (files && s_.bounding_mode != BOUNDING_NONE) bounding_boxes();
        if (files && s_.projected_outline && x_.projected_fill_vertices + x_.projected_line_vertices > 0)
            projected_outline();
        if (s_.draft_axis != DRAFT_NONE || thickness_) gradation_bar();
        if (files && section_ && analyses_.section.total > 0) section_pick_surface();
        return std::move(plan_);
    }

private:
    PlanPush push(const std::array<float, 4>& colour, float sign) const {
        // Outside a section only the colour is set; the section fields keep PlanPush's defaults.
        PlanPush pc;
        pc.color = colour;
        if (section_) {
            pc.section_type = static_cast<std::uint32_t>(s_.section_axis);
            pc.section_position = s_.section_position;
            pc.section_inverse = sign;
        }
        return pc;
    }

    PlanPass& add(Step step, PipelineId pipeline, bool begins_group) {
        PlanPass& pass = plan_.passes.emplace_back();
        pass.step = step;
        pass.pipeline = pipeline;
        pass.layout = pipeline_push_layout(pipeline);
        pass.begins_group = begins_group;
        // Only a pass that starts a group gets the full viewport and scissor here. Callers finish
        // with the returned pass before adding the next.
        if (begins_group) {
            pass.viewport = full_viewport_;
            pass.scissor = full_scissor_;
        }
        return pass;
    }

    // One draw per piece of each loaded file, at the piece's place in its chunk. A file
    // without facets has no piece: its offset would be the end of the buffer, which Vulkan does
    // not allow to be bound.
    void per_file(Step step, const ModelPass& mp, float sign, bool begins_group) {
        PlanPass& pass = add(step, mp.pipeline, begins_group);
        pass.depth_bias = mp.depth_bias;
        pass.colour_slot = mp.colour_slot;
        for (const FacetPiece& piece : layout_.pieces) {
            PlanDraw& d = pass.draws.emplace_back();
            // The tone is taken from palette entry `file % 8`, so a ninth file shares file 0's
            // colour. Example: piece of 8 facets at chunk_first 4 gives offset 288, colour_offset
            // 144, vertex_count 24.
            d.push = push(tone_colour(mp.tone, store_.model_palette[static_cast<std::size_t>(piece.file % 8)]), sign);
            d.offset = piece.chunk_first * FACET_BYTES;
            d.colour_offset = piece.chunk_first * COLOUR_FACET_BYTES;
            d.vertex_count = static_cast<std::uint32_t>(piece.count * 3);
            d.chunk = piece.chunk;
            // The first instance carries the piece's first facet number within its file.
            d.first_instance = static_cast<std::uint32_t>(piece.file_first);
        }
    }

    void overlay(Step step, PipelineId pipeline, bool begins_group, VertexSlot slot,
                 std::uint32_t first_vertex, std::uint32_t vertex_count) {
        PlanPass& pass = add(step, pipeline, begins_group);
        // Unlike add, an overlay always gets the full viewport and scissor, even when it does not
        // start a group.
        pass.viewport = full_viewport_;
        pass.scissor = full_scissor_;
        pass.label = true;
        pass.slot = slot;
        // An empty buffer (no glyphs) stays unbound: nothing to draw from it.
        if (vertex_count > 0) pass.draws.push_back({std::nullopt, 0, 0, first_vertex, vertex_count});
    }

    void models() {
        const bool draft = s_.draft_axis != DRAFT_NONE || thickness_;
        std::vector<ModelPass> passes =
            draft ? model_passes_draft(s_, section_, thickness_) : model_passes_plain(s_, section_);
        // Only the first model pass starts a group, so the following ones keep its viewport and
        // scissor.
        bool first = true;
        for (ModelPass& mp : passes) {
            if (section_) mp.pipeline = section_variant(mp.pipeline);
            per_file(Step::models, mp, normal_sign_, first);
            first = false;
        }
    }

    void section_cap() {
        PlanPass& pass = add(Step::section_cap, P::section_cap, true);
        pass.slot = VertexSlot::section_cap;
        // One vertex per CAP_FLOATS_PER_VERTEX floats of the cap array.
        pass.draws.push_back({std::nullopt, 0, 0, 0,
                              static_cast<std::uint32_t>(analyses_.section.cap.size() / CAP_FLOATS_PER_VERTEX)});
    }

    void clip_surfaces() {
        // The opposite sign keeps exactly the half the model passes cut away.
        per_file(Step::clip_surfaces, {P::stl_shading__front_display__section__clip_surface, Tone::GHOST}, -normal_sign_, true);
        per_file(Step::clip_surfaces, {P::stl_shading__back_display__section__clip_surface, Tone::GHOST}, -normal_sign_, false);
    }

    void picked_facet() {
        const std::optional<FacetPlace> place =
            layout_.locate(store_.picked_file, static_cast<std::uint64_t>(store_.picked_facet));
        // Returns without a pass when the layout does not hold the picked facet.
        if (!place) return;
        const auto& hl = x_.pick_highlight_colour;
        const PlanPush pc = push({hl[0], hl[1], hl[2], 1.0f}, normal_sign_);
        const auto outline = [&](PipelineId pipeline, bool begins_group) {
            PlanPass& pass = add(Step::picked_facet, section_ ? section_variant(pipeline) : pipeline, begins_group);
            PlanDraw& d = pass.draws.emplace_back();
            d.push = pc;
            // One facet's three vertices at its place in its chunk; no colour offset is needed for
            // the wire outline.
            d.offset = place->index * FACET_BYTES;
            d.vertex_count = 3;
            d.chunk = place->chunk;
        };
        outline(P::stl_shadingwire__front_wire_display, true);
        // The back outline is added only when back faces are shown.
        if (s_.backface_mode != BACKFACE_HIDDEN) outline(P::stl_shadingwire__back_wire_display, false);
    }

    // The health check's problems over any display mode: the tinted facets at their own depth
    // (drawn after the models, so they win where the depths are equal), then the lines without a
    // depth test, so a problem behind the part still shows, thickened by drawing them once per
    // pixel shift of the viewport.
    void health_problems() {
        if (x_.health_facet_vertex_count > 0) {
            PlanPass& pass = add(Step::health_problems, P::section_cap, true);
            pass.slot = VertexSlot::health_facets;
            pass.draws.push_back({std::nullopt, 0, 0, 0, x_.health_facet_vertex_count});
        }
        if (x_.health_line_vertex_count == 0) return;
        // The first line pass starts a group only when no facet pass came before it.
        bool first = x_.health_facet_vertex_count == 0;  // both pipelines have the stl layout
        // (2R+1)² passes, one per viewport shift; with a reach of 1 that is 9 passes, each shifted
        // by dx, dy pixels.
        for (std::int32_t dy = -HEALTH_LINE_REACH; dy <= HEALTH_LINE_REACH; ++dy)
            for (std::int32_t dx = -HEALTH_LINE_REACH; dx <= HEALTH_LINE_REACH; ++dx) {
                PlanPass& pass = add(Step::health_problems, P::origin, first);
                first = false;
                pass.viewport = PlanViewport{static_cast<float>(dx), static_cast<float>(dy), full_viewport_.width,
                                             full_viewport_.height};
                pass.scissor = full_scissor_;
                pass.slot = VertexSlot::health_lines;
                pass.draws.push_back({std::nullopt, 0, 0, 0, x_.health_line_vertex_count});
            }
    }

    void section_outline() {
        // The depth test is turned off when the cut face looks towards the viewer, so the outline
        // is not hidden by the cap.
        const PipelineId pipeline = section_outline_on_top(s_.section_axis, s_.section_inverse, x_.axis_depth_dir)
                                      ? P::section__depth_test_off
                                      : P::section__depth_test_on;
        PlanPass& pass = add(Step::section_outline, pipeline, true);
        pass.slot = VertexSlot::section;
        const auto& c = SECTION_LINE_COLOUR;
        // Two vertices per section line.
        pass.draws.push_back({push({c[0], c[1], c[2], 1.0f}, normal_sign_), 0, 0, 0,
                              static_cast<std::uint32_t>(2 * analyses_.section.total)});
    }

    void coordinate_triad() {
        // A square viewport at the top left; example: triad_size 40 gives a 140-pixel square. The
        // max keeps a negative size at 1.
        const std::int32_t side = 2 * x_.triad_size + 60;
        const std::uint32_t extent = static_cast<std::uint32_t>(std::max(side, 1));
        overlay(Step::coordinate_triad, P::coordinate, true, VertexSlot::coordinate, 0, 6);
        // This replaces the full viewport overlay set. The text pass that follows keeps the full
        // viewport.
        plan_.passes.back().viewport = PlanViewport{0.0f, 0.0f, static_cast<float>(extent), static_cast<float>(extent)};
        plan_.passes.back().scissor = PlanScissor{0, 0, extent, extent};
        overlay(Step::coordinate_triad, P::text_coordinate, false, VertexSlot::text_coordinate, 0, 18);
    }

    void origin_axes() {
        overlay(Step::origin_axes, P::origin, true, VertexSlot::origin, 0, 6);
        overlay(Step::origin_axes, P::text_origin, false, VertexSlot::text_origin, 0, 18);
    }

    // The dimension lines over the models (the origin axes' pipeline draws without a depth test),
    // then their texts.
    void measurements() {
        overlay(Step::measurements, P::origin, true, VertexSlot::measure, 0, x_.measure_line_vertex_count);
        overlay(Step::measurements, P::text_origin, false, VertexSlot::text_measure, 0, x_.measure_label_vertex_count);
    }

    void logo() {
        // Six vertices per glyph (two triangles). A negative count is taken as 0.
        overlay(Step::logo, P::logo, true, VertexSlot::logo, 0,
                6 * static_cast<std::uint32_t>(std::max(x_.logo_glyph_count, 0)));
    }

    void bounding_boxes() {
        // vb_bounding: the box of all files (vertices 0-23), of the current file (24-47), then
        // one box per file from vertex 48.
        PlanPass& pass = add(Step::bounding_boxes, P::bb, true);
        pass.label = true;
        pass.slot = VertexSlot::bounding;
        switch (s_.bounding_mode) {
            case BOUNDING_ALL: pass.draws.push_back({std::nullopt, 0, 0, 0, 24}); break;
            case BOUNDING_SEL:
                // No current file (-1) leaves the pass without a draw.
                if (store_.current_file != -1) pass.draws.push_back({std::nullopt, 0, 0, 24, 24});
                break;
            case BOUNDING_EACH:
                // 24 vertices per file's box, starting after the two shared boxes.
                pass.draws.push_back({std::nullopt, 0, 0, 48, 24 * static_cast<std::uint32_t>(store_.file_count)});
                break;
            default: break;
        }
    }

    // The fill (the cut face's filled triangles), then its outline (the bounding boxes' lines).
    void projected_outline() {
        if (x_.projected_fill_vertices > 0) {
            PlanPass& fill = add(Step::projected_outline, P::section_cap, true);
            fill.label = true;
            fill.slot = VertexSlot::projected_outline;
            fill.draws.push_back({std::nullopt, 0, 0, 0, x_.projected_fill_vertices});
        }
        if (x_.projected_line_vertices > 0) {
            // The lines start a group only when no fill pass came before them; they start after
            // the fill's vertices in the same slot.
            PlanPass& lines = add(Step::projected_outline, P::bb, x_.projected_fill_vertices == 0);
            lines.label = true;
            lines.slot = VertexSlot::projected_outline;
            lines.draws.push_back({std::nullopt, 0, 0, x_.projected_fill_vertices, x_.projected_line_vertices});
        }
    }

    void gradation_bar() {
        // The bar's viewport sits at the top right corner.
        const PlanViewport bar{static_cast<float>(static_cast<std::int64_t>(plan_.width) - x_.gradationbar_width), 0.0f,
                               static_cast<float>(std::max(x_.gradationbar_width, 1)),
                               static_cast<float>(std::max(x_.gradationbar_height, 1))};
        overlay(Step::gradation_bar, P::draft_gradationbar, true, VertexSlot::draft_gradationbar, 0,
                static_cast<std::uint32_t>(std::max(x_.gradationbar_vertex_count, 0)));
        // Both bar passes get the bar viewport; the scissor stays the full one overlay set.
        plan_.passes.back().viewport = bar;
        overlay(Step::gradation_bar, P::draft_gradationbar_text, false, VertexSlot::draft_gradationbar_text, 0,
                6 * static_cast<std::uint32_t>(std::max(x_.gradationbar_glyph_count, 0)));
        plan_.passes.back().viewport = bar;
    }

    void section_pick_surface() {
        // Transparent: changes no pixel, writes the section plane into the depth buffer.
        PlanPass& pass = add(Step::section_pick_surface, P::section__picsurface, true);
        pass.slot = VertexSlot::section__picsurface;
        // Alpha 0 and six vertices per loaded file.
        pass.draws.push_back({push({1.0f, 1.0f, 1.0f, 0.0f}, normal_sign_), 0, 0, 0,
                              6 * static_cast<std::uint32_t>(store_.file_count)});
    }

    const ViewSettings& s_;
    const ModelStore& store_;
    const Analyses& analyses_;
    const FrameExtras& x_;
    FramePlan plan_;
    FacetLayout layout_;
    PlanViewport full_viewport_;
    PlanScissor full_scissor_;
    bool section_ = false;
    float normal_sign_ = 1.0f;
    // The models are drawn through the draft passes with the thickness slot on both sides.
    bool thickness_ = false;  // the models in the thickness colours
};

}  // namespace

std::array<float, 4> colour_F(const ModelStore::Rgba& c) {
    // Bytes to [0, 1]; example: 128 gives about 0.502.
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

std::array<float, 4> colour_W6(const ModelStore::Rgba& c) {
    // Scaled in double before the cast; alpha is kept unscaled.
    const auto w = [](std::int32_t v) { return static_cast<float>(v * 0.6 / 255.0); };
    return {w(c.r), w(c.g), w(c.b), static_cast<float>(c.a) / 255.0f};
}

std::array<float, 4> colour_W3(const ModelStore::Rgba& c) {
    const auto w = [](std::int32_t v) { return static_cast<float>(v * 0.3 / 255.0); };
    // Unlike W6, alpha is scaled by 0.3 as well.
    return {w(c.r), w(c.g), w(c.b), w(c.a)};
}

std::array<float, 4> colour_GHOST(const ModelStore::Rgba& c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            0.1f};
}

bool section_outline_on_top(std::int32_t section_axis, bool section_inverse, const std::array<float, 3>& axis_depth_dir) {
    const int axis = section_position_component(section_axis);
    // A section axis without a position component means no section, so no outline on top.
    if (axis < 0) return false;
    const float d = axis_depth_dir[static_cast<std::size_t>(axis)];
    // The ZX clip keeps y >= position while XY and YZ keep z <= and x <= position, so the
    // ZX plane's cut face looks the other way.
    const bool towards_viewer = section_axis == SECTION_ZX ? d >= 0.0f : d < 0.0f;
    // Inverting the section keeps the other half, so its cut face looks the opposite way.
    return section_inverse ? !towards_viewer : towards_viewer;
}

bool pick_in_range(const ModelStore& store) {
    const std::int32_t file = store.picked_file;
    // The MAX_FILES bound keeps the facet_counts index in range even if file_count exceeds it.
    if (file < 0 || file >= store.file_count || file >= MAX_FILES) return false;
    return store.picked_facet >= 0 && store.picked_facet < store.facet_counts[static_cast<std::size_t>(file)];
}

FramePlan plan_frame(const ViewSettings& settings, const ModelStore& store, const Analyses& analyses,
                     const FrameExtras& extras) {
    return Planner(settings, store, analyses, extras).run();
}

PipelineSet plan_pipelines(const FramePlan& plan) {
    PipelineSet used;
    // A pipeline used by several passes sets the same bit once.
    for (const PlanPass& pass : plan.passes) used.set(static_cast<std::size_t>(pass.pipeline));
    return used;
}

PipelineSet pipelines_for_settings(const ViewSettings& s) {
    PipelineSet used;
    const auto add = [&used](PipelineId id) { used.set(static_cast<std::size_t>(id)); };
    // Worked out from the settings alone, with no store or analyses, so both section outline
    // variants are added because the choice between them depends on the view direction.
    const bool section = s.section_axis != SECTION_NONE;
    // The thickness map colours the models through the draft passes.
    const bool draft = s.draft_axis != DRAFT_NONE || s.thickness_map;
    for (const ModelPass& mp : draft ? model_passes_draft(s, section, s.thickness_map) : model_passes_plain(s, section))
        add(section ? section_variant(mp.pipeline) : mp.pipeline);
    if (section) {
        // Mirrors run(): the cap is never drawn in wireframe.
        if (s.display_mode != DISPLAY_WIREFRAME) add(P::section_cap);
        add(P::stl_shading__front_display__section__clip_surface);
        add(P::stl_shading__back_display__section__clip_surface);
        add(P::section__depth_test_on);
        add(P::section__depth_test_off);
        add(P::section__picsurface);
    }
    if (s.show_coordinate) {
        add(P::coordinate);
        add(P::text_coordinate);
    }
    if (s.show_origin) {
        add(P::origin);
        add(P::text_origin);
    }
    add(P::logo);
    if (s.bounding_mode != BOUNDING_NONE) add(P::bb);
    // The gradation bar is drawn for a draft axis and for the thickness map alike.
    if (draft) {
        add(P::draft_gradationbar);
        add(P::draft_gradationbar_text);
    }
    return used;
}

}  // namespace kelto
