// The two bitmap fonts: the program's expansion of the baked data against the baker's own
// coverage, the bitstream rules on small hand-made streams, and the properties the quad
// builders rely on (empty margins around every glyph, the texts the program draws).
#include "render/font_atlas.h"
#include "render/font_data.h"
#include "tools/font_baker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kelto::BakedFont;
using kelto::ExpandedFont;

struct FontCase {
    const char* name;
    const BakedFont& data;
    ExpandedFont (*expand)();
    std::size_t source_size;
    const kelto::bake::FontRecipe& recipe;
};

const FontCase kFonts[] = {
    {"font A", kelto::font_a, &kelto::expand_font_a, kelto::font_a_source_size, kelto::bake::RECIPES[0]},
    {"font B", kelto::font_b, &kelto::expand_font_b, kelto::font_b_source_size, kelto::bake::RECIPES[1]},
};

std::vector<std::uint8_t> expand(const std::vector<std::uint32_t>& words, int width, int height) {
    std::vector<std::uint8_t> atlas(std::size_t(width) * height, 0xAA);
    kelto::expand_atlas(words.data(), words.size(), width, height, atlas.data());
    return atlas;
}

TEST(FontBake, ExpansionOfAFreshBakeReproducesTheBakersCoverage) {
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.name);
        std::string error;
        const auto baked = kelto::bake::bake_font(f.recipe, &error);
        if (!baked) GTEST_SKIP() << error;
        EXPECT_EQ(expand(baked->packed, baked->width, baked->height), baked->coverage);
    }
}

// The checked-in data is what `bake-fonts` writes today (when this machine has the same font
// files): the same metrics and, expanded, the baker's coverage pixel for pixel.
TEST(FontBake, CheckedInDataMatchesTheBaker) {
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.name);
        std::error_code ec;
        if (std::filesystem::file_size(f.recipe.font_file, ec) != f.source_size)
            GTEST_SKIP() << f.recipe.font_file << " differs from the file the data was baked from";
        const auto baked = kelto::bake::bake_font(f.recipe);
        ASSERT_TRUE(baked);
        for (int k = 0; k < kelto::GLYPH_COUNT; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(f.data.s[k], baked->s[k]);
            EXPECT_EQ(f.data.t[k], baked->t[k]);
            EXPECT_EQ(f.data.w[k], baked->w[k]);
            EXPECT_EQ(f.data.h[k], baked->h[k]);
            EXPECT_EQ(f.data.x[k], baked->x[k]);
            EXPECT_EQ(f.data.y[k], baked->y[k]);
            EXPECT_EQ(f.data.a[k], baked->a[k]);
        }
        EXPECT_EQ(f.expand().atlas, baked->coverage);
    }
}

TEST(FontBake, QuantisesToTheNearestStoredLevel) {
    const int levels[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    for (int c = 0; c < 256; ++c) {
        const int q = kelto::bake::quantise_coverage(std::uint8_t(c));
        ASSERT_NE(std::find(std::begin(levels), std::end(levels), q), std::end(levels)) << c;
        for (int level : levels) EXPECT_LE(std::abs(q - c), std::abs(level - c)) << c;
    }
}

// Hand-made streams for a 6 x 3 atlas: one inner row of four pixels.
TEST(AtlasExpansion, ReadsPresenceAndLevelBitsLowestFirst) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> words;
        std::vector<std::uint8_t> inner;  // the four inner pixels
    };
    const Case cases[] = {
        {"all empty", {0u}, {0, 0, 0, 0}},
        // present level 7; absent; present level 0; present level 2
        {"levels", {0b1111u | 1u << 5 | 1u << 9 | 2u << 10}, {255, 0, 31, 95}},
        {"no words at all", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto atlas = expand(c.words, 6, 3);
        for (int col = 0; col < 6; ++col) {
            EXPECT_EQ(atlas[col], 0);        // top border
            EXPECT_EQ(atlas[12 + col], 0);   // bottom border
        }
        EXPECT_EQ(atlas[6], 0);
        EXPECT_EQ(atlas[11], 0);
        EXPECT_EQ(std::vector<std::uint8_t>(atlas.begin() + 7, atlas.begin() + 11), c.inner);
        if (!c.words.empty()) {
            EXPECT_EQ(kelto::bake::pack_atlas(atlas, 6, 3), c.words);
        }
    }
}

