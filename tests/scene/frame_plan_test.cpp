// What a frame records, checked against the settings: the model passes of every display mode,
// the per-file offsets, the pushed colours, the section's signs and the overlays.
#include "scene/frame_plan.h"

#include "platform/recording_ui.h"
#include "scene/section_cap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kelto {
namespace {

// A store with the given facet counts, without reading files: the plan only reads counts,
// palette, current file, pick and section total.
struct Scene {
    // Fills in only the store fields the plan reads: each file's facet count and their sum. For
    // counts {3, 0, 7} this gives file_count 3, total_facets 10 and current_file 2; with no
    // counts, current_file becomes -1.
    explicit Scene(std::vector<std::int32_t> counts) : store(ui) {
        store.file_count = static_cast<std::int32_t>(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            store.facet_counts[i] = counts[i];
            store.total_facets += counts[i];
        }
        store.current_file = store.file_count - 1;
    }
    // ui is declared before store on purpose: members are built in declaration order, so ui
    // already exists when the constructor passes it to store(ui).
    RecordingUi ui;
    ModelStore store;
    Analyses analyses;
    ViewSettings settings;
    // The 800 x 600 view is what the overlay test's full viewport and scissor, and the bar placed
    // at x = 710 (800 minus its 90-pixel width), are checked against.
    FrameExtras extras{.view_width = 800, .view_height = 600};

    // Builds a fresh plan from the current fields on each call, so a test can change settings,
    // store, analyses or extras between calls and plan again.
    FramePlan plan() const { return plan_frame(settings, store, analyses, extras); }
};

// Copies the pipeline's name into a std::string so that it can be compared, concatenated into
// summaries and searched with contains().
std::string name(const PlanPass& pass) { return std::string(pipeline_name(pass.pipeline)); }

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Collects pointers to the passes of one step, keeping plan order; the result is empty when the
// plan has no pass of that step.
std::vector<const PlanPass*> passes_of(const FramePlan& plan, Step step) {
    std::vector<const PlanPass*> out;
    for (const PlanPass& p : plan.passes)
        if (p.step == step) out.push_back(&p);
    return out;
}
// The passes point into the plan: keep it alive.
std::vector<const PlanPass*> passes_of(FramePlan&&, Step) = delete;

// The colour label a pushed colour matches for file colour `c`.
std::string tone_of(const std::array<float, 4>& colour, const ModelStore::Rgba& c) {
    // The labels are tried in a fixed order and the first match wins, so a colour equal to two
    // tones is reported as the earlier one; "?" means none matched.
    if (colour == colour_F(c)) return "F";
    if (colour == colour_W6(c)) return "W6";
    if (colour == colour_W3(c)) return "W3";
    if (colour == COLOUR_WHITE) return "WHITE";
    if (colour == COLOUR_RED) return "RED";
    if (colour == colour_GHOST(c)) return "GHOST";
    return "?";
}

// "pipeline:TONE" for every model pass, from the first file's draw.
std::vector<std::string> model_summary(const FramePlan& plan, const ModelStore& store) {
    // Reads only the first draw of each models pass, which belongs to file 0, and names its tone
    // against palette entry 0; at() throws if a models pass has no draw.
    std::vector<std::string> out;
    for (const PlanPass* p : passes_of(plan, Step::models))
        out.push_back(name(*p) + ":" + tone_of(p->draws.at(0).push->color, store.model_palette[0]));
    return out;
}

// Pins the tone formulas on two palette entries: one whose alpha is 1 out of 255, and one whose F
// value is worked out exactly as {1, 0, 0.2, 1}.
TEST(FramePlanColours, TonesAreTheFileColourDimmedOrFaded) {
    // F is the palette entry on 0..1; W6 and W3 dim its colour to 60 % and 30 % (W6 keeps F's
    // alpha, W3 dims it too); GHOST keeps the colour at alpha 0.1.
    EXPECT_EQ(colour_F({255, 0, 51, 255}), (std::array<float, 4>{1.0f, 0.0f, 0.2f, 1.0f}));
    for (const ModelStore::Rgba c : {ModelStore::Rgba{88, 144, 216, 1}, ModelStore::Rgba{255, 0, 51, 255}}) {
        const std::array<float, 4> f = colour_F(c), w6 = colour_W6(c), w3 = colour_W3(c), ghost = colour_GHOST(c);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(w6[k], 0.6f * f[k], 1e-6f) << k;
            EXPECT_NEAR(w3[k], 0.3f * f[k], 1e-6f) << k;
            // Ghost keeps F's red, green and blue exactly, so EXPECT_EQ is used here rather than a
            // tolerance.
            EXPECT_EQ(ghost[k], f[k]) << k;
        }
        EXPECT_EQ(w6[3], f[3]);
        EXPECT_NEAR(w3[3], 0.3f * f[3], 1e-6f);
        // Ghost alpha is a fixed 0.1 whatever F's alpha is, unlike W3, whose alpha follows F's.
        EXPECT_EQ(ghost[3], 0.1f);
    }
    EXPECT_EQ(COLOUR_RED[3], 0.0f);
    // The section line's green is 30/255, the same value the section outline test expects in its
    // pushed colour.
    EXPECT_FLOAT_EQ(SECTION_LINE_COLOUR[1], 0.11764706f);
}

// Nine one-facet files each get a draw. Draw 8 repeats draw 0 while draw 1 differs and equals
// palette entry 1, so the palette repeats after eight entries or a divisor of eight.
TEST(FramePlanColours, NineFilesWrapThePalette) {
    Scene scene({1, 1, 1, 1, 1, 1, 1, 1, 1});
    const FramePlan plan = scene.plan();
    const PlanPass* pass = passes_of(plan, Step::models).at(0);
    ASSERT_EQ(pass->draws.size(), 9u);
    EXPECT_EQ(pass->draws[8].push->color, pass->draws[0].push->color);
    EXPECT_NE(pass->draws[1].push->color, pass->draws[0].push->color);
    EXPECT_EQ(pass->draws[1].push->color, colour_F(scene.store.model_palette[1]));
}

// One combination of display, backface and section settings, with the expected models passes as
// "pipeline:TONE" strings in frame order.
struct ModelCase {
    std::int32_t display, backface, section;
    std::vector<std::string> passes;
};

