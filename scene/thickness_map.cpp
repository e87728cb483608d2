/*
 * Turns per-file thickness measurements into one per-facet array and a matching per-vertex colour
 * array, and builds the side bar's coloured quads, its labels' glyph quads and a picked facet's
 * tooltip. measure_thickness_map walks the store's files in order, appends each file's per-facet
 * figures and then calls colour_thickness_map, which maps each figure through thickness_colour.
 * colour_thickness_map can also be called alone to recolour for a new scale.
 * thickness_bar_vertices and thickness_bar_labels share the bar's pixel rows (THICKNESS_BAR_TOP
 * and the two swatch rows), and thickness_bar_text_vertices lays out the label strings glyph by
 * glyph.
 */
#include "scene/thickness_map.h"

#include "model/model_store.h"
#include "scene/overlay_geometry.h"
#include "scene/thickness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelto {

// The high end is four times the limit, and the thin mark starts at the limit itself: a limit of 2
// gives low 2, high 8, limit 2.
ThicknessScale default_thickness_scale(float limit) { return {limit, 4.0f * limit, limit}; }

// NaN is tested first, then the limit, so a thin facet never reaches the gradient. Otherwise u is
// the position between low and high, scaled to 0..4 across the four segments. With low 1 and high
// 4, t 2.5 gives u 0.5 * 4 = 2, k 2 and f 0, which is exactly stop 2 (green). t 4 gives u 4, k
// capped at 3 and f 1, so stop 4 (blue) is reached without indexing past the array.
Rgb thickness_colour(float t, const ThicknessScale& scale) {
    if (std::isnan(t)) return THICKNESS_UNMEASURED_COLOUR;
    if (t < scale.limit) return THICKNESS_THIN_COLOUR;
    const float span = scale.high - scale.low;
    // A zero or negative span cannot be divided by, so everything below low takes the first stop
    // and anything else takes the last.
    float u = span > 0.0f ? (t - scale.low) / span : (t < scale.low ? 0.0f : 1.0f);
    u = std::clamp(u, 0.0f, 1.0f) * 4.0f;
    const int k = std::min(static_cast<int>(u), 3);
    const float f = u - static_cast<float>(k);
    const Rgb& a = THICKNESS_STOPS[static_cast<std::size_t>(k)];
    const Rgb& b = THICKNESS_STOPS[static_cast<std::size_t>(k + 1)];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// Each facet's colour is written to all three of its corners, so the colour array holds
// COLOUR_FLOATS_PER_FACET floats per facet, in the same order as per_facet.
void colour_thickness_map(ThicknessMap& map, const ThicknessScale& scale) {
    map.scale = scale;
    map.colours.resize(map.per_facet.size() * COLOUR_FLOATS_PER_FACET);
    for (std::size_t i = 0; i < map.per_facet.size(); ++i) {
        const Rgb c = thickness_colour(map.per_facet[i], scale);
        float* out = map.colours.data() + i * COLOUR_FLOATS_PER_FACET;
        for (int v = 0; v < 3; ++v) {
            out[3 * v] = c.r;
            out[3 * v + 1] = c.g;
            out[3 * v + 2] = c.b;
        }
    }
}

ThicknessMap measure_thickness_map(const ModelStore& store, const ThicknessScale& scale,
                                   const std::atomic<bool>* cancel, std::atomic<int>* files_done) {
    ThicknessMap map;
    // A store whose facet array is shorter than its facet count claims is not measured; the empty
    // map that comes back is one that fits() rejects.
    if (store.facets.size() < static_cast<std::size_t>(store.total_facets) * FLOATS_PER_FACET) return map;
    map.per_facet.reserve(static_cast<std::size_t>(store.total_facets));
    for (int i = 0; i < store.file_count; ++i) {
        // Cancellation is checked only between files, and a cancelled run returns an empty map
        // rather than a partial one.
        if (cancel && cancel->load()) return {};
        const std::int32_t count = store.facet_counts[static_cast<std::size_t>(i)];
        if (count > 0) {
            const ThicknessReport report =
                measure_thickness(store.facets.data() + store.first_facet(i) * FLOATS_PER_FACET, count);
            map.per_facet.insert(map.per_facet.end(), report.per_facet.begin(), report.per_facet.end());
        }
        if (files_done) files_done->fetch_add(1);
    }
    // This check after the last file means a cancel raised during that file also discards the work
    // before colouring.
    if (cancel && cancel->load()) return {};
    colour_thickness_map(map, scale);
    return map;
}

namespace {

// Builds two triangles covering the rectangle, 6 vertices of (x, y, r, g, b). The bottom corners
// take `bottom` and the top corners `top`, so the GPU interpolates a vertical gradient between
// them.
void push_quad(std::vector<float>& v, float x0, float x1, float y_top, float y_bottom, const Rgb& top,
               const Rgb& bottom) {
    const struct {
        float x, y;
        const Rgb& c;
    } corners[6] = {{x0, y_bottom, bottom}, {x1, y_bottom, bottom}, {x1, y_top, top},
                    {x0, y_bottom, bottom}, {x1, y_top, top},       {x0, y_top, top}};
    for (const auto& p : corners) v.insert(v.end(), {p.x, p.y, p.c.r, p.c.g, p.c.b});
}

// Pixel rows of the two swatches, counted down from the top of the viewport; the swatch labels are
// placed on the bottom rows.
constexpr int MARK_TOP = 6, MARK_BOTTOM = 18, GREY_TOP = 26, GREY_BOTTOM = 38;

}  // namespace

std::vector<float> thickness_bar_vertices(int width, int height) {
    const double w = width, h = height;
    // Maps pixels to normalised device coordinates: x 0 becomes -1 and x w becomes 1, and y 0 (the
    // top) becomes -1, so rows grow downward.
    auto nx = [&](double px) { return static_cast<float>(2.0 * px / w - 1.0); };
    auto ny = [&](double py) { return static_cast<float>(2.0 * py / h - 1.0); };
    // Gives row j of the five stop rows, spaced evenly from THICKNESS_BAR_TOP to the bottom: with
    // height 350 they are 60, 132.5, 205, 277.5 and 350.
    auto row = [&](int j) { return THICKNESS_BAR_TOP + (h - THICKNESS_BAR_TOP) * j / 4.0; };
    std::vector<float> v;
    v.reserve(THICKNESS_BAR_VERTEX_COUNT * 5);
    // Segment k runs from stop 4-k (top) to stop 3-k (bottom): thick at the top.
    for (int k = 0; k < 4; ++k)
        push_quad(v, nx(0.0), nx(8.0), ny(row(k)), ny(row(k + 1)), THICKNESS_STOPS[static_cast<std::size_t>(4 - k)],
                  THICKNESS_STOPS[static_cast<std::size_t>(3 - k)]);
    // The four scale quads plus these two swatches make the six quads, 36 vertices, that
    // THICKNESS_BAR_VERTEX_COUNT counts; every quad is 8 pixels wide.
    push_quad(v, nx(0.0), nx(8.0), ny(MARK_TOP), ny(MARK_BOTTOM), THICKNESS_THIN_COLOUR, THICKNESS_THIN_COLOUR);
    push_quad(v, nx(0.0), nx(8.0), ny(GREY_TOP), ny(GREY_BOTTOM), THICKNESS_UNMEASURED_COLOUR,
              THICKNESS_UNMEASURED_COLOUR);
    return v;
}

std::string thickness_label_text(double value) {
    char text[64];
    // For example, 2.5 gives 2.50 and 1234.56 gives 1235.
    std::snprintf(text, sizeof text, std::fabs(value) >= 1000.0 ? "%.0f" : "%.2f", value);
    return text;
}

std::vector<ThicknessLabel> thickness_bar_labels(const ThicknessScale& scale, int height) {
    std::vector<ThicknessLabel> labels;
    const double span = height - THICKNESS_BAR_TOP;
    for (int k = 0; k < 5; ++k) {
        // k 0 is high and k 4 is low, interpolated in double; with low 1 and high 4, k 1 gives
        // 3.25.
        const double value = scale.high + (static_cast<double>(scale.low) - scale.high) * k / 4.0;
        // Each label just above its stop's row; the bottom one above the bar's end.
        const int pen_y = k == 4 ? height - 11 : static_cast<int>(THICKNESS_BAR_TOP + span * k / 4.0) + 4;
        labels.push_back({thickness_label_text(value), 12, pen_y});
    }
    // The swatch labels' pen rows are the swatches' bottom rows.
    labels.push_back({"<" + thickness_label_text(scale.limit), 12, MARK_BOTTOM});
    labels.push_back({"--", 12, GREY_BOTTOM});
    return labels;
}

ThicknessBarText thickness_bar_text_vertices(const ThicknessScale& scale, const GlyphTable& font_a, int width,
                                             int height) {
    ThicknessBarText text;
    for (const ThicknessLabel& label : thickness_bar_labels(scale, height)) {
        int pen_x = label.pen_x;
        // The loop has no increment of its own; glyph_entry's call is the only place `at` can move
        // on, and its result indexes font_a.
        for (std::size_t at = 0; at < label.text.size();) {
            const GlyphRecord& g = font_a[static_cast<std::size_t>(glyph_entry(label.text, at))];
            append_glyph_quad(text.vertices, g, static_cast<float>(pen_x), static_cast<float>(label.pen_y), width,
                              height);
            // The pen moves right by each glyph's advance, and glyph_count counts every quad
            // appended.
            pen_x += g.advance_px;
            ++text.glyph_count;
        }
    }
    return text;
}

std::string thickness_tooltip(float t, float limit) {
    // NaN returns before any comparison; the limit suffix is added only to measured values below
    // the limit.
    if (std::isnan(t)) return "肉厚 測定できません";
    char text[64];
    std::snprintf(text, sizeof text, "肉厚 %.3f", static_cast<double>(t));
    std::string out = text;
    if (t < limit) out += " (しきい値未満)";
    return out;
}

}  // namespace kelto
