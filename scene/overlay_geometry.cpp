/*
 * Builds the vertex arrays of the view's overlays: line segments for the triad, the origin axes
 * and the bounding boxes, and glyph quads for the axis letters and the product text. Label
 * placement projects each axis tip to pixels with the camera's matrices and pushes the pen beyond
 * the tip in proportion to the tip's screen offset from the origin. append_glyph_quad turns a pen
 * position and a glyph record into six vertices in -1..1 coordinates. Nothing is kept between
 * calls.
 */
#include "scene/overlay_geometry.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kelto {
namespace {

constexpr char AXIS_LETTERS[3] = {'X', 'Y', 'Z'};

// One vertex in LINE_FLOATS_PER_VERTEX order: position, then colour.
void push_vertex(std::vector<float>& out, const glm::vec3& p, const glm::vec3& color) {
    out.insert(out.end(), {p.x, p.y, p.z, color.r, color.g, color.b});
}

// One segment per axis, both ends on that axis with the other two coordinates 0.
std::vector<float> axis_lines(float from, float to, const std::array<glm::vec3, 3>& colors) {
    std::vector<float> out;
    out.reserve(AXIS_LINE_VERTICES * LINE_FLOATS_PER_VERTEX);
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 a(0.0f), b(0.0f);
        a[axis] = from;
        b[axis] = to;
        push_vertex(out, a, colors[axis]);
        push_vertex(out, b, colors[axis]);
    }
    return out;
}

constexpr std::array<glm::vec3, 3> AXIS_COLORS{axis_color_x, axis_color_y, axis_color_z};

const GlyphRecord& glyph(const GlyphTable& table, char c) {
    // Characters outside the range from FIRST_GLYPH_CODE up to, but not including, index
    // DEGREE_GLYPH fall back to record 0.
    const int k = static_cast<unsigned char>(c) - FIRST_GLYPH_CODE;
    return table[(k >= 0 && k < DEGREE_GLYPH) ? k : 0];
}

// Screen position of a point through P * (M * p), scaled to a viewport of w x h pixels.
glm::vec2 to_pixels(const glm::mat4& projection, const glm::mat4& model_view, const glm::vec3& p, float w, float h) {
    // Perspective divide to -1..1, then scaled to 0..w and 0..h; y is not flipped here.
    const glm::vec4 c = projection * (model_view * glm::vec4(p, 1.0f));
    return {(c.x / c.w * 0.5f + 0.5f) * w, (c.y / c.w * 0.5f + 0.5f) * h};
}

std::vector<float> label_quads(const std::array<LabelPlacement, 3>& placements, const GlyphTable& font,
                               std::int32_t view_width, std::int32_t view_height) {
    std::vector<float> out;
    out.reserve(AXIS_LABEL_VERTICES * LABEL_FLOATS_PER_VERTEX);
    for (int axis = 0; axis < 3; ++axis) {
        const glm::vec3& c = label_colors[axis];
        // One quad per axis letter, its label_colors entry appended to each vertex as the last
        // three floats.
        append_glyph_quad(out, glyph(font, AXIS_LETTERS[axis]), placements[axis].pen_x, placements[axis].pen_y,
                          view_width, view_height, {c.r, c.g, c.b});
    }
    return out;
}

}  // namespace

std::vector<float> coordinate_vertices(std::int32_t triad_size) {
    return axis_lines(0.0f, static_cast<float>(triad_size), AXIS_COLORS);
}

std::vector<float> origin_vertices(std::int32_t origin_axis_length) {
    const float length = static_cast<float>(origin_axis_length);
    return axis_lines(-length, length, AXIS_COLORS);
}