TEST(FramePlanModels, PassesOfEachDisplayModeWithoutDraft) {
    const std::vector<ModelCase> cases = {
        {DISPLAY_WIREFRAME, BACKFACE_HIDDEN, SECTION_NONE,
         {"stl_wireframe__front_display__setting_backface_hidden:W6", "stl_wireframe__depth_only:F"}},
        {DISPLAY_WIREFRAME, BACKFACE_RED, SECTION_NONE,
         {"stl_wireframe__front_display__setting_backface_model_or_red:W6", "stl_wireframe__back_display:RED",
          "stl_wireframe__depth_only:F"}},
        {DISPLAY_WIREFRAME, BACKFACE_MODEL, SECTION_YZ,
         {"stl_wireframe__front_display__setting_backface_model_or_red__section:W6",
          "stl_wireframe__back_display__section:F", "stl_wireframe__depth_only__section:F"}},
        {DISPLAY_HLR, BACKFACE_HIDDEN, SECTION_NONE,
         {"stl_HLR__front_wire_display:W6", "stl_HLR__offsetsolid_display__setting_backface_hidden:WHITE"}},
        {DISPLAY_HLR, BACKFACE_MODEL, SECTION_NONE,
         {"stl_HLR__front_wire_display:W6", "stl_HLR__back_wire_display:F",
          "stl_HLR__offsetsolid_display__setting_backface_model_or_red:WHITE"}},
        // Inside a section the back edges are always drawn, in W6 unless they are to be red.
        {DISPLAY_HLR, BACKFACE_HIDDEN, SECTION_XY,
         {"stl_HLR__front_wire_display__section:W6", "stl_HLR__back_wire_display__section:W6",
          "stl_HLR__offsetsolid_display__setting_backface_model_or_red__section:WHITE"}},
        {DISPLAY_HLR, BACKFACE_MODEL, SECTION_XY,
         {"stl_HLR__front_wire_display__section:W6", "stl_HLR__back_wire_display__section:W6",
          "stl_HLR__offsetsolid_display__setting_backface_model_or_red__section:WHITE"}},
        {DISPLAY_HLR, BACKFACE_RED, SECTION_ZX,
         {"stl_HLR__front_wire_display__section:W6", "stl_HLR__back_wire_display__section:RED",
          "stl_HLR__offsetsolid_display__setting_backface_model_or_red__section:WHITE"}},
        {DISPLAY_SHADING, BACKFACE_HIDDEN, SECTION_NONE, {"stl_shading__front_display:F"}},
        {DISPLAY_SHADING, BACKFACE_RED, SECTION_NONE,
         {"stl_shading__front_display:F", "stl_shading__back_display:RED"}},
        {DISPLAY_SHADING, BACKFACE_MODEL, SECTION_XY,
         {"stl_shading__front_display__section:F", "stl_shading__back_display__section:F"}},
        {DISPLAY_SHADING_WIRE, BACKFACE_HIDDEN, SECTION_NONE,
         {"stl_shadingwire__front_wire_display:W3", "stl_shadingwire__front_offsetsolid:F"}},
        {DISPLAY_SHADING_WIRE, BACKFACE_RED, SECTION_NONE,
         {"stl_shadingwire__front_wire_display:W3", "stl_shadingwire__back_wire_display:W3",
          "stl_shadingwire__front_offsetsolid:F", "stl_shadingwire__back_offsetsolid:RED"}},
        {DISPLAY_SHADING_WIRE, BACKFACE_HIDDEN, SECTION_YZ,
         {"stl_shadingwire__front_wire_display__section:W3", "stl_shadingwire__front_offsetsolid__section:F"}},
    };
    // Each case gets a fresh one-file scene, so no setting carries over from the case before; the
    // summary compares the pass list and each pass's tone at the same time.
    for (const ModelCase& c : cases) {
        Scene scene({2});
        scene.settings.display_mode = c.display;
        scene.settings.backface_mode = c.backface;
        scene.settings.section_axis = c.section;
        EXPECT_EQ(model_summary(scene.plan(), scene.store), c.passes)
            << "display " << c.display << " backface " << c.backface << " section " << c.section;
    }
}

// Like ModelCase, with draft_inverse added. The expected strings name the colour slot a pass
// binds, or "-" when it binds none.
struct DraftCase {
    std::int32_t display, backface, section;
    bool inverse;
    std::vector<std::string> passes;  // "pipeline:colour slot"
};

TEST(FramePlanModels, DraftColouringReplacesTheDisplayModesPasses) {
    const std::vector<DraftCase> cases = {
        {DISPLAY_SHADING, BACKFACE_HIDDEN, SECTION_NONE, false,
         {"stl_draft_shadingwire__front_offsetsolid:stl_draft"}},
        {DISPLAY_WIREFRAME, BACKFACE_HIDDEN, SECTION_NONE, false,
         {"stl_shadingwire__front_wire_display:-", "stl_draft_shadingwire__front_offsetsolid:stl_draft"}},
        {DISPLAY_HLR, BACKFACE_MODEL, SECTION_NONE, false,
         {"stl_shadingwire__front_wire_display:-", "stl_shadingwire__back_wire_display:-",
          "stl_draft_shadingwire__front_offsetsolid:stl_draft",
          "stl_draft_shadingwire__back_offsetsolid:stl_draft_inv"}},
        {DISPLAY_SHADING, BACKFACE_RED, SECTION_NONE, true,
         {"stl_draft_shadingwire__front_offsetsolid:stl_draft_inv",
          "stl_draft_shadingwire__back_offsetsolid:stl_draft"}},
        {DISPLAY_SHADING_WIRE, BACKFACE_HIDDEN, SECTION_XY, false,
         {"stl_shadingwire__front_wire_display__section:-",
          "stl_draft_shadingwire__front_offsetsolid__section:stl_draft",
          "stl_draft_shadingwire__back2_offsetsolid__section:stl_draft_inv"}},
        {DISPLAY_SHADING, BACKFACE_MODEL, SECTION_ZX, true,
         {"stl_draft_shadingwire__front_offsetsolid__section:stl_draft_inv",
          "stl_draft_shadingwire__back_offsetsolid__section:stl_draft"}},
    };
    for (const DraftCase& c : cases) {
        // Two files, so each pass has a second draw. The push check reads draw 1 against palette
        // entry 1, which shows that per-file colours still apply under draft colouring.
        Scene scene({4, 5});
        scene.settings.display_mode = c.display;
        scene.settings.backface_mode = c.backface;
        scene.settings.section_axis = c.section;
        scene.settings.draft_axis = DRAFT_Z;
        scene.settings.draft_inverse = c.inverse;
        std::vector<std::string> got;
        const FramePlan plan = scene.plan();
        // Wire passes carry no colour slot, and only stl_draft_ fills read one. With draft_inverse
        // set, the front fill reads stl_draft_inv and the back fill reads stl_draft.
        for (const PlanPass* p : passes_of(plan, Step::models)) {
            got.push_back(name(*p) + ":" +
                          (p->colour_slot ? std::string(vertex_slot_name(*p->colour_slot)) : std::string("-")));
            // Edges take W3; the fills push F, which the draft modules do not read.
            EXPECT_EQ(p->draws.at(1).push->color,
                      contains(name(*p), "wire_display") ? colour_W3(scene.store.model_palette[1])
                                                 : colour_F(scene.store.model_palette[1]));
        }
        EXPECT_EQ(got, c.passes) << "display " << c.display << " backface " << c.backface;
    }
}

