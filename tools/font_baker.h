// The font baker: renders the printable ASCII glyphs and the degree sign of a TrueType face into a small greyscale
// atlas, quantises the coverage to the nine levels the program stores, and writes the result as
// the constant data of render/font_data.cpp. Used by the `bake-fonts` target and by the tests,
// which check the program's expansion of the baked data against the baker's own coverage.
//
// Atlas layout: the glyphs are packed in shelves with at least one empty pixel between any two
// glyphs and around the edge, so a glyph sampled half a pixel beyond its box reads zero. The
// glyph offsets are measured from a pen at the top of the text line (the face's ascent above
// the baseline), y downwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelto::bake {

// What to bake: a face, a size and the atlas to fit it in.
struct FontRecipe {
    const char* name;       // the C++ name prefix of the generated data: "font_a", "font_b"
    const char* font_file;  // TrueType file
    float pixel_height;     // ascent minus descent, in pixels
    int width;              // atlas size
    int height;
};

// Font A: the labels of the triad, the origin axes and the gradation bar.
// Font B: the product text, a larger, bold condensed face ("Kelto" must end before x = 60).
inline const std::array<FontRecipe, 2> RECIPES = {{
    {"font_a", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13.5f, 128, 62},
    {"font_b", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 18.0f, 256, 60},
}};

inline constexpr int GLYPHS = 96;      // codes 32..126, then the degree sign
inline constexpr int FIRST_CODE = 32;
// The character glyph k draws: printable ASCII, then U+00B0 (the gradation bar's unit).
constexpr int glyph_codepoint(int k) { return k < 95 ? FIRST_CODE + k : 0xB0; }

struct BakedAtlas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width * height, already quantised to the nine levels
    std::array<std::uint16_t, GLYPHS> s{}, t{}, w{}, h{}, a{};
    std::array<std::int16_t, GLYPHS> x{}, y{};
    std::vector<std::uint32_t> packed;   // the atlas bitstream
    std::size_t source_size = 0;         // size in bytes of the TrueType file baked
};

// The nearest of the nine stored levels 0, 31, 63, ..., 255.
std::uint8_t quantise_coverage(std::uint8_t coverage);

// Packs a quantised atlas into the bitstream: for each pixel inside the one-pixel border, row
// by row, a presence bit, then for a non-zero pixel its level (v of v * 32 + 31) in three bits,
// lowest bit first; a level that would straddle two words starts the next word instead.
std::vector<std::uint32_t> pack_atlas(const std::vector<std::uint8_t>& coverage, int width, int height);

// Bakes one face; nothing when the file cannot be read or the glyphs do not fit.
std::optional<BakedAtlas> bake_font(const FontRecipe& recipe, std::string* error = nullptr);

// The text of render/font_data.cpp for the baked fonts, in the order of RECIPES.
std::string font_data_source(const std::array<BakedAtlas, 2>& fonts);

}  // namespace kelto::bake
