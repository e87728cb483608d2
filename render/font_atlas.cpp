/*
 * Turns the two baked fonts into usable data: expand_atlas decodes the packed bitstream into one
 * coverage byte per pixel, and fill_glyph_table turns the metric arrays into glyph records.
 * expand_font_a and expand_font_b fill either half into caller buffers. The overloads without
 * arguments return a sized ExpandedFont, and glyph_entry and glyph_for map characters to table
 * entries.
 */
#include "render/font_atlas.h"

#include "render/font_data.h"

#include <algorithm>

namespace kelto {

void expand_atlas(const std::uint32_t* packed, std::size_t packed_words, int width, int height,
                  std::uint8_t* atlas) {
    // Clearing first keeps the border at 0, along with every pixel after an early end of the
    // stream.
    std::fill_n(atlas, std::size_t(width) * height, std::uint8_t{0});
    if (packed_words == 0) return;
    std::size_t word = 0;
    std::uint32_t bits = packed[0];
    int left = 32;
    auto next_word = [&] {
        if (++word >= packed_words) return false;
        bits = packed[word];
        left = 32;
        return true;
    };
    for (int row = 1; row < height - 1; ++row) {
        for (int col = 1; col < width - 1; ++col) {
            if (left == 0 && !next_word()) return;
            const bool present = bits & 1u;
            bits >>= 1;
            --left;
            if (!present) continue;
            // With fewer than three bits left, the level starts in the next word, and the one or
            // two leftover bits are dropped.
            if (left < 3 && !next_word()) return;
            const std::uint32_t level = bits & 7u;
            bits >>= 3;
            left -= 3;
            // Level v gives v * 32 + 31: 0 gives 31 and 7 gives 255, so a present pixel is never
            // 0.
            atlas[std::size_t(row) * width + col] = static_cast<std::uint8_t>(level * 32 + 31);
        }
    }
}

void fill_glyph_table(const BakedFont& font, GlyphRecord* glyphs) {
    const float W = float(font.width), H = float(font.height);
    for (int k = 0; k < GLYPH_COUNT; ++k) {
        const int s = font.s[k], t = font.t[k], w = font.w[k], h = font.h[k];
        const int x = font.x[k], y = font.y[k], a = font.a[k];
        GlyphRecord& g = glyphs[k];
        g.tex_left = s / W;
        g.tex_top = t / H;
        g.tex_right = (s + w) / W;
        g.tex_bottom = (t + h) / H;
        g.quad_left = static_cast<std::int16_t>(x);
        g.quad_top = static_cast<std::int16_t>(y);
        g.quad_right = static_cast<std::int16_t>(x + w);
        g.quad_bottom = static_cast<std::int16_t>(y + h);
        // Rounds sixteenths to the nearest pixel: a = 100 (6.25 px) gives 108 >> 4 = 6, and a =
        // 120 (7.5 px) gives 128 >> 4 = 8.
        g.advance_px = (a + 8) >> 4;
        g.tex_left_padded = (s - 0.5f) / W;
        g.tex_top_padded = (t - 0.5f) / H;
        g.tex_right_padded = (s + w + 0.5f) / W;
        g.tex_bottom_padded = (t + h + 0.5f) / H;
        g.quad_left_padded = x - 0.5f;
        g.quad_top_padded = y - 0.5f;
        g.quad_right_padded = x + w + 0.5f;
        g.quad_bottom_padded = y + h + 0.5f;
        g.advance = a / 16.0f;
    }
}

namespace {

void expand_font(const BakedFont& font, GlyphRecord* glyphs, std::uint8_t* atlas) {
    if (glyphs) fill_glyph_table(font, glyphs);
    if (atlas) expand_atlas(font.packed, font.packed_words, font.width, font.height, atlas);
}

ExpandedFont expand_whole(const BakedFont& font) {
    ExpandedFont out;
    out.width = font.width;
    out.height = font.height;
    out.atlas.resize(std::size_t(font.width) * font.height);
    expand_font(font, out.glyphs.data(), out.atlas.data());
    return out;
}

}  // namespace

void expand_font_a(GlyphRecord* glyphs, std::uint8_t* atlas) { expand_font(font_a, glyphs, atlas); }
void expand_font_b(GlyphRecord* glyphs, std::uint8_t* atlas) { expand_font(font_b, glyphs, atlas); }

ExpandedFont expand_font_a() { return expand_whole(font_a); }
ExpandedFont expand_font_b() { return expand_whole(font_b); }

int glyph_entry(std::string_view text, std::size_t& at) {
    // Requires at < text.size(); the degree sign's two bytes 0xC2 0xB0 move at by two.
    const auto c = static_cast<unsigned char>(text[at++]);
    if (c == 0xC2 && at < text.size() && static_cast<unsigned char>(text[at]) == 0xB0) {
        ++at;
        return DEGREE_GLYPH;
    }
    const int k = c - FIRST_GLYPH_CODE;
    // Codes 32..126 give entries 0..94, so 'A' (65) gives 33; 127, control codes and other bytes
    // from 128 up, including a lone 0xC2, give 0.
    return k >= 0 && k < DEGREE_GLYPH ? k : 0;
}

const GlyphRecord& glyph_for(const GlyphTable& glyphs, char c) {
    const int code = static_cast<unsigned char>(c);
    const int k = code - FIRST_GLYPH_CODE;
    return glyphs[(k >= 0 && k < DEGREE_GLYPH) ? k : 0];
}

}  // namespace kelto