// Invariants that hold for every combination of settings, checked a second way.
TEST(FramePlanInvariants, EveryCombination) {
    // An empty scene, one file, and three files with an empty file in the middle. The middle file
    // checks that files without facets get no draw and do not move later offsets.
    const std::vector<std::vector<std::int32_t>> scenes = {{}, {12}, {3, 0, 7}};
    int combinations = 0;
    for (const auto& counts : scenes)
        for (std::int32_t display : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE})
            for (std::int32_t backface : {BACKFACE_HIDDEN, BACKFACE_MODEL, BACKFACE_RED})
                for (std::int32_t draft : {DRAFT_NONE, DRAFT_X})
                    for (std::int32_t section : {SECTION_NONE, SECTION_XY, SECTION_YZ, SECTION_ZX})
                        for (bool inverse : {false, true}) {
                            // Each of the 576 combinations builds its own scene, so pick, section
                            // and draft state cannot leak between them.
                            Scene scene(counts);
                            scene.settings.display_mode = display;
                            scene.settings.backface_mode = backface;
                            scene.settings.draft_axis = draft;
                            scene.settings.section_axis = section;
                            scene.settings.section_inverse = inverse;
                            // A position of 2.5 and a section total of 4 give the section push
                            // constants known values, and a nonzero total lets the section
                            // overlays appear.
                            scene.settings.section_position = 2.5f;
                            scene.analyses.section.total = 4;
                            // Picks facet 0 of the last file: for {3, 0, 7} that is file 2, for
                            // {12} file 0. For the empty scene it is -1, which names no loaded
                            // facet.
                            scene.store.picked_file = scene.store.file_count - 1;
                            scene.store.picked_facet = 0;
                            const FramePlan plan = scene.plan();
                            const std::string where = "files " + std::to_string(counts.size()) + " display " +
                                                      std::to_string(display) + " backface " +
                                                      std::to_string(backface) + " draft " + std::to_string(draft) +
                                                      " section " + std::to_string(section) +
                                                      (inverse ? " inverse" : "");
                            ++combinations;

                            // Groups come in frame order, each opened by a pass that binds the
                            // descriptor set, and one layout per group.
                            for (std::size_t i = 0; i < plan.passes.size(); ++i) {
                                const PlanPass& p = plan.passes[i];
                                // A group opens at the first pass and wherever the step changes.
                                // Since steps may never decrease, each step then forms one
                                // contiguous group.
                                const bool opens = i == 0 || plan.passes[i - 1].step != p.step;
                                if (i > 0) { EXPECT_LE(plan.passes[i - 1].step, p.step) << where; }
                                EXPECT_EQ(p.begins_group, opens) << where << " " << name(p);
                                // Only the pass that opens a group sets the viewport and scissor;
                                // later passes in the group rely on the ones it set.
                                if (opens) { EXPECT_TRUE(p.viewport && p.scissor) << where; }
                                // Passes inside a group share the opener's push layout, and every
                                // layout must also equal the one its pipeline declares.
                                if (!opens) { EXPECT_EQ(p.layout, plan.passes[i - 1].layout) << where << " " << name(p); }
                                EXPECT_EQ(p.layout, pipeline_push_layout(p.pipeline));
                                // Depth bias is set exactly on the offsetsolid pipelines, and a
                                // colour slot exactly on the stl_draft_ ones. Both are checked by
                                // pipeline name, which is a second way to see the rule.
                                EXPECT_EQ(p.depth_bias, contains(name(p), "offsetsolid")) << where << " " << name(p);
                                EXPECT_EQ(p.colour_slot.has_value(), contains(name(p), "stl_draft_")) << where;
                                // A plan may hold a pass with no draws, but any draw it does hold
                                // must draw at least one vertex.
                                for (const PlanDraw& d : p.draws) EXPECT_GT(d.vertex_count, 0u) << where << " " << name(p);
                            }

                            // Per-file passes: one draw per file with facets, at the running sums.
                            std::vector<std::uint64_t> offsets;
                            // Running sum of facet counts; a file with no facets adds nothing and
                            // gets no entry. For {3, 0, 7} the offsets are {0, 3}.
                            std::uint64_t first = 0;
                            for (std::int32_t n : counts) {
                                if (n > 0) offsets.push_back(first);
                                first += static_cast<std::uint64_t>(n);
                            }
                            for (const PlanPass& p : plan.passes) {
                                // Only model and clip-surface passes draw per file. Each of their
                                // draws starts at the file's first facet: 72 bytes per facet in
                                // the vertex buffer and 36 in the colour buffer. File 2 of {3, 0,
                                // 7} gets 216 and 108.
                                if (p.step != Step::models && p.step != Step::clip_surfaces) continue;
                                ASSERT_EQ(p.draws.size(), offsets.size()) << where;
                                for (std::size_t k = 0; k < offsets.size(); ++k) {
                                    EXPECT_EQ(p.draws[k].offset, offsets[k] * 72) << where;
                                    EXPECT_EQ(p.draws[k].colour_offset, offsets[k] * 36) << where;
                                    EXPECT_EQ(p.draws[k].first_vertex, 0u);
                                    EXPECT_GT(p.draws[k].vertex_count, 0u);
                                }
                            }

                            // The section: every model pass clipped with the normal sign, the
                            // clip surfaces with the opposite one.
                            const bool on = section != SECTION_NONE;
                            // The sign the model passes must push: +1 normally and -1 when the
                            // section is inverted. Clip surfaces must push its negation.
                            const float sign = inverse ? -1.0f : 1.0f;
                            for (const PlanPass& p : plan.passes)
                                for (const PlanDraw& d : p.draws) {
                                    // Draws without push constants carry no section values and are
                                    // skipped.
                                    if (!d.push) continue;
                                    // With no section, every draw that has push constants must use
                                    // the plain stl layout.
                                    if (!on) {
                                        EXPECT_EQ(p.layout, PushLayout::stl) << where;
                                        continue;
                                    }
                                    // Overlay draws with other layouts are left out of the sign
                                    // check; only stl_section pushes carry the section's type,
                                    // position and sign.
                                    if (p.layout != PushLayout::stl_section) continue;
                                    EXPECT_EQ(d.push->section_type, static_cast<std::uint32_t>(section));
                                    EXPECT_EQ(d.push->section_position, 2.5f);
                                    EXPECT_EQ(d.push->section_inverse,
                                              p.step == Step::clip_surfaces ? -sign : sign) << where << " " << name(p);
                                }
                            for (const PlanPass* p : passes_of(plan, Step::models))
                                EXPECT_EQ(contains(name(*p), "__section"), on) << where;
                            // The two clip-surface passes exist only when a section is on and at
                            // least one file is loaded; an empty scene has nothing to clip.
                            EXPECT_EQ(passes_of(plan, Step::clip_surfaces).size(), on && !counts.empty() ? 2u : 0u);

                            // The pick surface is drawn last; with no file only overlays remain.
                            if (on && !counts.empty()) {
                                EXPECT_EQ(plan.passes.back().step, Step::section_pick_surface) << where;
                            }
                            // With no file, every pass left is an overlay from the coordinate
                            // triad onwards; bounding boxes and the pick surface disappear as
                            // well.
                            if (counts.empty()) {
                                for (const PlanPass& p : plan.passes)
                                    EXPECT_GE(p.step, Step::coordinate_triad) << where << " " << name(p);
                                EXPECT_TRUE(passes_of(plan, Step::bounding_boxes).empty());
                                EXPECT_TRUE(passes_of(plan, Step::section_pick_surface).empty());
                            }
                            EXPECT_EQ(passes_of(plan, Step::logo).size(), 1u);
                            // The logo is drawn in every combination; the gradation bar is two
                            // passes, drawn only when a draft axis is set.
                            EXPECT_EQ(passes_of(plan, Step::gradation_bar).size(), draft != DRAFT_NONE ? 2u : 0u);

                            // Labels surround the overlay draws only.
                            for (const PlanPass& p : plan.passes)
                                EXPECT_EQ(p.label, p.step >= Step::coordinate_triad && p.step <= Step::gradation_bar)
                                    << where << " " << name(p);
                        }
    // 3 scenes x 4 displays x 3 backface modes x 2 draft settings x 4 sections x 2 inverse
    // settings = 576 plans.
    EXPECT_EQ(combinations, 3 * 4 * 3 * 2 * 4 * 2);
}