// A level never straddles two words: with fewer than three bits left after a presence bit the
// rest of the word is dropped. 34 x 3 atlas (32 inner pixels): `absent` empty pixels, then one
// of level 5, then one of level 6.
TEST(AtlasExpansion, ALevelThatWouldStraddleTwoWordsStartsTheNextWord) {
    struct Case {
        int absent;
        std::vector<std::uint32_t> words;
    };
    const Case cases[] = {
        {28, {1u << 28 | 5u << 29, 1u | 6u << 1}},       // the level just fits: bits 29..31
        {29, {1u << 29, 5u | 1u << 3 | 6u << 4}},        // two bits left: dropped
        {31, {1u << 31, 5u}},  // no bit left after the presence bit; the row ends there
    };
    const int width = 34, height = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absent);
        std::vector<std::uint8_t> coverage(std::size_t(width) * height, 0);
        coverage[width + 1 + c.absent] = 5 * 32 + 31;
        if (c.absent + 1 < width - 2) coverage[width + 2 + c.absent] = 6 * 32 + 31;
        const std::vector<std::uint32_t>& words = c.words;
        EXPECT_EQ(kelto::bake::pack_atlas(coverage, width, height), words);
        EXPECT_EQ(expand(words, width, height), coverage);
        // Without its second word the stream ends early: what follows stays empty.
        std::vector<std::uint8_t> truncated(std::size_t(width) * height, 0);
        if (c.absent == 28) truncated[width + 1 + c.absent] = 5 * 32 + 31;
        EXPECT_EQ(expand({words[0]}, width, height), truncated);
    }
}

TEST(FontTables, AtlasesHaveTheirFixedSizesAndEmptyBorders) {
    const std::size_t sizes[] = {7936, 15360};
    for (std::size_t i = 0; i < 2; ++i) {
        const FontCase& f = kFonts[i];
        SCOPED_TRACE(f.name);
        const ExpandedFont font = f.expand();
        ASSERT_EQ(font.atlas.size(), sizes[i]);
        for (int x = 0; x < font.width; ++x) {
            EXPECT_EQ(font.atlas[x], 0);
            EXPECT_EQ(font.atlas[std::size_t(font.height - 1) * font.width + x], 0);
        }
        for (int y = 0; y < font.height; ++y) {
            EXPECT_EQ(font.atlas[std::size_t(y) * font.width], 0);
            EXPECT_EQ(font.atlas[std::size_t(y) * font.width + font.width - 1], 0);
        }
    }
}

// Sampled with its padded coordinates, a glyph reads the ring of texels just outside its box:
// they must all be empty, or a neighbour's edge bleeds into the text.
TEST(FontTables, EveryGlyphHasAnEmptyMarginInTheAtlas) {
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.name);
        const ExpandedFont font = f.expand();
        const BakedFont& d = f.data;
        for (int k = 0; k < kelto::GLYPH_COUNT; ++k) {
            if (d.w[k] == 0) continue;
            ASSERT_GE(d.s[k], 1);
            ASSERT_GE(d.t[k], 1);
            ASSERT_LE(d.s[k] + d.w[k], font.width - 1);
            ASSERT_LE(d.t[k] + d.h[k], font.height - 1);
            for (int y = d.t[k] - 1; y <= d.t[k] + d.h[k]; ++y)
                for (int x = d.s[k] - 1; x <= d.s[k] + d.w[k]; ++x) {
                    const bool ring = y == d.t[k] - 1 || y == d.t[k] + d.h[k] || x == d.s[k] - 1 || x == d.s[k] + d.w[k];
                    if (ring) {
                        EXPECT_EQ(font.atlas[std::size_t(y) * font.width + x], 0) << char(32 + k);
                    }
                }
        }
    }
}