std::array<LabelPlacement, 3> triad_label_placements(const Camera& camera) {
    const glm::mat4 model_view = camera.triad_rotation * camera.triad_view_matrix * camera.triad_model_matrix;
    const float w = static_cast<float>(camera.triad_size);
    // The triad's labels are placed in a square of side 2 * triad_size + 60 pixels.
    const float side = 2.0f * w + 60.0f;
    const glm::vec2 origin = to_pixels(camera.triad_projection, model_view, glm::vec3(0.0f), side, side);
    std::array<LabelPlacement, 3> out;
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 tip(0.0f);
        tip[axis] = w;
        const glm::vec2 s = to_pixels(camera.triad_projection, model_view, tip, side, side);
        LabelPlacement& p = out[axis];
        p.dx = static_cast<double>(s.x) - static_cast<double>(origin.x);
        p.dy = static_cast<double>(s.y) - static_cast<double>(origin.y);
        // With triad_size 50 and dx 60, fx = (60 - 10) / 50 * 10 = 10 pixels right of the tip;
        // with dy 17, fy = 0.
        p.fx = static_cast<float>((p.dx - 10.0) / static_cast<double>(w) * 10.0);
        p.fy = static_cast<float>((p.dy - 17.0) / static_cast<double>(w) * 10.0);
        p.pen_x = s.x + p.fx;
        p.pen_y = s.y + p.fy;
    }
    return out;
}

std::array<LabelPlacement, 3> origin_label_placements(const Camera& camera, std::int32_t view_width,
                                                      std::int32_t view_height) {
    const glm::mat4 model_view = camera.rotation * camera.view_matrix * camera.model_matrix;
    const float w = static_cast<float>(view_width), h = static_cast<float>(view_height);
    const float length = static_cast<float>(camera.origin_axis_length);
    // The length in pixels of L world units parallel to the screen.
    const double d = 0.5 * static_cast<double>(length) * static_cast<double>(camera.projection[0][0]) *
                     static_cast<double>(view_width);
    // Origin and tips go through the same matrices, so dx and dy are differences in window pixels.
    const glm::vec2 origin = to_pixels(camera.projection, model_view, glm::vec3(0.0f), w, h);
    std::array<LabelPlacement, 3> out;
    for (int axis = 0; axis < 3; ++axis) {
        glm::vec3 tip(0.0f);
        tip[axis] = length;
        const glm::vec2 s = to_pixels(camera.projection, model_view, tip, w, h);
        LabelPlacement& p = out[axis];
        p.dx = static_cast<double>(s.x) - static_cast<double>(origin.x);
        p.dy = static_cast<double>(s.y) - static_cast<double>(origin.y);
        // Axes shorter than a pixel (a tiny model) keep their label on the tip.
        if (d != 0.0) {
            // With d = 200, an axis drawn fully to the right (dx = 200) shifts its label 7 pixels
            // further right, and an axis seen end-on (dx, dy near 0) keeps it at the tip; fy
            // scales by 12 instead of 7.
            p.fx = static_cast<float>(p.dx / d * 7.0);
            p.fy = static_cast<float>(p.dy / d * 12.0);
        }
        p.pen_x = s.x + p.fx;
        p.pen_y = s.y + p.fy;
    }
    return out;
}

void append_glyph_quad(std::vector<float>& out, const GlyphRecord& g, float pen_x, float pen_y,
                       std::int32_t view_width, std::int32_t view_height, const std::vector<float>& extra) {
    const float w = static_cast<float>(view_width), h = static_cast<float>(view_height);
    // Pixel to normalised coordinate, 2 * x / w - 1: with w = 800, a pen at 400 and a quad edge at
    // 0 land at 0.
    const float x0 = 2.0f * (static_cast<float>(g.quad_left) + pen_x) / w - 1.0f;
    const float x1 = 2.0f * (static_cast<float>(g.quad_right) + pen_x) / w - 1.0f;
    const float y0 = 2.0f * (static_cast<float>(g.quad_top) + pen_y) / h - 1.0f;
    const float y1 = 2.0f * (static_cast<float>(g.quad_bottom) + pen_y) / h - 1.0f;
    // Two triangles, (x0, y0) (x1, y0) (x0, y1) and (x0, y1) (x1, y0) (x1, y1), sharing the
    // diagonal's corners.
    const float corners[GLYPH_QUAD_VERTICES][4] = {
        {x0, y0, g.tex_left, g.tex_top},    {x1, y0, g.tex_right, g.tex_top},  {x0, y1, g.tex_left, g.tex_bottom},
        {x0, y1, g.tex_left, g.tex_bottom}, {x1, y0, g.tex_right, g.tex_top},  {x1, y1, g.tex_right, g.tex_bottom},
    };
    // Each vertex is x, y, u, v, then extra: 7 floats with a colour, 4 without.
    for (const auto& v : corners) {
        out.insert(out.end(), v, v + 4);
        out.insert(out.end(), extra.begin(), extra.end());
    }
}