TEST(FramePlanSection, OutlineDepthTestFollowsTheCutFace) {
    struct Case {
        std::int32_t axis;
        bool inverse;
        float d;
        bool on_top;
    };
    // d < 0: the axis normal to the plane points at the viewer. The ZX plane reads the other way.
    const std::vector<Case> cases = {
        {SECTION_XY, false, -0.5f, true},  {SECTION_XY, false, 0.0f, false}, {SECTION_XY, true, 0.0f, true},
        {SECTION_XY, true, -0.5f, false},  {SECTION_YZ, false, -0.1f, true}, {SECTION_YZ, true, 0.3f, true},
        {SECTION_ZX, false, 0.0f, true},   {SECTION_ZX, false, -0.1f, false}, {SECTION_ZX, true, -0.1f, true},
        {SECTION_ZX, true, 0.2f, false},
    };
    // From the cases: for XY and YZ the outline is on top when d < 0 differs from inverse; for ZX
    // it is on top when they agree. A d of 0 counts as non-negative.
    for (const Case& c : cases) {
        Scene scene({5});
        scene.settings.section_axis = c.axis;
        scene.settings.section_inverse = c.inverse;
        // A nonzero total is needed for the outline to be drawn; the next test shows that a total
        // of 0 removes it.
        scene.analyses.section.total = 3;
        // Only the component of the plane's normal axis counts; the others say the opposite.
        const int axis = section_position_component(c.axis);
        // Every component is set to -d - 1, then the plane's own component is replaced with d. For
        // d = 0.3 the other two are -1.3.
        scene.extras.axis_depth_dir = {-c.d - 1.0f, -c.d - 1.0f, -c.d - 1.0f};
        scene.extras.axis_depth_dir[static_cast<std::size_t>(axis)] = c.d;
        const FramePlan plan = scene.plan();
        const auto outline = passes_of(plan, Step::section_outline);
        ASSERT_EQ(outline.size(), 1u);
        // "On top" means the depth-test-off pipeline, so the outline shows through the model.
        EXPECT_EQ(outline[0]->pipeline, c.on_top ? PipelineId::section__depth_test_off : PipelineId::section__depth_test_on)
            << "axis " << c.axis << " inverse " << c.inverse << " d " << c.d;
        EXPECT_EQ(outline[0]->slot, VertexSlot::section);
        EXPECT_EQ(outline[0]->draws.at(0).vertex_count, 6u);
        // A red outline of six vertices; its green and blue are 30/255, like SECTION_LINE_COLOUR's
        // green.
        EXPECT_EQ(outline[0]->draws[0].push->color, (std::array<float, 4>{1.0f, 30.0f / 255.0f, 30.0f / 255.0f, 1.0f}));
    }
}