// The record's fields agree with each other: texture and quad spans are the same number of
// pixels, the padded box is half a pixel larger on every side, the two advances agree.
TEST(FontTables, GlyphRecordsDescribeOneBoxInTextureAndScreenSpace) {
    for (const FontCase& f : kFonts) {
        SCOPED_TRACE(f.name);
        const ExpandedFont font = f.expand();
        for (int k = 0; k < kelto::GLYPH_COUNT; ++k) {
            const kelto::GlyphRecord& g = font.glyphs[k];
            SCOPED_TRACE(char(32 + k));
            EXPECT_NEAR((g.tex_right - g.tex_left) * font.width, float(g.quad_right - g.quad_left), 1e-4);
            EXPECT_NEAR((g.tex_bottom - g.tex_top) * font.height, float(g.quad_bottom - g.quad_top), 1e-4);
            EXPECT_NEAR((g.tex_left - g.tex_left_padded) * font.width, 0.5f, 1e-4);
            EXPECT_NEAR((g.tex_bottom_padded - g.tex_bottom) * font.height, 0.5f, 1e-4);
            EXPECT_FLOAT_EQ(g.quad_left_padded, g.quad_left - 0.5f);
            EXPECT_FLOAT_EQ(g.quad_top_padded, g.quad_top - 0.5f);
            EXPECT_FLOAT_EQ(g.quad_right_padded, g.quad_right + 0.5f);
            EXPECT_FLOAT_EQ(g.quad_bottom_padded, g.quad_bottom + 0.5f);
            EXPECT_EQ(g.advance_px, int(std::floor(g.advance + 0.5f)));
        }
    }
}

TEST(FontTables, LookupByCharacterCode) {
    const ExpandedFont font = kelto::expand_font_a();
    EXPECT_EQ(&kelto::glyph_for(font.glyphs, ' '), &font.glyphs[0]);
    EXPECT_EQ(&kelto::glyph_for(font.glyphs, '~'), &font.glyphs[94]);
    EXPECT_EQ(&kelto::glyph_for(font.glyphs, '\n'), &font.glyphs[0]);
    EXPECT_EQ(&kelto::glyph_for(font.glyphs, char(0xE3)), &font.glyphs[0]);
    EXPECT_EQ(font.glyphs[0].quad_right - font.glyphs[0].quad_left, 0);
    EXPECT_GT(font.glyphs[0].advance_px, 0);
}

// Every character the program draws has ink; the product text's two strings, drawn from x = 15
// and x = 60, do not run into each other; font B is the larger face.
TEST(FontTables, TheProgramsTextsAreDrawable) {
    const ExpandedFont a = kelto::expand_font_a();
    const ExpandedFont b = kelto::expand_font_b();
    for (char c : std::string("XYZ+-.0123456789")) {
        const kelto::GlyphRecord& g = kelto::glyph_for(a.glyphs, c);
        EXPECT_GT(g.quad_right - g.quad_left, 0) << c;
        EXPECT_GE(g.quad_bottom - g.quad_top, c == '.' || c == '-' ? 1 : 7) << c;
    }
    int pen = 15, right = 0;
    for (char c : std::string("Kelto")) {
        const kelto::GlyphRecord& g = kelto::glyph_for(b.glyphs, c);
        EXPECT_GT(g.quad_right - g.quad_left, 0) << c;
        right = pen + g.quad_right;
        pen += g.advance_px;
    }
    EXPECT_LT(right, 60 + kelto::glyph_for(b.glyphs, 'v').quad_left - 2);
    for (char c : std::string("ver.0.80")) EXPECT_GT(kelto::glyph_for(b.glyphs, c).quad_right, 0) << c;
    const auto height = [](const ExpandedFont& f, char c) {
        const kelto::GlyphRecord& g = kelto::glyph_for(f.glyphs, c);
        return g.quad_bottom - g.quad_top;
    };
    EXPECT_GT(height(b, 'K'), height(a, 'X'));
}

}  // namespace
