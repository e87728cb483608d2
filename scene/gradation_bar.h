// The draft gradation bar: the vertex data of the coloured bar and of its nine labels, in
// the bar's own fixed viewport (width x height pixels at the window's top-right corner).
//
// Owns only pure vertex data; the upload into the view's buffers belongs to the renderer.
// Invariants: the bar is 16 segments of two triangles, 96 vertices of (x, y, r, g, b), with
// the scale's fixed stop colours (not the store's three draft parameters); the labels are 54
// glyph quads of (x, y, u, v), six vertices a glyph, in the order "-4.00°" .. "+4.00°".
// Positions are normalised to the viewport: x = 2*px/W - 1, y = 2*py/H - 1 (y downwards).
// With the release line, a magenta swatch (six more vertices) above the bar, at rows 6..18, and
// its label "NG" (two more glyphs): the colour of the facets the release check found trapped.
// Limits: the label texts are fixed and do not follow the draft parameters.
#pragma once

#include "render/font_atlas.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelto {

inline constexpr int GRADATIONBAR_WIDTH = 90;    // pixels
inline constexpr int GRADATIONBAR_HEIGHT = 350;  // pixels
inline constexpr int GRADATIONBAR_VERTEX_COUNT = 96;
inline constexpr int GRADATIONBAR_GLYPH_COUNT = 54;
inline constexpr int GRADATIONBAR_FLOATS_PER_VERTEX = 5;
inline constexpr int GRADATIONBAR_GLYPH_FLOATS = 6 * 4;  // six (x, y, u, v) vertices
inline constexpr int GRADATIONBAR_RELEASE_VERTEX_COUNT = 6;
inline constexpr std::string_view GRADATIONBAR_RELEASE_LABEL = "NG";
inline constexpr int GRADATIONBAR_RELEASE_TOP = 6, GRADATIONBAR_RELEASE_BOTTOM = 18;  // rows of the swatch

std::vector<float> gradationbar_vertices(int width = GRADATIONBAR_WIDTH, int height = GRADATIONBAR_HEIGHT,
                                         bool release_line = false);

// One label of the bar: its text and its pen position in the bar's pixels.
struct GradationLabel {
    std::string_view text;
    int pen_x;
    int pen_y;
};
std::array<GradationLabel, 9> gradationbar_labels(int height = GRADATIONBAR_HEIGHT);

// The nine labels' glyph quads from font A (built like the overlay labels: glyph box offset by
// the pen, unpadded texture coordinates, the pen advancing by each glyph's whole-pixel
// advance) and the number of glyphs written (45).
struct GradationText {
    std::vector<float> vertices;
    std::int32_t glyph_count = 0;
};
GradationText gradationbar_text_vertices(const GlyphTable& font_a, int width = GRADATIONBAR_WIDTH,
                                         int height = GRADATIONBAR_HEIGHT, bool release_line = false);

}  // namespace kelto