// When the plane meets no model, the models are still clipped by both clip surfaces, but there is
// no outline and no pick surface.
TEST(FramePlanSection, PlaneMissingEveryModelStillClips) {
    Scene scene({5});
    scene.settings.section_axis = SECTION_XY;
    scene.analyses.section.total = 0;
    const FramePlan plan = scene.plan();
    EXPECT_EQ(passes_of(plan, Step::clip_surfaces).size(), 2u);
    EXPECT_TRUE(passes_of(plan, Step::section_outline).empty());
    EXPECT_TRUE(passes_of(plan, Step::section_pick_surface).empty());
}

// The cut face is drawn right after the models (before the ghost of the removed half blends over
// it) in every mode that fills the models, not in wireframe, and only when there is one.
TEST(FramePlanSection, CutFaceFollowsTheModelsWhereTheyAreFilled) {
    // The cap holds 2 x 3 x 6 floats, which is two triangles with six floats per vertex; the cap
    // pass is expected to draw 6 vertices.
    Scene scene({5, 6});
    scene.settings.section_axis = SECTION_XY;
    scene.analyses.section.total = 4;
    scene.analyses.section.cap.assign(2 * 3 * 6, 0.0f);  // two triangles
    // The same scene is reused for each mode, changing only display_mode before each plan.
    for (const std::int32_t mode : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE}) {
        scene.settings.display_mode = mode;
        const FramePlan plan = scene.plan();
        const auto cap = passes_of(plan, Step::section_cap);
        if (mode == DISPLAY_WIREFRAME) {
            EXPECT_TRUE(cap.empty());
            continue;
        }
        ASSERT_EQ(cap.size(), 1u) << mode;
        EXPECT_EQ(cap[0]->pipeline, PipelineId::section_cap);
        EXPECT_EQ(cap[0]->slot, VertexSlot::section_cap);
        EXPECT_EQ(cap[0]->draws.at(0).vertex_count, 6u);
        // Index of the first pass of a step; if there is none, this is the pass count, which would
        // put that step last.
        const auto at = [&](Step step) {
            return std::find_if(plan.passes.begin(), plan.passes.end(), [step](const PlanPass& p) { return p.step == step; }) -
                   plan.passes.begin();
        };
        EXPECT_LT(at(Step::models), at(Step::section_cap));
        EXPECT_LT(at(Step::section_cap), at(Step::clip_surfaces));
    }
    // Emptying the cap vertices removes the cap pass even in shading mode, which does fill the
    // models.
    scene.settings.display_mode = DISPLAY_SHADING;
    scene.analyses.section.cap.clear();
    const FramePlan without = scene.plan();
    EXPECT_TRUE(passes_of(without, Step::section_cap).empty());
}

// Three files give 18 vertices, six per file, which is two triangles per file for its rectangle.
// The inverse section makes its push sign -1.
TEST(FramePlanSection, PickSurfaceHasOneRectanglePerFile) {
    Scene scene({5, 6, 7});
    scene.settings.section_axis = SECTION_YZ;
    scene.settings.section_inverse = true;
    scene.analyses.section.total = 9;
    const FramePlan plan = scene.plan();
    const PlanPass& last = plan.passes.back();
    EXPECT_EQ(last.pipeline, PipelineId::section__picsurface);
    EXPECT_EQ(last.slot, VertexSlot::section__picsurface);
    EXPECT_EQ(last.draws.at(0).vertex_count, 18u);
    EXPECT_EQ(last.draws[0].push->section_inverse, -1.0f);
}

// The misses are a negative file, a negative facet, file 3 of three files and facet 6 of a
// six-facet file; the hits include the last facet of each of two files.
TEST(FramePlanPick, OutlineOnlyForAPickThatNamesALoadedFacet) {
    struct Case {
        std::int32_t file, facet;
        bool drawn;
    };
    // Files of 4, 6 and 5 facets.
    const std::vector<Case> cases = {{-1, -1, false}, {-1, 2, false}, {1, -1, false}, {3, 0, false},
                                     {1, 6, false},   {0, 0, true},   {1, 5, true},   {2, 4, true}};
    for (const Case& c : cases) {
        for (std::int32_t backface : {BACKFACE_HIDDEN, BACKFACE_RED}) {
            Scene scene({4, 6, 5});
            scene.settings.backface_mode = backface;
            scene.store.picked_file = c.file;
            scene.store.picked_facet = c.facet;
            scene.extras.pick_highlight_colour = {1.0f, 1.0f, 1.0f};
            const FramePlan plan = scene.plan();
            const auto outline = passes_of(plan, Step::picked_facet);
            if (!c.drawn) {
                EXPECT_TRUE(outline.empty()) << c.file << "/" << c.facet;
                continue;
            }
            // With backfaces hidden the outline is one pass; with red backfaces a second pass
            // outlines the facet from behind.
            ASSERT_EQ(outline.size(), backface == BACKFACE_HIDDEN ? 1u : 2u);
            // Each file's first facet in the whole buffer: running sums of 4 and 6. File 2, facet
            // 4 is facet 14, which is byte offset 1008.
            const std::int32_t first[] = {0, 4, 10};
            for (const PlanPass* p : outline) {
                ASSERT_EQ(p->draws.size(), 1u);
                EXPECT_EQ(p->draws[0].offset, static_cast<std::uint64_t>(first[c.file] + c.facet) * 72);
                EXPECT_EQ(p->draws[0].vertex_count, 3u);
                // The highlight colour set to {1, 1, 1} above comes out as COLOUR_WHITE in the
                // push.
                EXPECT_EQ(p->draws[0].push->color, COLOUR_WHITE);
            }
            EXPECT_EQ(outline[0]->pipeline, PipelineId::stl_shadingwire__front_wire_display);
        }
    }
}

