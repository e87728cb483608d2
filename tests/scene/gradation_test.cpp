// The gradation bar's vertex data: 16 coloured segments and nine glyph-quad labels.
#include "scene/gradation_bar.h"

#include "render/font_atlas.h"
#include "scene/draft.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

constexpr int F = GRADATIONBAR_FLOATS_PER_VERTEX;

// Pixel row of a normalised y in the 350-pixel viewport.
double row_px(float y) { return (double(y) + 1.0) * GRADATIONBAR_HEIGHT / 2.0; }

// With the release check on, one more line above the scale: a magenta swatch at rows 6..18 and
// its label; the scale itself is unchanged.
TEST(GradationBar, TheReleaseLineAddsAMagentaSwatchAboveTheScale) {
    const std::vector<float> plain = gradationbar_vertices();
    const std::vector<float> v = gradationbar_vertices(GRADATIONBAR_WIDTH, GRADATIONBAR_HEIGHT, true);
    ASSERT_EQ(v.size(), plain.size() + std::size_t(GRADATIONBAR_RELEASE_VERTEX_COUNT * F));
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), v.begin()));
    double top = 1e9, bottom = -1e9;
    for (std::size_t k = plain.size(); k < v.size(); k += F) {
        EXPECT_EQ((Rgb{v[k + 2], v[k + 3], v[k + 4]}), (Rgb{1.0f, 0.0f, 1.0f}));
        top = std::min(top, row_px(v[k + 1]));
        bottom = std::max(bottom, row_px(v[k + 1]));
    }
    EXPECT_NEAR(top, 6.0, 1e-4);
    EXPECT_NEAR(bottom, 18.0, 1e-4);
    EXPECT_LT(bottom, 40.0);  // above the first segment
}

