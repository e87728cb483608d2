/*
 * Turns the measurements into two float arrays for drawing. The first holds line-segment vertices
 * of six floats (position, colour) for each finished measurement and each pending pick. The second
 * holds glyph quads for each finished measurement's label at its projected anchor. Sizes given in
 * pixels, such as normal stubs and pick crosses, are multiplied by the world length of a pixel so
 * they keep their screen size. measure_overlay builds both from one camera, using its view_scale
 * as that length and scene_mvp as the projection.
 */
#include "scene/measure_overlay.h"

#include "interact/measure_pick.h"
#include "model/view_settings.h"
#include "scene/overlay_geometry.h"

#include <cmath>
#include <numbers>

namespace kelto {
namespace {

// Each call appends two vertices of six floats, position narrowed from double to float and then
// colour, so the array always holds whole segments.
void line(std::vector<float>& out, const glm::dvec3& a, const glm::dvec3& b, const glm::vec3& c) {
    for (const glm::dvec3& p : {a, b}) {
        const float v[6] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), c.r, c.g, c.b};
        out.insert(out.end(), v, v + 6);
    }
}

// Three axis-aligned segments, each 2·arm long and centred on the point.
void cross(std::vector<float>& out, const glm::dvec3& p, double arm) {
    for (int axis = 0; axis < 3; ++axis) {
        glm::dvec3 d(0.0);
        d[axis] = arm;
        line(out, p - d, p + d, MEASURE_LINE_COLOUR);
    }
}

void distance_lines(std::vector<float>& out, const Measurement& m) {
    line(out, m.points[0], m.points[1], MEASURE_LINE_COLOUR);
    // The legs along X, then Y, then Z, each in its axis colour; a leg of no length is left out.
    const std::array<glm::vec3, 3> colours{axis_color_x, axis_color_y, axis_color_z};
    // Each leg starts where the last one ended, forming a staircase from the first point to the
    // second; parts (10, 0, 30) draws only an X leg and a Z leg.
    glm::dvec3 from = m.points[0];
    for (int axis = 0; axis < 3; ++axis) {
        if (m.parts[axis] == 0.0) continue;
        glm::dvec3 to = from;
        to[axis] += m.parts[axis];
        line(out, from, to, colours[static_cast<std::size_t>(axis)]);
        from = to;
    }
}

void angle_lines(std::vector<float>& out, const Measurement& m, double stub) {
    // The stubs start at the two points and run `stub` world units along the unit normals.
    line(out, m.points[0], m.points[1], MEASURE_LINE_COLOUR);
    for (int i = 0; i < 2; ++i)
        line(out, m.points[static_cast<std::size_t>(i)], m.points[static_cast<std::size_t>(i)] + stub * m.normals[static_cast<std::size_t>(i)],
             MEASURE_LINE_COLOUR);
}

void diameter_lines(std::vector<float>& out, const Measurement& m) {
    const Circle& c = m.circle;
    // u is the first rim point's direction from the centre, squared into the circle's plane and
    // scaled to the radius. v = axis × u is then as long and square to it, so centre + cos t·u +
    // sin t·v traces the circle. A first point on the axis gives no direction and draws nothing.
    glm::dvec3 u = m.points[0] - c.centre;
    u -= glm::dot(u, c.axis) * c.axis;  // into the circle's plane
    const double l = glm::length(u);
    if (!(l > 0.0)) return;
    u *= c.radius / l;
    const glm::dvec3 v = glm::cross(c.axis, u);
    glm::dvec3 last = c.centre + u;
    // Angles run from 2π/segments up to 2π, so the last segment ends at the start point; a
    // diameter line through the centre towards the first point follows.
    for (int k = 1; k <= MEASURE_CIRCLE_SEGMENTS; ++k) {
        const double t = 2.0 * std::numbers::pi * k / MEASURE_CIRCLE_SEGMENTS;
        const glm::dvec3 next = c.centre + std::cos(t) * u + std::sin(t) * v;
        line(out, last, next, MEASURE_LINE_COLOUR);
        last = next;
    }
    line(out, c.centre - u, c.centre + u, MEASURE_LINE_COLOUR);
}

}  // namespace