// Facets spread over chunks of 10 (files of 2, 23, 0 and 4 facets: 0 | 1 | 1 | 1 3): every
// model pass draws each piece from its chunk at its place there, with its first facet's number
// in its file as the first instance, in the file's colour; the picked facet's outline binds the
// chunk that holds it.
TEST(FramePlanChunks, EachPieceIsDrawnFromItsChunkAndTheOutlineFindsItsFacet) {
    // With chunks of 10: file 0 takes chunk 0; file 1 starts chunk 1 and fills chunks 1 and 2,
    // leaving 3 facets in chunk 3; file 2 is empty; file 3 follows in chunk 3 at place 3.
    Scene scene({2, 23, 0, 4});
    scene.extras.facets_per_chunk = 10;
    // A draft axis gives the model passes a colour slot, so colour_offset is checked as well (36
    // bytes per facet against 72).
    scene.settings.draft_axis = DRAFT_Z;  // the passes bind a colour buffer too
    scene.store.picked_file = 1;
    // Facet 15 of file 1 lies in its second piece: chunk 2, place 15 - 10 = 5.
    scene.store.picked_facet = 15;
    struct Draw {
        std::int32_t file;
        std::uint32_t chunk, place, facets, first_instance;
    };
    // Per draw: file, chunk, place in the chunk, facet count, and the number of the piece's first
    // facet within its file. File 1's pieces start at facets 0, 10 and 20.
    const Draw want[] = {{0, 0, 0, 2, 0}, {1, 1, 0, 10, 0}, {1, 2, 0, 10, 10}, {1, 3, 0, 3, 20}, {3, 3, 3, 4, 0}};
    const FramePlan plan = scene.plan();
    const auto models = passes_of(plan, Step::models);
    ASSERT_FALSE(models.empty());
    for (const PlanPass* p : models) {
        ASSERT_EQ(p->draws.size(), std::size(want)) << name(*p);
        for (std::size_t i = 0; i < std::size(want); ++i) {
            const PlanDraw& d = p->draws[i];
            EXPECT_EQ(d.chunk, want[i].chunk) << i;
            EXPECT_EQ(d.offset, want[i].place * 72u) << i;
            if (p->colour_slot) {
                EXPECT_EQ(d.colour_offset, want[i].place * 36u) << i;
            }
            EXPECT_EQ(d.first_vertex, 0u);
            EXPECT_EQ(d.vertex_count, want[i].facets * 3) << i;
            EXPECT_EQ(d.first_instance, want[i].first_instance) << i;
            // Every draw in a pass must have the same tone in its own file's colour that draw 0
            // has in palette entry 0, so one pass uses one tone for all files.
            EXPECT_EQ(tone_of(d.push->color, scene.store.model_palette[static_cast<std::size_t>(want[i].file)]),
                      tone_of(p->draws[0].push->color, scene.store.model_palette[0]))
                << i;
        }
    }
    const auto outline = passes_of(plan, Step::picked_facet);
    ASSERT_EQ(outline.size(), 1u);
    // The outline binds chunk 2 at place 5; its first instance is 0, not the facet's number in its
    // file.
    EXPECT_EQ(outline[0]->draws.at(0).chunk, 2u);
    EXPECT_EQ(outline[0]->draws.at(0).offset, 5u * 72u);
    EXPECT_EQ(outline[0]->draws.at(0).first_instance, 0u);
}

// The only file is file 0, so file 3 is out of range: pick_in_range reports false and the plan
// draws no outline.
TEST(FramePlanPick, LeftoverPickAfterClearDrawsNothing) {
    Scene scene({2});  // one new file after Clear; the pick still names file 3
    scene.store.picked_file = 3;
    scene.store.picked_facet = 1;
    EXPECT_FALSE(pick_in_range(scene.store));
    const FramePlan plan = scene.plan();
    EXPECT_TRUE(passes_of(plan, Step::picked_facet).empty());
}

// Inside a section the two outline passes use the section variants of the front and back wire
// pipelines, and push the normal sign, +1, since the section is not inverted.
TEST(FramePlanPick, OutlineIsClippedWithTheSection) {
    Scene scene({4});
    scene.settings.section_axis = SECTION_ZX;
    scene.settings.backface_mode = BACKFACE_MODEL;
    scene.store.picked_file = 0;
    scene.store.picked_facet = 2;
    const FramePlan plan = scene.plan();
    const auto outline = passes_of(plan, Step::picked_facet);
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0]->pipeline, PipelineId::stl_shadingwire__front_wire_display__section);
    EXPECT_EQ(outline[1]->pipeline, PipelineId::stl_shadingwire__back_wire_display__section);
    EXPECT_EQ(outline[1]->draws[0].push->section_inverse, 1.0f);
}

TEST(FramePlanOverlays, BoundingBoxFirstVertices) {
    struct Case {
        std::int32_t mode, current;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> draws;  // first vertex, count
    };
    // The box vertices start with the all-files box at 0, then the selected file's box at 24, then
    // 24 per file from 48. The selected box is at 24 whichever file is current.
    const std::vector<Case> cases = {{BOUNDING_ALL, 2, {{0, 24}}},
                                     {BOUNDING_SEL, 2, {{24, 24}}},
                                     {BOUNDING_SEL, -1, {}},
                                     {BOUNDING_EACH, 2, {{48, 72}}}};
    // With BOUNDING_SEL and no current file the pass is still made, but with no draws.
    for (const Case& c : cases) {
        Scene scene({1, 2, 3});
        scene.settings.bounding_mode = c.mode;
        scene.store.current_file = c.current;
        const FramePlan plan = scene.plan();
        const auto bb = passes_of(plan, Step::bounding_boxes);
        ASSERT_EQ(bb.size(), 1u) << c.mode;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
        for (const PlanDraw& d : bb[0]->draws) got.emplace_back(d.first_vertex, d.vertex_count);
        EXPECT_EQ(got, c.draws) << c.mode;
    }
    // Only BOUNDING_NONE drops the bounding-box pass altogether.
    Scene none({1});
    none.settings.bounding_mode = BOUNDING_NONE;
    const FramePlan plan = none.plan();
    EXPECT_TRUE(passes_of(plan, Step::bounding_boxes).empty());
}

