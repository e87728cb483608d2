// The two bitmap fonts of the renderer, expanded from their baked form (render/font_data.h)
// into a glyph table and an 8-bit coverage atlas each. Pure C++: no Vulkan here; the textures
// are made from the expanded atlases by render/fonts_vk.h.
//
// Font A (128 x 62) draws the triad, origin and gradation-bar labels; font B (256 x 60) the
// product text. Each font has 96 glyphs, entry k for character code 32 + k (space is entry 0),
// and after them the degree sign (DEGREE_GLYPH), the unit of the gradation bar's labels.
// Invariants of an expanded atlas: the outermost rows and columns are 0, and every byte is one
// of the nine coverage levels 0, 31, 63, ..., 255.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelto {

inline constexpr int GLYPH_COUNT = 96;       // printable ASCII, then the degree sign
inline constexpr int FIRST_GLYPH_CODE = 32;  // space
inline constexpr int DEGREE_GLYPH = 95;      // U+00B0, written "°" (UTF-8) in label texts
inline constexpr int FONT_A_WIDTH = 128;
inline constexpr int FONT_A_HEIGHT = 62;
inline constexpr int FONT_B_WIDTH = 256;
inline constexpr int FONT_B_HEIGHT = 60;

// One glyph as the quad builders use it. y runs downwards; the quad corners are relative to
// the pen position, and the pen stands at the top of the text line (the face's ascent above
// the baseline), so a glyph hangs below and to the right of its pen. The padded fields describe the glyph grown by half a pixel on every side,
// so that bilinear filtering fades into the empty border around it.
struct GlyphRecord {
    float tex_left, tex_top;            // s / W, t / H
    float tex_right, tex_bottom;        // (s + w) / W, (t + h) / H
    std::int16_t quad_left, quad_top;   // x, y
    std::int16_t quad_right, quad_bottom;  // x + w, y + h
    std::int32_t advance_px;            // (a + 8) >> 4: the advance in whole pixels
    float tex_left_padded, tex_top_padded;          // (s - 0.5) / W, (t - 0.5) / H
    float tex_right_padded, tex_bottom_padded;      // (s + w + 0.5) / W, (t + h + 0.5) / H
    float quad_left_padded, quad_top_padded;        // x - 0.5, y - 0.5
    float quad_right_padded, quad_bottom_padded;    // x + w + 0.5, y + h + 0.5
    float advance;                      // a / 16
};
static_assert(sizeof(GlyphRecord) == 64);
static_assert(offsetof(GlyphRecord, tex_left) == 0);
static_assert(offsetof(GlyphRecord, tex_bottom) == 12);
static_assert(offsetof(GlyphRecord, quad_left) == 16);
static_assert(offsetof(GlyphRecord, quad_bottom) == 22);
static_assert(offsetof(GlyphRecord, advance_px) == 24);
static_assert(offsetof(GlyphRecord, tex_left_padded) == 28);
static_assert(offsetof(GlyphRecord, tex_bottom_padded) == 40);
static_assert(offsetof(GlyphRecord, quad_left_padded) == 44);
static_assert(offsetof(GlyphRecord, quad_bottom_padded) == 56);
static_assert(offsetof(GlyphRecord, advance) == 60);

using GlyphTable = std::array<GlyphRecord, GLYPH_COUNT>;

// The baked form of one font: seven metric arrays of 96 entries (s, t: the glyph's top-left
// corner in the atlas; w, h: its size; x, y: the signed offset of that corner from the pen;
// a: the advance in sixteenths of a pixel) and the packed atlas bitstream.
struct BakedFont {
    int width;
    int height;
    const std::uint16_t* s;
    const std::uint16_t* t;
    const std::uint16_t* w;
    const std::uint16_t* h;
    const std::int16_t* x;
    const std::int16_t* y;
    const std::uint16_t* a;
    const std::uint32_t* packed;   // the atlas bitstream, read from the least significant bit up
    std::size_t packed_words;
};

// Expands a packed atlas into width x height coverage bytes (row by row). The one-pixel border
// stays 0; inside it each pixel is a presence bit, then, when set, three level bits v giving
// v * 32 + 31. A level never straddles two words. Reading never runs past `packed_words`: a
// stream that ends early leaves the remaining pixels 0.
void expand_atlas(const std::uint32_t* packed, std::size_t packed_words, int width, int height,
                  std::uint8_t* atlas);

// Fills the 96 glyph records of `font` from its metric arrays.
void fill_glyph_table(const BakedFont& font, GlyphRecord* glyphs);

// The per-font expansion routines: either output may be null, and then that half is skipped.
// `atlas` must hold FONT_x_WIDTH * FONT_x_HEIGHT bytes.
void expand_font_a(GlyphRecord* glyphs, std::uint8_t* atlas);
void expand_font_b(GlyphRecord* glyphs, std::uint8_t* atlas);

// A whole expanded font, for the view and for tests.
struct ExpandedFont {
    GlyphTable glyphs{};
    std::vector<std::uint8_t> atlas;  // width * height bytes
    int width = 0;
    int height = 0;
};
ExpandedFont expand_font_a();
ExpandedFont expand_font_b();

// The record of a character; codes outside 32..126 give the space (entry 0).
// The glyph entry of the character at text[at] (an ASCII character, or the UTF-8 degree sign),
// moving `at` past it; entry 0 (space) for anything else.
int glyph_entry(std::string_view text, std::size_t& at);
const GlyphRecord& glyph_for(const GlyphTable& glyphs, char c);

}  // namespace kelto