std::vector<float> measure_line_vertices(const Measurements& m, double world_per_pixel) {
    std::vector<float> out;
    for (const Measurement& each : m.done) {
        switch (each.mode) {
            case MEASURE_DISTANCE: distance_lines(out, each); break;
            case MEASURE_ANGLE: angle_lines(out, each, MEASURE_STUB_PIXELS * world_per_pixel); break;
            case MEASURE_DIAMETER: diameter_lines(out, each); break;
            default: break;
        }
    }
    // Pending picks are drawn as crosses after all finished measurements.
    for (const MeasuredPoint& p : m.pending) cross(out, p.point, MEASURE_CROSS_PIXELS * world_per_pixel);
    return out;
}

glm::dvec3 measurement_anchor(const Measurement& m) {
    if (m.mode == MEASURE_DIAMETER) return m.circle.centre;
    // A diameter's label sits at the circle's centre; others sit at the midpoint of their first
    // two points, or at the origin with fewer than two.
    return m.points.size() >= 2 ? 0.5 * (m.points[0] + m.points[1]) : glm::dvec3(0.0);
}

std::vector<float> measure_label_vertices(const Measurements& m, const glm::mat4& mvp, const GlyphTable& font_a,
                                          std::int32_t view_width, std::int32_t view_height) {
    std::vector<float> out;
    if (view_width <= 0 || view_height <= 0) return out;
    const std::vector<float> colour{MEASURE_TEXT_COLOUR.r, MEASURE_TEXT_COLOUR.g, MEASURE_TEXT_COLOUR.b};
    for (const Measurement& each : m.done) {
        const glm::dvec4 clip = glm::dmat4(mvp) * glm::dvec4(measurement_anchor(each), 1.0);
        // Labels whose anchor has w = 0, or a clip depth z/w outside 0 to 1, are skipped.
        if (clip.w == 0.0 || clip.z / clip.w < 0.0 || clip.z / clip.w > 1.0) continue;
        const glm::dvec2 at = screen_position(mvp, measurement_anchor(each), view_width, view_height);
        float pen_x = static_cast<float>(at.x) + MEASURE_TEXT_OFFSET;
        const float pen_y = static_cast<float>(at.y) + MEASURE_TEXT_OFFSET;
        const std::string text = measurement_label(each);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Each byte indexes the glyph table from FIRST_GLYPH_CODE. The degree sign's byte pair
            // maps to DEGREE_GLYPH with its second byte skipped, and an out-of-range index falls
            // back to glyph 0.
            int k = static_cast<unsigned char>(text[i]) - FIRST_GLYPH_CODE;
            if (text.compare(i, 2, "\u00B0") == 0) {  // the degree sign's two bytes
                k = DEGREE_GLYPH;
                ++i;
            }
            if (k < 0 || k >= GLYPH_COUNT) k = 0;
            const GlyphRecord& g = font_a[static_cast<std::size_t>(k)];
            append_glyph_quad(out, g, pen_x, pen_y, view_width, view_height, colour);
            // The pen starts MEASURE_TEXT_OFFSET right of and below the anchor's screen point,
            // then moves right by each glyph's advance.
            pen_x += static_cast<float>(g.advance_px);
        }
    }
    return out;
}

glm::mat4 scene_mvp(const Camera& camera) {
    // Applied right to left: model first, then view, rotation, projection.
    return camera.projection * camera.rotation * camera.view_matrix * camera.model_matrix;
}

MeasureOverlay measure_overlay(const Measurements& m, const Camera& camera, const GlyphTable& font_a,
                               std::int32_t view_width, std::int32_t view_height) {
    // The camera's view_scale is passed as the world length of one pixel.
    return {measure_line_vertices(m, camera.view_scale),
            measure_label_vertices(m, scene_mvp(camera), font_a, view_width, view_height)};
}

}  // namespace kelto