// Overlays only, with no file loaded. Glyph counts of 13 and 45 become 78 and 270 vertices, six
// per glyph.
TEST(FramePlanOverlays, TriadAndGradationBarViewports) {
    Scene scene({});
    scene.settings.show_origin = true;
    scene.settings.draft_axis = DRAFT_Y;
    scene.extras.logo_glyph_count = 13;
    scene.extras.gradationbar_glyph_count = 45;
    const FramePlan plan = scene.plan();
    std::vector<std::string> names;
    for (const PlanPass& p : plan.passes) names.push_back(name(p));
    EXPECT_EQ(names, (std::vector<std::string>{"coordinate", "text_coordinate", "origin", "text_origin", "logo",
                                               "draft_gradationbar", "draft_gradationbar_text"}));
    // The triad has a 120-pixel square at the corner; the bar is a 90 x 350 viewport against the
    // right edge (800 - 90 = 710).
    const PlanViewport full{0, 0, 800, 600};
    const PlanViewport triad{0, 0, 120, 120};
    const PlanViewport bar{710, 0, 90, 350};
    EXPECT_EQ(plan.passes[0].viewport, triad);
    EXPECT_EQ(plan.passes[0].scissor, (PlanScissor{0, 0, 120, 120}));
    EXPECT_EQ(plan.passes[1].viewport, full);
    EXPECT_EQ(plan.passes[1].scissor, (PlanScissor{0, 0, 800, 600}));
    EXPECT_EQ(plan.passes[4].draws.at(0).vertex_count, 78u);
    EXPECT_EQ(plan.passes[5].viewport, bar);
    // The bar's viewport is narrow, but its scissor is still the whole view.
    EXPECT_EQ(plan.passes[5].scissor, (PlanScissor{0, 0, 800, 600}));
    EXPECT_EQ(plan.passes[5].draws.at(0).vertex_count, 96u);
    EXPECT_EQ(plan.passes[6].viewport, bar);
    EXPECT_EQ(plan.passes[6].draws.at(0).vertex_count, 270u);
}

// What a view makes before its first frame: every pipeline a frame of those settings binds,
// whether files are loaded, the cut face is drawn, or the outline lies in front of the model or
// behind it; and nothing only a pick render or another setting needs.
TEST(FramePlanPipelines, TheSettingsCoverEveryPassTheirFramesBind) {
    // For each settings combination, the pipelines made up front must equal the union of those
    // bound by frames with and without files, and with the outline in front and behind.
    for (std::int32_t display : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE})
        for (std::int32_t backface : {BACKFACE_HIDDEN, BACKFACE_MODEL, BACKFACE_RED})
            for (std::int32_t draft : {DRAFT_NONE, DRAFT_Y})
                for (std::int32_t section : {SECTION_NONE, SECTION_XY, SECTION_ZX})
                    for (bool overlays : {false, true}) {
                        ViewSettings settings;
                        settings.display_mode = display;
                        settings.backface_mode = backface;
                        settings.draft_axis = draft;
                        settings.section_axis = section;
                        settings.show_coordinate = overlays;
                        settings.show_origin = overlays;
                        settings.bounding_mode = overlays ? BOUNDING_EACH : BOUNDING_NONE;
                        const PipelineSet first = pipelines_for_settings(settings);
                        const std::string where = "display " + std::to_string(display) + " backface " +
                                                  std::to_string(backface) + " draft " + std::to_string(draft) +
                                                  " section " + std::to_string(section) + (overlays ? " overlays" : "");
                        PipelineSet bound;
                        for (const auto& counts : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{5, 7}})
                            for (float depth : {-1.0f, 1.0f}) {
                                Scene scene(counts);
                                scene.settings = settings;
                                scene.analyses.section.total = 3;
                                // Three cap vertices, one triangle, so the cap pass appears in the
                                // frames whose display mode fills the models.
                                scene.analyses.section.cap.assign(3 * CAP_FLOATS_PER_VERTEX, 0.0f);
                                scene.extras.axis_depth_dir = {depth, depth, depth};
                                bound |= plan_pipelines(scene.plan());
                            }
                        // Equality checks both directions: every bound pipeline was made, and none
                        // was made that these frames never bind.
                        EXPECT_EQ(first, bound) << where;
                        // Pipelines that render to the select target are for pick renders only, so
                        // settings alone must never make them.
                        for (std::size_t i = 0; i < PIPELINE_COUNT; ++i)
                            if (pipeline_info(static_cast<PipelineId>(i)).target == RenderTarget::select) {
                                EXPECT_FALSE(first[i]) << where << " " << pipeline_name(static_cast<PipelineId>(i));
                            }
                    }
}

