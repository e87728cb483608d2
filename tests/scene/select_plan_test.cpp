// The identification renders of a pick: which pipelines, which colours, which offsets.
#include "scene/select_plan.h"

#include "platform/recording_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelto {
namespace {

struct Scene {
    // ui is declared before store, so it is constructed first and is ready when store(ui) runs.
    explicit Scene(std::vector<std::int32_t> counts) : store(ui) {
        store.file_count = static_cast<std::int32_t>(counts.size());
        // Only the file count and per-file facet counts are set, which is all plan_select reads
        // here.
        for (std::size_t i = 0; i < counts.size(); ++i) store.facet_counts[i] = counts[i];
    }
    RecordingUi ui;
    ModelStore store;
    ViewSettings settings;
};

TEST(SelectPlan, FileIndexInRedAndGreen) {
    // The red channel holds index / 256 and green holds index % 256, each divided by 255; blue and
    // alpha are 0. For example, 300 = 1·256 + 44, and 511 = 1·256 + 255, which gives a green of
    // 1.0.
    EXPECT_EQ(file_id_colour(0), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(file_id_colour(300), (std::array<float, 4>{1.0f / 255.0f, 44.0f / 255.0f, 0.0f, 0.0f}));
    EXPECT_EQ(file_id_colour(511), (std::array<float, 4>{1.0f / 255.0f, 1.0f, 0.0f, 0.0f}));
}

TEST(SelectPlan, NoFileLoadedOnlyClears) {
    Scene scene({});
    for (SelectRender r : {SelectRender::file, SelectRender::facet_A, SelectRender::facet_B}) {
        // With no files there is nothing to draw, but the plan still targets the select buffer.
        const FramePlan plan = plan_select(r, scene.settings, scene.store, 80, 60);
        EXPECT_EQ(plan.target, RenderTarget::select);
        EXPECT_TRUE(plan.passes.empty());
    }
}

TEST(SelectPlan, EveryRenderBackFaceAndSectionSetting) {
    struct Expect {
        SelectRender render;
        const char* front;
        const char* back;
    };
    const std::vector<Expect> renders = {
        {SelectRender::file, "pick_file__front_display", "pick_file__back_display"},
        {SelectRender::facet_A, "pick_facet_A__front_display", "pick_facet_A__back_display"},
        {SelectRender::facet_B, "pick_facet_B__front_display", "pick_facet_B__back_display"},
    };
    const std::vector<std::int32_t> counts = {3, 0, 5, 2};  // file 1 has no facets
    for (const Expect& e : renders)
        for (std::int32_t backface : {BACKFACE_HIDDEN, BACKFACE_MODEL, BACKFACE_RED})
            for (std::int32_t section : {SECTION_NONE, SECTION_ZX})
                for (bool inverse : {false, true}) {
                    Scene scene(counts);
                    scene.settings.backface_mode = backface;
                    scene.settings.section_axis = section;
                    scene.settings.section_inverse = inverse;
                    scene.settings.section_position = -1.5f;
                    const FramePlan plan = plan_select(e.render, scene.settings, scene.store, 80, 60);
                    const std::string suffix = section != SECTION_NONE ? "__section" : "";
                    const std::string where = std::string(e.front) + " backface " + std::to_string(backface) +
                                              " section " + std::to_string(section);
                    // Hidden back faces need only the front pass. Other modes add a back pass that
                    // continues the same group.
                    ASSERT_EQ(plan.passes.size(), backface == BACKFACE_HIDDEN ? 1u : 2u) << where;
                    // A section adds "__section" to the pipeline name.
                    EXPECT_EQ(pipeline_name(plan.passes[0].pipeline), e.front + suffix);
                    if (plan.passes.size() == 2) {
                        EXPECT_EQ(pipeline_name(plan.passes[1].pipeline), e.back + suffix);
                        EXPECT_FALSE(plan.passes[1].begins_group);
                    }
                    // Only the first pass opens the group and sets the 80 x 60 viewport and
                    // scissor.
                    EXPECT_TRUE(plan.passes[0].begins_group && plan.passes[0].viewport && plan.passes[0].scissor);
                    EXPECT_EQ(plan.passes[0].viewport, (PlanViewport{0, 0, 80, 60}));
                    for (const PlanPass& pass : plan.passes) {
                        EXPECT_EQ(pass.layout, section != SECTION_NONE ? PushLayout::stl_section : PushLayout::stl);
                        // No colour buffer: the facet renders compute their colours from the
                        // vertex number, which starts at each file's first facet.
                        EXPECT_FALSE(pass.colour_slot) << where;
                        // Files 0, 2 and 3 at the running sums; file 1 draws nothing.
                        ASSERT_EQ(pass.draws.size(), 3u);
                        // The first facets are running sums of the counts, 0, 0+3+0 = 3 and 3+5 =
                        // 8. A file with no facets gets no draw.
                        const std::uint64_t first[] = {0, 3, 8};
                        const std::int32_t file[] = {0, 2, 3};
                        for (std::size_t k = 0; k < 3; ++k) {
                            const PlanDraw& d = pass.draws[k];
                            // Each facet takes 72 bytes, so file 2 starts at 3 * 72 = 216.
                            EXPECT_EQ(d.offset, first[k] * 72);
                            // Three vertices per facet.
                            EXPECT_EQ(d.vertex_count, static_cast<std::uint32_t>(counts[static_cast<std::size_t>(file[k])] * 3));
                            // The facet renders push only the section plane, and only with one.
                            const bool pushes = e.render == SelectRender::file || section != SECTION_NONE;
                            ASSERT_EQ(d.push.has_value(), pushes) << where;
                            if (!pushes) continue;
                            if (e.render == SelectRender::file) {
                                EXPECT_EQ(d.push->color, file_id_colour(file[k]));
                            }
                            if (section != SECTION_NONE) {
                                // SECTION_ZX is pushed as section_type 3.
                                EXPECT_EQ(d.push->section_type, 3u);
                                EXPECT_EQ(d.push->section_position, -1.5f);
                                // The inverse flag becomes a sign: -1 when inverted and 1
                                // otherwise.
                                EXPECT_EQ(d.push->section_inverse, inverse ? -1.0f : 1.0f);
                            }
                        }
                    }
                }
}

// Over chunks of 10 the renders draw each piece of a file from its chunk, the file render in the
// file's colour and the facet renders with the piece's first facet number as the first instance,
// so the computed facet numbers run on across a file's chunks.
TEST(SelectPlan, PiecesOfAFileCutOverChunksContinueItsFacetNumbers) {
    // With files of 2, 23, 0 and 4 facets and chunks of 10, the expected draws are as follows.
    // File 0 takes places 0 and 1 of chunk 0. File 1 starts at chunk 1 and runs 10, 10 and 3
    // facets over chunks 1 to 3, with first instances 0, 10 and 20. File 2 draws nothing. File 3
    // follows at place 3 of chunk 3.
    Scene scene({2, 23, 0, 4});
    for (SelectRender render : {SelectRender::file, SelectRender::facet_A, SelectRender::facet_B}) {
        // The trailing 10 is the chunk size in facets.
        const FramePlan plan = plan_select(render, scene.settings, scene.store, 100, 100, 10);
        ASSERT_EQ(plan.passes.size(), 1u);
        struct Draw {
            std::int32_t file;
            std::uint32_t chunk, place, first_instance;
        };
        const Draw want[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 10}, {1, 3, 0, 20}, {3, 3, 3, 0}};
        const std::vector<PlanDraw>& draws = plan.passes[0].draws;
        // There is one draw per piece: one for file 0, three for file 1 and one for file 3.
        ASSERT_EQ(draws.size(), std::size(want));
        for (std::size_t i = 0; i < std::size(want); ++i) {
            EXPECT_EQ(draws[i].chunk, want[i].chunk) << i;
            EXPECT_EQ(draws[i].offset, want[i].place * 72u) << i;
            EXPECT_EQ(draws[i].first_instance, want[i].first_instance) << i;
            if (render == SelectRender::file) {
                EXPECT_EQ(draws[i].push->color, file_id_colour(want[i].file)) << i;
            }
        }
    }
}

}  // namespace
}  // namespace kelto
