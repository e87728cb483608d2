// The wall-thickness map of the view (肉厚): every facet's thickness over all loaded files, the
// colour it is drawn in, the scale bar beside it and the tooltip of a picked facet.
//
// Each file is measured as its own part (scene/thickness.h: its rays meet only its own facets),
// and the per-facet figures follow the store's order, file 0 first. Colours: a facet thinner than
// the limit is marked in THICKNESS_THIN_COLOUR; one whose rays all left the part (unmeasured) is
// THICKNESS_UNMEASURED_COLOUR; every other facet lies on the scale from `low` (red) through
// yellow, green and cyan to `high` (blue), clamped at both ends.
// The bar fills the gradation bar's viewport (90 x 350 pixels at the view's top-right corner):
// the scale in four segments from row 60 (high, blue) down to the bottom row (low, red), five
// labels at its stops, and above it two swatches with their labels: the mark ("<" and the limit)
// at rows 6..18 and the unmeasured grey ("--") at rows 26..38. Vertices are (x, y, r, g, b) and
// the labels' glyph quads (x, y, u, v) as the draft bar's.
// Limits: pure logic, no toolkit, no GPU. A map is made again whole from the store; it is stale
// once the store's facet count differs from the count it was made for.
#pragma once

#include "render/font_atlas.h"
#include "scene/draft.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kelto {

struct ModelStore;

inline constexpr Rgb THICKNESS_THIN_COLOUR{1.0f, 0.0f, 1.0f};
inline constexpr Rgb THICKNESS_UNMEASURED_COLOUR{0.6f, 0.6f, 0.6f};
// The scale's five stops from thin to thick.
inline constexpr std::array<Rgb, 5> THICKNESS_STOPS{{
    {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f}}};

// The scale and the limit the colours are made for, in model units.
struct ThicknessScale {
    float low = 1.0f, high = 4.0f, limit = 1.0f;
    friend bool operator==(const ThicknessScale&, const ThicknessScale&) = default;
};
// The scale a limit alone gives (the command line's --thickness): from the limit to four times it.
ThicknessScale default_thickness_scale(float limit);

struct ThicknessMap {
    std::vector<float> per_facet;  // every facet's thickness, NaN where unmeasured
    std::vector<float> colours;    // 9 floats a facet: the same RGB at its three corners
    ThicknessScale scale;          // the scale `colours` were made for
    bool empty() const { return per_facet.empty(); }
    // Made for a store of `total_facets` facets.
    bool fits(std::int64_t total_facets) const {
        return total_facets > 0 && per_facet.size() == static_cast<std::size_t>(total_facets);
    }
};

// The colour of a facet of thickness `t` (NaN: unmeasured).
Rgb thickness_colour(float t, const ThicknessScale& scale);

// Every loaded file measured; nullopt-like empty map when `cancel` was raised between two files.
// `files_done`, when given, counts the files finished (for a progress bar).
ThicknessMap measure_thickness_map(const ModelStore& store, const ThicknessScale& scale,
                                   const std::atomic<bool>* cancel = nullptr,
                                   std::atomic<int>* files_done = nullptr);
// The colours made again for another scale (the thicknesses kept).
void colour_thickness_map(ThicknessMap& map, const ThicknessScale& scale);

// The bar: 24 vertices of the scale and 12 of the two swatches.
inline constexpr int THICKNESS_BAR_VERTEX_COUNT = 36;
inline constexpr int THICKNESS_BAR_TOP = 60;  // the row of the scale's high end
std::vector<float> thickness_bar_vertices(int width, int height);

struct ThicknessLabel {
    std::string text;
    int pen_x;
    int pen_y;
};
// The five scale labels from high (top) to low, then the mark's and the unmeasured swatch's.
std::vector<ThicknessLabel> thickness_bar_labels(const ThicknessScale& scale, int height);
// A value as the bar writes it: two decimals, none from 1000 on.
std::string thickness_label_text(double value);

struct ThicknessBarText {
    std::vector<float> vertices;
    std::int32_t glyph_count = 0;
};
ThicknessBarText thickness_bar_text_vertices(const ThicknessScale& scale, const GlyphTable& font_a, int width,
                                             int height);

// The tooltip of a picked facet: "肉厚 2.000" (three decimals), "肉厚 測定できません" when
// unmeasured, followed by " (しきい値未満)" when thinner than the limit.
std::string thickness_tooltip(float t, float limit);

}  // namespace kelto