// The health check's problems: the tinted facets at their depth, then the lines once for every
// one-pixel shift of the viewport (a line three pixels wide), before the picked facet's outline
// (which stays visible over a tint) and the section outline; nothing at all while its buffers are
// empty (the check off).
TEST(FramePlanHealth, TintedFacetsThenWidenedLinesOverAnyDisplayMode) {
    for (const std::int32_t mode : {DISPLAY_WIREFRAME, DISPLAY_HLR, DISPLAY_SHADING, DISPLAY_SHADING_WIRE}) {
        SCOPED_TRACE(mode);
        Scene scene({12, 20});
        scene.settings.display_mode = mode;
        scene.store.picked_file = 1;
        scene.store.picked_facet = 3;
        scene.settings.section_axis = SECTION_XY;
        scene.analyses.section.total = 4;
        // With both health vertex counts at zero, which is the check switched off, no health pass
        // is planned.
        const FramePlan off = scene.plan();
        EXPECT_TRUE(passes_of(off, Step::health_problems).empty());

        scene.extras.health_facet_vertex_count = 9;
        scene.extras.health_line_vertex_count = 6;
        const FramePlan plan = scene.plan();
        const auto health = passes_of(plan, Step::health_problems);
        // One pass for the tinted facets and nine for the lines.
        ASSERT_EQ(health.size(), 10u);
        // The tinted facets are drawn with the section_cap pipeline, and the lines with the origin
        // pipeline, each from its own health slot.
        EXPECT_EQ(name(*health[0]), "section_cap");
        EXPECT_EQ(health[0]->slot, VertexSlot::health_facets);
        EXPECT_TRUE(health[0]->begins_group);
        EXPECT_EQ(health[0]->draws.at(0).vertex_count, 9u);
        std::set<std::pair<float, float>> shifts;
        for (std::size_t i = 1; i < health.size(); ++i) {
            EXPECT_EQ(name(*health[i]), "origin");
            EXPECT_EQ(health[i]->slot, VertexSlot::health_lines);
            EXPECT_FALSE(health[i]->begins_group);
            EXPECT_EQ(health[i]->draws.at(0).vertex_count, 6u);
            ASSERT_TRUE(health[i]->viewport);
            EXPECT_EQ(health[i]->viewport->width, 800.0f);
            EXPECT_EQ(health[i]->viewport->height, 600.0f);
            // Each line pass keeps the full 800 x 600 size but moves its origin by one pixel; the
            // nine distinct shifts run from (-1, -1) to (1, 1).
            shifts.insert({health[i]->viewport->x, health[i]->viewport->y});
        }
        EXPECT_EQ(shifts.size(), 9u);
        EXPECT_EQ(*shifts.begin(), std::make_pair(-1.0f, -1.0f));
        EXPECT_EQ(*shifts.rbegin(), std::make_pair(1.0f, 1.0f));
        // Everything else is the plan without the check, in the same order.
        std::vector<Step> without;
        for (const PlanPass& p : plan.passes)
            if (p.step != Step::health_problems) without.push_back(p.step);
        std::vector<Step> before;
        for (const PlanPass& p : off.passes) before.push_back(p.step);
        // Removing the health passes leaves exactly the step order of the plan without the check.
        EXPECT_EQ(without, before);
        const auto first_of = [&](Step step) {
            return std::find_if(plan.passes.begin(), plan.passes.end(), [&](const PlanPass& p) { return p.step == step; }) -
                   plan.passes.begin();
        };
        EXPECT_LT(first_of(Step::clip_surfaces), first_of(Step::health_problems));
        // The picked facet's outline comes right after the ten health passes, so it is drawn over
        // the tint.
        EXPECT_EQ(first_of(Step::health_problems) + 10, first_of(Step::picked_facet));
    }
    // Lines alone begin their own group.
    Scene lines({3});
    // With no facet vertices the nine line passes remain, and the first of them opens the group.
    lines.extras.health_line_vertex_count = 2;
    const FramePlan plan = lines.plan();
    const auto health = passes_of(plan, Step::health_problems);
    ASSERT_EQ(health.size(), 9u);
    EXPECT_TRUE(health[0]->begins_group);
}

TEST(FramePlanNames, SectionVariantsAndLayouts) {
    // A pipeline with a section entry maps to it; the logo, which has none, maps to itself.
    EXPECT_EQ(section_variant(PipelineId::stl_HLR__back_wire_display), PipelineId::stl_HLR__back_wire_display__section);
    EXPECT_EQ(section_variant(PipelineId::logo), PipelineId::logo);
    for (std::size_t i = 0; i < PIPELINE_COUNT; ++i) {
        const auto p = static_cast<PipelineId>(i);
        const std::string n(pipeline_name(p));
        // Every entry named with "__section" and the three section entries use the section layout.
        const bool section_layout = contains(n, "__section") || n.starts_with("section__");
        EXPECT_EQ(pipeline_push_layout(p) == PushLayout::stl_section, section_layout) << n;
    }
}


TEST(FramePlanMould, ThicknessColoursTakeBothSidesOfTheDraftPassesOnceTheyAreMade) {
    // The thickness map colours the models through the draft passes, from its own slot on both
    // sides, and brings the bar; without its colours made the models keep the plain passes.
    for (const bool made : {false, true}) {
        // Backfaces are shown, so both the front and the back fill appear when the thickness
        // colours exist.
        Scene s({4, 2});
        s.settings.thickness_map = true;
        s.settings.backface_mode = BACKFACE_MODEL;
        // thickness_colours false stands for colours not yet computed: the plain passes remain,
        // with no colour slot and no gradation bar.
        s.extras.thickness_colours = made;
        const FramePlan plan = s.plan();
        std::vector<std::string> slots;
        for (const PlanPass* p : passes_of(plan, Step::models))
            if (p->colour_slot) slots.push_back(std::string(vertex_slot_name(*p->colour_slot)));
        if (made)
            EXPECT_EQ(slots, (std::vector<std::string>{"stl_thickness", "stl_thickness"}));
        else
            EXPECT_TRUE(slots.empty());
        EXPECT_EQ(passes_of(plan, Step::gradation_bar).size(), made ? 2u : 0u);
    }
    // With a draft direction as well, the thickness colours win.
    Scene s({3});
    s.settings.draft_axis = DRAFT_Z;
    s.settings.thickness_map = true;
    s.extras.thickness_colours = true;
    const FramePlan plan = s.plan();
    for (const PlanPass* p : passes_of(plan, Step::models))
        if (p->colour_slot) {
            EXPECT_EQ(*p->colour_slot, VertexSlot::stl_thickness);
        }
}

// The fill is drawn first with the section_cap pipeline, then the lines with the bb pipeline. Both
// read one slot, and the lines start where the fill's 12 vertices end.
TEST(FramePlanMould, ProjectedOutlineIsItsFillThenItsLinesFromOneSlot) {
    Scene s({6});
    s.settings.projected_outline = true;
    s.extras.projected_fill_vertices = 12;
    s.extras.projected_line_vertices = 8;
    const FramePlan plan = s.plan();
    const auto passes = passes_of(plan, Step::projected_outline);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0]->pipeline, PipelineId::section_cap);
    EXPECT_EQ(passes[1]->pipeline, PipelineId::bb);
    for (const PlanPass* p : passes) EXPECT_EQ(p->slot, VertexSlot::projected_outline);
    EXPECT_EQ(passes[0]->draws.at(0).first_vertex, 0u);
    EXPECT_EQ(passes[0]->draws.at(0).vertex_count, 12u);
    EXPECT_EQ(passes[1]->draws.at(0).first_vertex, 12u);
    EXPECT_EQ(passes[1]->draws.at(0).vertex_count, 8u);

    // Nothing made (the outline off, or no shadow at all): no pass, so no empty slot is bound.
    s.extras.projected_fill_vertices = s.extras.projected_line_vertices = 0;
    const FramePlan none = s.plan();
    EXPECT_TRUE(passes_of(none, Step::projected_outline).empty());
}

}  // namespace
}  // namespace kelto
