// The measure overlay: the dimension lines (their vertices lie where the measurement says),
// the texts' glyph quads (one a character, at the anchor's pixel), and the frame's measure passes,
// planned only while something is measured.
#include "interact/camera.h"
#include "interact/measure_pick.h"
#include "model/view_settings.h"
#include "platform/recording_ui.h"
#include "scene/frame_plan.h"
#include "scene/measure_overlay.h"
#include "scene/overlay_geometry.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace kelto {
namespace {

// One vertex of a line array: position and colour.
struct LineVertex {
    glm::dvec3 p;
    glm::vec3 colour;
};
std::vector<LineVertex> vertices(const std::vector<float>& floats) {
    std::vector<LineVertex> out;
    for (std::size_t i = 0; i + 6 <= floats.size(); i += 6)
        out.push_back({{floats[i], floats[i + 1], floats[i + 2]}, {floats[i + 3], floats[i + 4], floats[i + 5]}});
    return out;
}

Measurements distance(glm::dvec3 a, glm::dvec3 b) {
    Measurements m;
    add_measure_point(m, MEASURE_DISTANCE, {a, {}});
    add_measure_point(m, MEASURE_DISTANCE, {b, {}});
    return m;
}

TEST(MeasureOverlay, ADistanceIsItsLineAndItsLegsAlongTheAxes) {
    const std::vector<LineVertex> v = vertices(measure_line_vertices(distance({1, 2, 3}, {11, 22, 33}), 0.1));
    ASSERT_EQ(v.size(), 8u);  // the line, then the X, Y and Z legs
    EXPECT_EQ(v[0].p, glm::dvec3(1, 2, 3));
    EXPECT_EQ(v[1].p, glm::dvec3(11, 22, 33));
    EXPECT_EQ(v[0].colour, MEASURE_LINE_COLOUR);
    const glm::vec3 axis_colours[] = {axis_color_x, axis_color_y, axis_color_z};
    for (int leg = 0; leg < 3; ++leg) {
        const LineVertex& from = v[2 + 2 * leg];
        const LineVertex& to = v[3 + 2 * leg];
        EXPECT_EQ(from.colour, axis_colours[leg]);
        const glm::dvec3 d = to.p - from.p;
        for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(d[axis] != 0.0, axis == leg) << "leg " << leg;
    }
    EXPECT_EQ(v[7].p, glm::dvec3(11, 22, 33));  // the legs end at the second point
    // Legs of no length are left out: a distance along Y is the line and one leg.
    EXPECT_EQ(vertices(measure_line_vertices(distance({0, 0, 0}, {0, 5, 0}), 0.1)).size(), 4u);
}

TEST(MeasureOverlay, ACircleLiesOnItsRadiusAndPendingPointsAreCrossesOfAFewPixels) {
    Measurements m;
    for (const glm::dvec3 p : {glm::dvec3(3, 0, 2), glm::dvec3(0, 3, 2), glm::dvec3(-3, 0, 2)})
        add_measure_point(m, MEASURE_DIAMETER, {p, {}});
    const std::vector<LineVertex> circle = vertices(measure_line_vertices(m, 0.1));
    ASSERT_EQ(circle.size(), static_cast<std::size_t>(2 * MEASURE_CIRCLE_SEGMENTS + 2));
    for (const LineVertex& v : circle) {
        EXPECT_NEAR(v.p.z, 2.0, 1e-6);
        if (&v < &circle[2 * MEASURE_CIRCLE_SEGMENTS]) {
            EXPECT_NEAR(glm::length(glm::dvec2(v.p)), 3.0, 1e-5);
        }
    }
    // The diameter runs through the centre from the first point.
    EXPECT_NEAR(glm::distance(circle[2 * MEASURE_CIRCLE_SEGMENTS + 1].p, glm::dvec3(3, 0, 2)), 0.0, 1e-5);

    Measurements pending;
    add_measure_point(pending, MEASURE_DISTANCE, {{4, 4, 4}, {}});
    const std::vector<LineVertex> cross = vertices(measure_line_vertices(pending, 0.5));
    ASSERT_EQ(cross.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 2)
        EXPECT_NEAR(glm::distance(cross[i].p, cross[i + 1].p), 2.0 * MEASURE_CROSS_PIXELS * 0.5, 1e-6);
}

TEST(MeasureOverlay, TextsAreOneQuadACharacterAtTheAnchorsPixel) {
    GlyphTable font{};
    for (int k = 0; k < GLYPH_COUNT; ++k) {
        font[k].quad_left = 0;
        font[k].quad_top = -10;
        font[k].quad_right = 8;
        font[k].quad_bottom = 2;
        font[k].advance_px = 9;
        font[k].tex_left = static_cast<float>(k);  // names the glyph
    }
    const int width = 200, height = 300;
    const glm::mat4 mvp = ortho_flipped(-10.0f, 10.0f, -15.0f, 15.0f, 1.0f, 100.0f) *
                          glm::lookAt(glm::vec3(5.0f, 10.0f, 50.0f), glm::vec3(5.0f, 10.0f, 0.0f), glm::vec3(0, 1, 0));
    Measurements m = distance({0, 0, 0}, {6, 8, 0});  // "10.000" at (3, 4, 0)
    add_measure_point(m, MEASURE_ANGLE, {{0, 0, 0}, {0, 0, 1}});
    add_measure_point(m, MEASURE_ANGLE, {{2, 0, 0}, {0, 1, 0}});  // "90.00°" at (1, 0, 0)
    const std::vector<float> quads = measure_label_vertices(m, mvp, font, width, height);
    constexpr std::size_t QUAD = GLYPH_QUAD_VERTICES * LABEL_FLOATS_PER_VERTEX;
    ASSERT_EQ(quads.size(), (6 + 6) * QUAD);  // the degree sign is one glyph
    // The first glyph's top-left corner: the anchor's pixel plus the offset, in -1..1.
    const glm::dvec2 at = screen_position(mvp, {3, 4, 0}, width, height);
    EXPECT_NEAR(quads[0], 2.0 * (at.x + MEASURE_TEXT_OFFSET) / width - 1.0, 1e-5);
    EXPECT_NEAR(quads[1], 2.0 * (at.y + MEASURE_TEXT_OFFSET - 10.0) / height - 1.0, 1e-5);
    EXPECT_EQ(quads[2], static_cast<float>('1' - FIRST_GLYPH_CODE));
    EXPECT_EQ(quads[11 * QUAD + 2], static_cast<float>(DEGREE_GLYPH));
    EXPECT_EQ(quads[4], MEASURE_TEXT_COLOUR.r);
    EXPECT_TRUE(measure_label_vertices(Measurements{}, mvp, font, width, height).empty());
}

TEST(MeasureOverlay, TheFramePlansMeasurePassesOnlyWhileSomethingIsMeasured) {
    RecordingUi ui;
    ModelStore store(ui);
    const Analyses analyses;
    ViewSettings settings;
    FrameExtras extras{.view_width = 640, .view_height = 480};
    const FramePlan without = plan_frame(settings, store, analyses, extras);
    for (const PlanPass& pass : without.passes) EXPECT_NE(pass.step, Step::measurements);

    extras.measure_line_vertex_count = 8;
    extras.measure_label_vertex_count = 36;
    const FramePlan with = plan_frame(settings, store, analyses, extras);
    ASSERT_EQ(with.passes.size(), without.passes.size() + 2);
    std::vector<const PlanPass*> measure;
    for (const PlanPass& pass : with.passes)
        if (pass.step == Step::measurements) measure.push_back(&pass);
    ASSERT_EQ(measure.size(), 2u);
    EXPECT_EQ(measure[0]->pipeline, PipelineId::origin);  // lines over the models
    EXPECT_EQ(measure[0]->slot, VertexSlot::measure);
    EXPECT_TRUE(measure[0]->begins_group);
    ASSERT_EQ(measure[0]->draws.size(), 1u);
    EXPECT_EQ(measure[0]->draws[0].vertex_count, 8u);
    EXPECT_EQ(measure[1]->pipeline, PipelineId::text_origin);
    EXPECT_EQ(measure[1]->slot, VertexSlot::text_measure);
    EXPECT_EQ(measure[1]->draws[0].vertex_count, 36u);
    // Only the lines (the texts all left the view): the text pass binds nothing.
    extras.measure_label_vertex_count = 0;
    const FramePlan lines_only = plan_frame(settings, store, analyses, extras);
    for (const PlanPass& pass : lines_only.passes)
        if (pass.step == Step::measurements && pass.slot == VertexSlot::text_measure) {
            EXPECT_TRUE(pass.draws.empty());
        }
}

}  // namespace
}  // namespace kelto
