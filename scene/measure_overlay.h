// Measure overlay: the dimension lines of the measurements and their texts, as the float
// arrays of the view's two measure vertex slots — world-space lines (6 floats a vertex: x, y,
// z; r, g, b, drawn with the origin axes' pipeline, over the models) and screen-space glyph
// quads of font A (7 floats a vertex, the axis labels' format and pipeline). Pure.
//
// What is drawn: a distance as the line between its points and its X, Y and Z legs in the
// axis colours, its length at the middle; an angle as the line between its points and a stub
// along each facet's normal, the angle at the middle; a diameter as its circle and the
// diameter through the first rim point, "D <diameter>" at the centre; each point being picked
// as a small cross. Sizes on the screen (crosses, stubs, the text's offset) are in pixels, so
// both arrays are made again whenever the camera changes.
#pragma once

#include "interact/camera.h"
#include "scene/measure.h"
#include "scene/overlay_geometry.h"
#include "render/font_atlas.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace kelto {

inline constexpr glm::vec3 MEASURE_LINE_COLOUR{1.0f, 0.55f, 0.0f};
inline constexpr glm::vec3 MEASURE_TEXT_COLOUR{0.0f, 0.0f, 0.0f};  // black reads on the models and the background
inline constexpr int MEASURE_CIRCLE_SEGMENTS = 72;
inline constexpr double MEASURE_CROSS_PIXELS = 5.0;   // half the arm of a pending point's cross
inline constexpr double MEASURE_STUB_PIXELS = 30.0;   // an angle's normal stubs
inline constexpr float MEASURE_TEXT_OFFSET = 6.0f;    // the text's pen right of and below its anchor

// The lines; `world_per_pixel` is the camera's scale (Camera::view_scale).
std::vector<float> measure_line_vertices(const Measurements& m, double world_per_pixel);

// Where a measurement's text is anchored: the middle of a distance's or an angle's points, a
// circle's centre.
glm::dvec3 measurement_anchor(const Measurement& m);

// The texts' glyph quads for the camera `mvp` and a view of width x height pixels; a text
// whose anchor lies outside the view's depth range is left out.
std::vector<float> measure_label_vertices(const Measurements& m, const glm::mat4& mvp, const GlyphTable& font_a,
                                          std::int32_t view_width, std::int32_t view_height);

// The scene camera's model-view-projection, as the uniform block gets it.
glm::mat4 scene_mvp(const Camera& camera);

// Both arrays for the camera now and a view of width x height pixels.
struct MeasureOverlay {
    std::vector<float> lines;   // LINE_FLOATS_PER_VERTEX floats a vertex
    std::vector<float> labels;  // LABEL_FLOATS_PER_VERTEX floats a vertex
};
MeasureOverlay measure_overlay(const Measurements& m, const Camera& camera, const GlyphTable& font_a,
                               std::int32_t view_width, std::int32_t view_height);

}  // namespace kelto