TEST(GradationBar, SixteenSegmentsOfEqualHeightFromRow40Down) {
    const std::vector<float> v = gradationbar_vertices();
    ASSERT_EQ(v.size(), std::size_t(GRADATIONBAR_VERTEX_COUNT * F));
    EXPECT_EQ(v.size() * sizeof(float), 1920u);
    for (int k = 0; k < 16; ++k) {
        const float* s = v.data() + k * 6 * F;
        // (0, bottom), (8, bottom), (8, top), (0, bottom), (8, top), (0, top)
        const double top = row_px(s[2 * F + 1]), bottom = row_px(s[0 * F + 1]);
        EXPECT_NEAR(top, 40.0 + 19.375 * k, 1e-4) << "segment " << k;
        EXPECT_NEAR(bottom - top, 19.375, 1e-4) << "segment " << k;
        EXPECT_FLOAT_EQ(s[0], -1.0f);
        EXPECT_FLOAT_EQ(s[1 * F], 2.0f * 8.0f / 90.0f - 1.0f);
        for (int i : {0, 1, 3}) EXPECT_EQ(s[i * F + 1], s[1]) << "bottom corners share a row";
        for (int i : {2, 4, 5}) EXPECT_EQ(s[i * F + 1], s[2 * F + 1]) << "top corners share a row";
    }
    auto colour = [&](int segment, int vertex) {
        const float* p = v.data() + (segment * 6 + vertex) * F + 2;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(colour(0, 5), DRAFT_STOPS[0]) << "blue on top";
    EXPECT_EQ(colour(7, 0), DRAFT_STOPS[8]) << "segment 7 ends in red";
    EXPECT_EQ(colour(8, 5), DRAFT_STOP_8_LOWER) << "segment 8 starts from the muted red";
    EXPECT_EQ(colour(15, 0), DRAFT_STOPS[16]);
}

TEST(GradationBar, LabelPenRows) {
    const auto labels = gradationbar_labels();
    const int want[9] = {339, 305, 269, 229, 190, 151, 111, 72, 35};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(labels[std::size_t(i)].pen_y, want[i]) << labels[std::size_t(i)].text;
    EXPECT_EQ(labels[4].text, " 0.00°");
    EXPECT_EQ(labels[4].pen_x, 28);
}

TEST(GradationBar, LabelsAreFiftyFourGlyphQuadsAdvancingThePen) {
    // A hand-made font: glyph k is 6 x 10 pixels above the pen, advances 5 + k % 3 pixels and
    // sits at column 7k of a 1000-pixel-wide atlas.
    GlyphTable font{};
    for (int k = 0; k < GLYPH_COUNT; ++k) {
        GlyphRecord& g = font[std::size_t(k)];
        g.tex_left = 7.0f * float(k) / 1000.0f;
        g.tex_right = (7.0f * float(k) + 6.0f) / 1000.0f;
        g.tex_top = 0.0f;
        g.tex_bottom = 0.5f;
        g.quad_left = 0;
        g.quad_top = -10;
        g.quad_right = 6;
        g.quad_bottom = 0;
        g.advance_px = 5 + k % 3;
    }
    const GradationText text = gradationbar_text_vertices(font);
    EXPECT_EQ(text.glyph_count, GRADATIONBAR_GLYPH_COUNT);
    ASSERT_EQ(text.vertices.size(), std::size_t(54 * GRADATIONBAR_GLYPH_FLOATS));

    auto px = [](float x) { return (double(x) + 1.0) * GRADATIONBAR_WIDTH / 2.0; };
    // The label "+4.00°" comes last: pen (26, 35); '+' advances 5 + 11 % 3 = 7, so '4' (code
    // 52, entry 20, advance 7) starts at x = 33.
    const float* plus = text.vertices.data() + 48 * GRADATIONBAR_GLYPH_FLOATS;
    const float* four = plus + GRADATIONBAR_GLYPH_FLOATS;
    EXPECT_NEAR(px(plus[0]), 26.0, 1e-4);
    EXPECT_NEAR(row_px(plus[1]), 25.0, 1e-4);
    EXPECT_NEAR(px(four[0]), 33.0, 1e-4);
    EXPECT_NEAR(px(four[4]), 39.0, 1e-4);
    EXPECT_NEAR(row_px(four[21]), 35.0, 1e-4) << "last corner at the pen row";
    EXPECT_FLOAT_EQ(four[2], font[20].tex_left);
    EXPECT_FLOAT_EQ(four[22], font[20].tex_right);
    EXPECT_FLOAT_EQ(four[23], font[20].tex_bottom);
    // The space of " 0.00°" makes a quad of its own (entry 0), at pen x 28.
    const float* space = text.vertices.data() + 24 * GRADATIONBAR_GLYPH_FLOATS;
    EXPECT_NEAR(px(space[0]), 28.0, 1e-4);
    EXPECT_FLOAT_EQ(space[2], 0.0f);
    // Each label ends in the degree sign, the entry after printable ASCII.
    for (int label = 0; label < 9; ++label) {
        const float* unit = text.vertices.data() + (6 * label + 5) * GRADATIONBAR_GLYPH_FLOATS;
        EXPECT_FLOAT_EQ(unit[2], font[DEGREE_GLYPH].tex_left) << label;
    }
}

// The release line's label "NG" follows the nine labels, beside its swatch, clear of "+4.00".
TEST(GradationBar, TheReleaseLabelSitsBesideItsSwatch) {
    const ExpandedFont font = expand_font_a();
    const GradationText text = gradationbar_text_vertices(font.glyphs, GRADATIONBAR_WIDTH, GRADATIONBAR_HEIGHT, true);
    ASSERT_EQ(text.glyph_count, GRADATIONBAR_GLYPH_COUNT + 2);
    ASSERT_EQ(text.vertices.size(), std::size_t(56 * GRADATIONBAR_GLYPH_FLOATS));
    const GradationText plain = gradationbar_text_vertices(font.glyphs);
    EXPECT_TRUE(std::equal(plain.vertices.begin(), plain.vertices.end(), text.vertices.begin()));
    auto px = [](float x) { return (double(x) + 1.0) * GRADATIONBAR_WIDTH / 2.0; };
    double lowest = 0.0;
    for (int q = 54; q < 56; ++q) {
        const float* v = text.vertices.data() + q * GRADATIONBAR_GLYPH_FLOATS;
        for (int corner = 0; corner < 6; ++corner) {
            EXPECT_GE(row_px(v[corner * 4 + 1]), 0.0);
            lowest = std::max(lowest, row_px(v[corner * 4 + 1]));
        }
        if (q == 54) {
            EXPECT_NEAR(px(v[0]), 26.0 + glyph_for(font.glyphs, 'N').quad_left, 1e-4);
        }
    }
    // The "+4.00°" label's glyphs start at their own top row, below the swatch's label.
    const float* plus = text.vertices.data() + 48 * GRADATIONBAR_GLYPH_FLOATS;
    EXPECT_LE(lowest, row_px(plus[1]));
}

TEST(GradationBar, LabelsWithTheBakedFontWalkThePenAcrossEachLabel) {
    const ExpandedFont font = expand_font_a();
    const GradationText text = gradationbar_text_vertices(font.glyphs);
    ASSERT_EQ(text.glyph_count, 54);
    ASSERT_EQ(text.vertices.size(), std::size_t(54 * GRADATIONBAR_GLYPH_FLOATS));
    // The baked font has the degree sign: a small ring above the baseline.
    const GlyphRecord& degree = font.glyphs[DEGREE_GLYPH];
    EXPECT_GT(degree.quad_right, degree.quad_left);
    EXPECT_GT(degree.quad_bottom, degree.quad_top);
    EXPECT_LT(degree.quad_bottom - degree.quad_top, glyph_for(font.glyphs, '0').quad_bottom - glyph_for(font.glyphs, '0').quad_top);
    auto px = [](float x) { return (double(x) + 1.0) * GRADATIONBAR_WIDTH / 2.0; };
    std::size_t q = 0;
    for (const GradationLabel& label : gradationbar_labels()) {
        int pen = label.pen_x;
        for (std::size_t at = 0; at < label.text.size();) {
            const std::size_t ch = at;
            const GlyphRecord& g = font.glyphs[static_cast<std::size_t>(glyph_entry(label.text, at))];
            const float* v = text.vertices.data() + q++ * GRADATIONBAR_GLYPH_FLOATS;
            EXPECT_NEAR(px(v[0]), pen + g.quad_left, 1e-4) << label.text << " at " << ch;
            EXPECT_NEAR(px(v[20]), pen + g.quad_right, 1e-4) << label.text;
            EXPECT_NEAR(row_px(v[1]), label.pen_y + g.quad_top, 1e-4) << label.text;
            EXPECT_NEAR(row_px(v[21]), label.pen_y + g.quad_bottom, 1e-4) << label.text;
            EXPECT_EQ(v[2], g.tex_left);
            EXPECT_EQ(v[3], g.tex_top);
            EXPECT_EQ(v[22], g.tex_right);
            EXPECT_EQ(v[23], g.tex_bottom);
            pen += g.advance_px;
        }
        EXPECT_LE(pen, GRADATIONBAR_WIDTH) << label.text << " fits the bar's viewport";
    }
}

}  // namespace
}  // namespace kelto
