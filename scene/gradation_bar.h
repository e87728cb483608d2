// The draft gradation bar: the vertex data of the coloured bar and of its nine labels, in
// the bar's own fixed viewport (width x height pixels at the window's top-right corner).
//
// Owns only pure vertex data; the upload into the view's buffers belongs to the renderer.
// Invariants: the bar is 16 segments of two triangles, 96 vertices of (x, y, r, g, b), with
// the scale's fixed stop colours (not the store's three draft parameters); the labels are 45
// glyph quads of (x, y, u, v), six vertices a glyph, in the order "-4.00" .. "+4.00".
// Positions are normalised to the viewport: x = 2*px/W - 1, y = 2*py/H - 1 (y downwards).
// Limits: the label texts are fixed and do not follow the draft parameters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelto {

inline constexpr int GRADATIONBAR_WIDTH = 90;    // pixels
inline constexpr int GRADATIONBAR_HEIGHT = 350;  // pixels
inline constexpr int GRADATIONBAR_VERTEX_COUNT = 96;
inline constexpr int GRADATIONBAR_GLYPH_COUNT = 45;
inline constexpr int GRADATIONBAR_FLOATS_PER_VERTEX = 5;
inline constexpr int GLYPH_QUAD_FLOATS = 6 * 4;  // six (x, y, u, v) vertices

std::vector<float> gradationbar_vertices(int width = GRADATIONBAR_WIDTH, int height = GRADATIONBAR_HEIGHT);

// One label of the bar: its text and its pen position in the bar's pixels.
struct GradationLabel {
    std::string_view text;
    int pen_x;
    int pen_y;
};
std::array<GradationLabel, 9> gradationbar_labels(int height = GRADATIONBAR_HEIGHT);

// Appends one glyph quad with its pen at pixel (pen_x, pen_y): corners are the glyph box
// offset by the pen, texture coordinates the glyph's unpadded ones. `Glyph` is the font
// table's record (tex_left/top/right/bottom, quad_left/top/right/bottom, advance_px).
template <class Glyph>
void append_glyph_quad(std::vector<float>& out, const Glyph& g, int pen_x, int pen_y, int width, int height) {
    const float x0 = 2.0f * static_cast<float>(g.quad_left + pen_x) / static_cast<float>(width) - 1.0f;
    const float x1 = 2.0f * static_cast<float>(g.quad_right + pen_x) / static_cast<float>(width) - 1.0f;
    const float y0 = 2.0f * static_cast<float>(g.quad_top + pen_y) / static_cast<float>(height) - 1.0f;
    const float y1 = 2.0f * static_cast<float>(g.quad_bottom + pen_y) / static_cast<float>(height) - 1.0f;
    const float s0 = g.tex_left, t0 = g.tex_top, s1 = g.tex_right, t1 = g.tex_bottom;
    const float quad[GLYPH_QUAD_FLOATS] = {x0, y0, s0, t0, x1, y0, s1, t0, x0, y1, s0, t1,
                                           x0, y1, s0, t1, x1, y0, s1, t0, x1, y1, s1, t1};
    out.insert(out.end(), quad, quad + GLYPH_QUAD_FLOATS);
}

// The nine labels' glyph quads from `font` (95 records, entry k for character 32 + k), and
// the number of glyphs written (45).
struct GradationText {
    std::vector<float> vertices;
    std::int32_t glyph_count = 0;
};
template <class Glyph>
GradationText gradationbar_text_vertices(const Glyph* font, int width = GRADATIONBAR_WIDTH,
                                         int height = GRADATIONBAR_HEIGHT) {
    GradationText text;
    text.vertices.reserve(static_cast<std::size_t>(GRADATIONBAR_GLYPH_COUNT) * GLYPH_QUAD_FLOATS);
    for (const GradationLabel& label : gradationbar_labels(height)) {
        int pen_x = label.pen_x;
        for (char ch : label.text) {
            const Glyph& g = font[static_cast<unsigned char>(ch) - 32];
            append_glyph_quad(text.vertices, g, pen_x, label.pen_y, width, height);
            pen_x += g.advance_px;
            ++text.glyph_count;
        }
    }
    return text;
}

}  // namespace kelto
