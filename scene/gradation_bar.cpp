/*
 * Builds the draft gradation bar's vertex data from fixed stop colours: 16 segments of two
 * triangles, plus an optional release swatch, in coordinates normalised to the bar's own viewport.
 * It also places the nine labels and turns them, and the "NG" label when asked, into glyph quads
 * from font A. Nothing is shared between calls.
 */
#include "scene/gradation_bar.h"

#include <utility>

#include "scene/draft.h"
#include "scene/overlay_geometry.h"
#include "scene/release.h"

namespace kelto {

std::vector<float> gradationbar_vertices(int width, int height, bool release_line) {
    const double w = width, h = height;
    // Segments start 40 pixels down and split the rest of the height into 16 equal rows; with h =
    // 350, row(0) = 40, row(16) = 350 and each segment is 19.375 pixels tall.
    auto row = [&](int j) { return 40.0 + (h - 40.0) * j / 16.0; };
    // Maps a pixel to -1..1; with w = 90, nx(8) = 2*8/90 - 1 ≈ -0.822, so the bar fills only the
    // leftmost 8 pixels.
    auto nx = [&](double px) { return static_cast<float>(2.0 * px / w - 1.0); };
    auto ny = [&](double py) { return static_cast<float>(2.0 * py / h - 1.0); };

    std::vector<float> v;
    v.reserve(GRADATIONBAR_VERTEX_COUNT * GRADATIONBAR_FLOATS_PER_VERTEX);
    for (int k = 0; k < 16; ++k) {
        // Segment 7 ends in the red of mid; segment 8 starts from the muted red below it.
        const Rgb top = k == 8 ? DRAFT_STOP_8_LOWER : DRAFT_STOPS[static_cast<std::size_t>(k)];
        const Rgb bottom = DRAFT_STOPS[static_cast<std::size_t>(k + 1)];
        const float y_top = ny(row(k)), y_bottom = ny(row(k + 1));
        const float x_left = nx(0.0), x_right = nx(8.0);
        // Bottom-left, bottom-right and top-right form one triangle, and bottom-left, top-right
        // and top-left form the other; each vertex is written as (x, y, r, g, b).
        const struct {
            float x, y;
            const Rgb& c;
        } corners[6] = {{x_left, y_bottom, bottom}, {x_right, y_bottom, bottom}, {x_right, y_top, top},
                        {x_left, y_bottom, bottom}, {x_right, y_top, top},       {x_left, y_top, top}};
        for (const auto& p : corners) v.insert(v.end(), {p.x, p.y, p.c.r, p.c.g, p.c.b});
    }
    // The swatch sits at fixed rows 6..18 whatever the height, adding six vertices for a total of
    // 102.
    if (release_line) {
        const Rgb& c = RELEASE_TRAPPED_COLOUR;
        const float y_top = ny(GRADATIONBAR_RELEASE_TOP), y_bottom = ny(GRADATIONBAR_RELEASE_BOTTOM);
        const float x_left = nx(0.0), x_right = nx(8.0);
        for (const auto& [x, y] : {std::pair{x_left, y_bottom}, std::pair{x_right, y_bottom}, std::pair{x_right, y_top},
                                   std::pair{x_left, y_bottom}, std::pair{x_right, y_top}, std::pair{x_left, y_top}})
            v.insert(v.end(), {x, y, c.r, c.g, c.b});
    }
    return v;
}

std::array<GradationLabel, 9> gradationbar_labels(int height) {
    // Label rows step in eighths of height - 35; at 350 the span is 315, so " 0.00°" lands at
    // int(157.5 + 33) = 190, with truncation.
    const double span = height - 35;
    auto pen = [](double y) { return static_cast<int>(y); };
    return {{
        {"-4.00°", 26, pen(span + 24)},
        {"-3.00°", 26, pen(span * 0.875 + 30)},
        {"-2.00°", 26, pen(span * 0.75 + 33)},
        {"-1.00°", 26, pen(span * 0.625 + 33)},
        {" 0.00°", 28, pen(span * 0.5 + 33)},
        {"+1.00°", 26, pen(span * 0.375 + 33)},
        {"+2.00°", 26, pen(span * 0.25 + 33)},
        {"+3.00°", 26, pen(span * 0.125 + 33)},
        {"+4.00°", 26, 35},
    }};
}

GradationText gradationbar_text_vertices(const GlyphTable& font_a, int width, int height, bool release_line) {
    GradationText text;
    text.vertices.reserve(static_cast<std::size_t>(GRADATIONBAR_GLYPH_COUNT + 2) * GRADATIONBAR_GLYPH_FLOATS);
    std::vector<GradationLabel> labels;
    // The nine labels are copied into a vector so that the release label can be appended.
    for (const GradationLabel& label : gradationbar_labels(height)) labels.push_back(label);
    if (release_line) labels.push_back({GRADATIONBAR_RELEASE_LABEL, 26, GRADATIONBAR_RELEASE_BOTTOM});
    for (const GradationLabel& label : labels) {
        int pen_x = label.pen_x;
        // glyph_entry is the loop's only way to move `at` forward.
        for (std::size_t at = 0; at < label.text.size();) {
            const GlyphRecord& g = font_a[static_cast<std::size_t>(glyph_entry(label.text, at))];
            append_glyph_quad(text.vertices, g, static_cast<float>(pen_x), static_cast<float>(label.pen_y), width,
                              height);
            pen_x += g.advance_px;
            ++text.glyph_count;
        }
    }
    return text;
}

}  // namespace kelto