std::vector<float> text_coordinate_vertices(const Camera& camera, const GlyphTable& font_a,
                                            std::int32_t view_width, std::int32_t view_height) {
    // The triad viewport sits at the window's top-left corner: its pixels are the window's.
    return label_quads(triad_label_placements(camera), font_a, view_width, view_height);
}

std::vector<float> text_origin_vertices(const Camera& camera, const GlyphTable& font_a,
                                        std::int32_t view_width, std::int32_t view_height) {
    return label_quads(origin_label_placements(camera, view_width, view_height), font_a, view_width, view_height);
}

LogoVertices logo_vertices(const GlyphTable& font_b, std::int32_t view_width, std::int32_t view_height) {
    LogoVertices logo;
    // With y downwards, the baseline sits LOGO_BASELINE_ABOVE_BOTTOM pixels above the bottom edge.
    const float pen_y = static_cast<float>(view_height - LOGO_BASELINE_ABOVE_BOTTOM);
    for (const auto& [text, start] : {std::pair{std::string_view(LOGO_NAME), LOGO_NAME_PEN_X},
                                      std::pair{std::string_view(LOGO_VERSION), LOGO_VERSION_PEN_X}}) {
        // Each string starts at its own pen x; the pen then moves by each glyph's advance, and
        // every character adds one quad to glyph_count.
        std::int32_t pen_x = start;
        for (char c : text) {
            const GlyphRecord& g = glyph(font_b, c);
            append_glyph_quad(logo.vertices, g, static_cast<float>(pen_x), pen_y, view_width, view_height);
            pen_x += g.advance_px;
            ++logo.glyph_count;
        }
    }
    return logo;
}

void write_box(float* out, const Vec3& lo, const Vec3& hi, const glm::vec3& color) {
    // Edge k of an axis runs along that axis; the other two coordinates take lo/hi by the
    // bits of k: u (bit 0) changes fastest. X edges: u = y, v = z; Y edges: u = x, v = z;
    // Z edges: u = y, v = x.
    constexpr int fast[3] = {1, 0, 1};
    constexpr int slow[3] = {2, 2, 0};
    // Per axis 4 edges, each written lo end then hi end: 3 * 4 * 2 = 24 vertices, with out
    // advanced past every vertex.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = fast[axis];
        const int v = slow[axis];
        for (int k = 0; k < 4; ++k) {
            for (int end = 0; end < 2; ++end) {
                Vec3 p;
                p[axis] = end == 0 ? lo[axis] : hi[axis];
                p[u] = (k & 1) ? hi[u] : lo[u];
                p[v] = (k & 2) ? hi[v] : lo[v];
                const float vertex[LINE_FLOATS_PER_VERTEX] = {p.x, p.y, p.z, color.r, color.g, color.b};
                out = std::copy(vertex, vertex + LINE_FLOATS_PER_VERTEX, out);
            }
        }
    }
}

std::vector<float> bounding_vertices(std::int32_t file_count, std::int32_t current_file, const Vec3& all_min,
                                     const Vec3& all_max, std::span<const Vec3> file_min,
                                     std::span<const Vec3> file_max) {
    constexpr std::size_t box_floats = BOUNDING_BOX_VERTICES * LINE_FLOATS_PER_VERTEX;
    // Room for every box, all zero, so a box that is not written stays zero.
    std::vector<float> out(static_cast<std::size_t>(BOUNDING_VERTEX_COUNT) * LINE_FLOATS_PER_VERTEX, 0.0f);
    // With no files every box stays zero.
    if (file_count <= 0) return out;
    // The files read are capped by MAX_FILES and by both spans' lengths.
    const std::int32_t files = std::min({file_count, static_cast<std::int32_t>(MAX_FILES),
                                         static_cast<std::int32_t>(file_min.size()),
                                         static_cast<std::int32_t>(file_max.size())});
    write_box(out.data(), all_min, all_max, bounding_color);
    // Box 1 is written only for a current file among those read; otherwise it stays zero.
    if (current_file >= 0 && current_file < files)
        write_box(out.data() + box_floats, file_min[current_file], file_max[current_file], bounding_color);
    for (std::int32_t i = 0; i < files; ++i)
        write_box(out.data() + (2 + static_cast<std::size_t>(i)) * box_floats, file_min[i], file_max[i],
                  bounding_color);
    return out;
}

}  // namespace kelto
